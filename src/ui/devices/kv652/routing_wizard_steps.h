#pragma once

// The four views of the routing wizard. Each edits the wizard's working copy
// through its form: validate() checks every field and shows the messages
// under the fields, save() writes the fields into the working copy. Views
// that move on by themselves (a count chosen, the keyboard's submit in the
// last field) ask the page for the next step.
#include "core/devices/kv652/routing_wizard.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv652 {

class Device;

// A text field with its message under it.
struct WizardField
{
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;
    std::function<std::optional<QString>(const QString &)> check;

    // Shows or hides the message; true when the text passes.
    bool validate() const;
};

class WizardStepView : public QWidget
{
    Q_OBJECT
public:
    using GoToStep = std::function<void(int requested, bool changedFlag)>;
    WizardStepView(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent);

    virtual bool validate() { return true; }
    virtual void save() {}

protected:
    // The keyboard's submit in the step's last field: when every field
    // passes, saves, marks the step complete and asks for the next one.
    void completeStep(int step);

    RoutingWizard &m_wizard;
    GoToStep m_goToStep;
};

// Step 1: how many switches.
class SwitchCountStep : public WizardStepView
{
    Q_OBJECT
public:
    SwitchCountStep(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent = nullptr);
    QComboBox *countBox() const { return m_count; }
    bool validate() override;
    void save() override;

private:
    void chosen(int index);

    QComboBox *m_count;
    QLabel *m_error;
};

// Step 2: each switch's ports, address, login and port counts.
class SwitchPropertiesStep : public WizardStepView
{
    Q_OBJECT
public:
    enum FieldIndex { ports, address, username, password, inputCount, outputCount, linkCount, fieldsPerSwitch };
    SwitchPropertiesStep(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent = nullptr);
    // Field `which` of switch n (from 1).
    QLineEdit *field(int n, FieldIndex which) const;
    bool validate() override;
    void save() override;

private:
    void linkSubmitted(int n);

    QList<WizardField> m_fields;
};

// Step 3: the physical port of every logical input, output and link port.
class SwitchPortsStep : public WizardStepView
{
    Q_OBJECT
public:
    SwitchPortsStep(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent = nullptr);
    // The fields of one kind, in slot order (switch 1's first).
    QList<QLineEdit *> fields(WizardPortKind kind) const;
    bool validate() override;
    void save() override;

private:
    struct PortField
    {
        WizardField field;
        int switchNumber;
        WizardPortKind kind;
        int index;
    };
    void submitted(int focusIndex);

    // In focus order: switch by switch, inputs, outputs, link ports.
    QList<PortField> m_fields;
};

// Step 4: each switch's input VLANs, checked on the switches, and their creation.
class SwitchVlansStep : public WizardStepView
{
    Q_OBJECT
public:
    SwitchVlansStep(RoutingWizard &wizard, Device *device, QWidget *parent = nullptr);
    ~SwitchVlansStep() override;

    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *createButton() const { return m_create; }
    // The rows of switch n (from 1), one per input.
    QList<QLabel *> rows(int n) const;
    // True while the checks of the last start run.
    bool checking() const { return m_pendingChecks > 0; }
    bool creating() const { return m_creating; }
    // Starts the check of every switch again.
    void runChecks();

private:
    QCoro::Task<void> check(int n, int generation);
    QCoro::Task<void> createVlans();
    void showButtons();

    QPointer<Device> m_device;
    QList<QList<QLabel *>> m_rows;
    QPushButton *m_refresh;
    QPushButton *m_create;
    int m_generation = 0;
    int m_pendingChecks = 0;
    bool m_creating = false;
};

} // namespace kelzo::kv652
