#pragma once

// The routing wizard's model: a working copy of a PoE switch device's
// settings that the four steps (switch count, switch properties, port
// assignment, VLANs) edit, the steps' completed and changed flags, the moves
// between the steps with the work done when a step is left forwards or
// undone backwards, and the checks of the wizard's fields. The device's own
// settings stay untouched until the result is handed to
// Device::applyRoutingSetup.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace kelzo::kv652 {

class Device;

enum class WizardPortKind { input, output, link };

// The message a field shows under itself, or nothing when its text passes.
// Ports of a switch: "24" or "48".
std::optional<QString> wizardPortCountProblem(const QString &text);
// A switch address: a dotted IPv4 address (the demo address included).
std::optional<QString> wizardAddressProblem(const QString &text);
// A user name or password: not empty; `message` names the field.
std::optional<QString> wizardRequiredProblem(const QString &text, const QString &message);
// A count or a port number: a whole number of 0 or more.
std::optional<QString> wizardCountProblem(const QString &text);
// The number a count or port field holds: decimal digits, blanks around them
// ignored; nothing for any other text. Checks and saving both read it.
std::optional<int> wizardWholeNumber(const QString &text);

// What the switch properties step shows and saves for one switch. A number
// the settings do not hold is empty; saved, an empty port count becomes 24
// and an empty count 0.
struct SwitchProperties {
    std::optional<qint64> ports;
    QString address;
    QString username;
    QString password;
    std::optional<qint64> inputCount;
    std::optional<qint64> outputCount;
    std::optional<qint64> linkCount;
};

// One input of a switch as the VLAN step lists it: its port and its VLAN,
// 0 when the entry holds no whole number for them.
struct WizardVlanInput {
    qint64 port = 0;
    qint64 vid = 0;
};

class RoutingWizard
{
public:
    static constexpr int kSteps = 4;

    // A deep copy of the device's settings, with what new switches start from.
    explicit RoutingWizard(const Device &device);

    Json working;
    // Step i is validated and saved.
    std::array<bool, kSteps> completed{};
    // The user changed an input of step i (step 4 has none).
    std::array<bool, kSteps> changed{};
    int currentStep = 0;

    enum class Move { stay, moved, submit };
    // A request to show step `requested` (one past the last: the final
    // submission). Backwards undoes the current step when `changedFlag` is
    // set; forwards runs the current step's exit work when it is complete
    // and is refused otherwise.
    Move goToStep(int requested, bool changedFlag);
    // The exit work of step 0, 1 or 2 when it is left forwards.
    void leaveStep(int step);
    // Undoes the progress of the current step before a move backwards.
    void undoCurrentStep();
    bool anyChanged() const;

    int switchCount() const;
    void setSwitchCount(int count);
    // workingSettings[n]["settings"]; a null value when the switch has none.
    const Json &switchSettings(int n) const;
    // The same, made when missing.
    Json &editSwitch(int n);
    QString switchText(int n, const char *key) const;
    std::optional<qint64> switchNumber(int n, const char *key) const;
    SwitchProperties switchProperties(int n) const;
    void setSwitchProperties(int n, const SwitchProperties &properties);
    // The switch's inputs in the order of its "inputs".
    QList<WizardVlanInput> vlanInputs(int n) const;
    // The whole entry of switch n (address, login, inputs), a null value when it has none.
    const Json &switchEntry(int n) const;

    // Port assignment: one slot per counted port of a kind, switch 1's first.
    int countOf(int n, WizardPortKind kind) const;
    int offsetOf(int n, WizardPortKind kind) const;
    // The port number saved for the j-th port of a kind on switch n.
    std::optional<int> assignedPort(int n, WizardPortKind kind, int j) const;
    // Writes the j-th entry of a kind on switch n (missing entries before it
    // are made unassigned).
    void assignPort(int n, WizardPortKind kind, int j, int port);

    // The VLAN check of switch n found each of its inputs' VLANs (true) or not.
    void takeVlanCheck(int n, const QList<bool> &found);
private:
    void rebuildSwitch(int n);

    qint64 m_devicePortCount = 24;
    QString m_address;
    QString m_username;
    QString m_password;
};

} // namespace kelzo::kv652
