/*
 * Holds the state behind a step-by-step setup of switches and their ports, and checks the text
 * typed into its forms. The edits go to `working`, a separate copy of the device's settings, and
 * the device itself is not written here. goToStep moves between steps: going forward needs the
 * current step's completed flag and lets leaveStep derive data for the next one, while going back
 * may undo the current step. The per-switch counts give the length of the port lists, assignPort
 * fills those lists, and leaving step 2 gathers inputs and outputs into the global settings.
 */
#include "core/devices/kv652/routing_wizard.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/data/device_item.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kv652/device.h"
#include "core/common/json_read.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/page_scraping.h"

#include <QDebug>
#include <algorithm>
#include <string>

namespace kelzo::kv652 {

namespace {

// The keys of a kind of port in a switch's settings, and its port type.
struct Kv652wKind {
    // String literals, so the pointers stay valid however long a Kv652wKind is kept.
    const char *list;
    const char *count;
    const char *type;
};

Kv652wKind kv652wKind(WizardPortKind kind)
{
    switch (kind) {
    case WizardPortKind::input:
        return {"inputs", "inputCount", "Tx"};
    case WizardPortKind::output:
        return {"outputs", "outputCount", "Rx"};
    case WizardPortKind::link:
        break;
    }
    // Reached for links, and it also gives a result for a value outside the enumeration.
    return {"linkPorts", "linkPortCount", "Link"};
}

// `k` counts from 1, so n = 2 and k = 3 give the vid 103. The null port number makes assignedPort
// report the entry as unassigned until assignPort replaces it.
Json kv652wUnassigned(int n, int k, WizardPortKind kind)
{
    return {{"portNumber", nullptr}, {"position", nullptr},        {"vid", 100 * (n - 1) + k},
            {"switchId", std::to_string(n)}, {"type", kv652wKind(kind).type}, {"inputs", Json::array()},
            {"outputs", Json::array()}};
}

} // namespace

std::optional<int> wizardWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    // Nine digits at most keep toInt from overflowing, as 999999999 still fits into an int. Signs
    // are refused by the digit test below, and "007" gives 7.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

// As in the other checks, nullopt means the text is fine. The comparison is exact, so "24" with a
// space around it is refused.
std::optional<QString> wizardPortCountProblem(const QString &text)
{
    if (text == QLatin1String("24") || text == QLatin1String("48"))
        return std::nullopt;
    return QStringLiteral("24 / 48");
}

std::optional<QString> wizardAddressProblem(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("IP");
    if (isDeviceIpv4(text) || text == kDemoAddress)
        return std::nullopt;
    return QStringLiteral("IPv4, e.g. 192.168.1.20");
}

// Only empty text counts as missing; a single space passes.
std::optional<QString> wizardRequiredProblem(const QString &text, const QString &message)
{
    if (text.isEmpty())
        return message;
    return std::nullopt;
}

std::optional<QString> wizardCountProblem(const QString &text)
{
    // Tests whether there is a number, not its value, so "0" is accepted and an empty field is
    // not.
    if (wizardWholeNumber(text))
        return std::nullopt;
    return QStringLiteral("< 0");
}

// Encoding and decoding again gives the wizard its own copy, so its edits do not reach the
// device's settings. Anything that is not an object is replaced, since indexing by name needs one.
RoutingWizard::RoutingWizard(const Device &device)
    : working(jsonDecode(jsonEncode(device.settings))),
      m_devicePortCount(device.portCount),
      m_address(device.item.ipaddr.isSet() ? device.item.ipaddr.get() : QString()),
      m_username(device.item.username.value_or(QString())),
      m_password(device.item.password.value_or(QString()))
{
    if (!working.is_object())
        working = Json::object();
    if (!working["settings"].is_object())
        working["settings"] = Json::object();
}

int RoutingWizard::switchCount() const
{
    // A missing count means one switch. A stored one is limited on reading, so 9 gives
    // kMaxSwitches and -2 gives 0.
    return int(std::clamp<qint64>(pageInteger(json::at(working, {"settings", "switchCount"})).value_or(1), 0, kMaxSwitches));
}

void RoutingWizard::setSwitchCount(int count)
{
    working["settings"]["switchCount"] = count;
}

const Json &RoutingWizard::switchSettings(int n) const
{
    return json::at(working, {std::to_string(n), "settings"});
}

// Creates what is missing on the way, where switchSettings only reads. The reference leads into
// `working` and must be fetched again after rebuildSwitch, which replaces the whole switch entry.
Json &RoutingWizard::editSwitch(int n)
{
    Json &sw = working[std::to_string(n)];
    if (!sw.is_object())
        sw = Json::object();
    Json &s = sw["settings"];
    if (!s.is_object())
        s = {{"switchId", std::to_string(n)}};
    return s;
}

QString RoutingWizard::switchText(int n, const char *key) const
{
    return json::textOrInteger(json::at(switchSettings(n), {key}));
}

std::optional<qint64> RoutingWizard::switchNumber(int n, const char *key) const
{
    return pageInteger(json::at(switchSettings(n), {key}));
}

SwitchProperties RoutingWizard::switchProperties(int n) const
{
    return {switchNumber(n, "switchPortCount"), switchText(n, "switchIp"),     switchText(n, "username"),
            switchText(n, "password"),          switchNumber(n, "inputCount"), switchNumber(n, "outputCount"),
            switchNumber(n, "linkPortCount")};
}

void RoutingWizard::setSwitchProperties(int n, const SwitchProperties &properties)
{
    Json &s = editSwitch(n);
    // Fields left open get defaults here: 24 ports, and 0 for each of the counts.
    s["switchPortCount"] = properties.ports.value_or(24);
    s["switchIp"] = properties.address;
    s["username"] = properties.username;
    s["password"] = properties.password;
    s["inputCount"] = properties.inputCount.value_or(0);
    s["outputCount"] = properties.outputCount.value_or(0);
    s["linkPortCount"] = properties.linkCount.value_or(0);
}

QList<WizardVlanInput> RoutingWizard::vlanInputs(int n) const
{
    QList<WizardVlanInput> out;
    const Json &inputs = json::at(switchSettings(n), {"inputs"});
    if (!inputs.is_array())
        return out;
    // Only values stored as integers count here. The null port number of an unassigned entry gives
    // 0, and so does a number stored as text.
    const auto whole = [](const Json &entry, const char *key) {
        const Json &value = json::at(entry, {key});
        return value.is_number_integer() ? value.get<qint64>() : qint64(0);
    };
    for (const Json &entry : inputs)
        out << WizardVlanInput{whole(entry, "portNumber"), whole(entry, "vid")};
    return out;
}

const Json &RoutingWizard::switchEntry(int n) const
{
    return json::at(working, {std::to_string(n)});
}

bool RoutingWizard::anyChanged() const
{
    for (bool flag : changed)
        if (flag)
            return true;
    return false;
}

// `changedFlag` matters only when going back. Move::submit leaves the current step as it is and
// does not run leaveStep.
RoutingWizard::Move RoutingWizard::goToStep(int requested, bool changedFlag)
{
    if (requested < 0 || requested == currentStep)
        return Move::stay;
    if (requested >= kSteps)
        return Move::submit;
    bool ok = true;
    // The undo has to run before currentStep changes, because it works on the step being left.
    if (requested < currentStep) {
        if (changedFlag)
            undoCurrentStep();
    } else {
        ok = completed[size_t(currentStep)];
        if (ok)
            leaveStep(currentStep);
    }
    // A refused move keeps the step the user is on, whose form is the one shown.
    if (!ok)
        return Move::stay;
    currentStep = requested;
    return Move::moved;
}

// Keeps the switch's address, login and counts and empties its port lists. Basic fields the switch
// lacks are taken from the device.
void RoutingWizard::rebuildSwitch(int n)
{
    const Json old = switchSettings(n);
    auto carried = [&old](const char *key, const Json &fallback) {
        const Json &value = json::at(old, {key});
        return value.is_null() ? fallback : value;
    };
    Json s = {{"switchId", std::to_string(n)},
              {"switchPortCount", carried("switchPortCount", m_devicePortCount)},
              {"switchIp", carried("switchIp", m_address)},
              {"username", carried("username", m_username)},
              {"password", carried("password", m_password)}};
    // Counts are copied only when present, so a switch that never had them does not get null
    // members.
    for (const char *key : {"inputCount", "outputCount", "linkPortCount"})
        if (!json::at(old, {key}).is_null())
            s[key] = old[key];
    s["inputs"] = Json::array();
    s["outputs"] = Json::array();
    s["linkPorts"] = Json::array();
    // The pages read from the switch go: they belong to the earlier setup.
    working[std::to_string(n)] = {{"settings", s}};
}

// Steps 0 and 1 rebuild only when their changed flag is set, which keeps existing assignments when
// the user just passes through. Step 2 gathers its lists each time it is left.
void RoutingWizard::leaveStep(int step)
{
    const int switches = switchCount();
    Json &g = working["settings"];
    if (step == 0) {
        qInfo().noquote() << QStringLiteral("continue, case 0");
        if (changed[0])
            for (int n = 1; n <= switches; ++n)
                rebuildSwitch(n);
    } else if (step == 1) {
        qInfo().noquote() << QStringLiteral("case 1");
        if (!changed[1])
            return;
        qint64 totals[3] = {0, 0, 0};
        for (int n = 1; n <= switches; ++n) {
            // Rebuilding first empties the lists; otherwise leaving this step again would append a
            // second set of entries. The reference is taken afterwards because the old object is
            // gone by then.
            rebuildSwitch(n);
            Json &s = editSwitch(n);
            int k = 0;
            for (WizardPortKind kind : {WizardPortKind::input, WizardPortKind::output, WizardPortKind::link}) {
                // The limited count is used for both the totals and the lists, so the two agree
                // even when the stored number is out of range.
                const int count = countOf(n, kind);
                totals[k++] += count;
                for (int j = 1; j <= count; ++j)
                    s[kv652wKind(kind).list].push_back(kv652wUnassigned(n, j, kind));
            }
        }
        g["inputCount"] = totals[0];
        g["outputCount"] = totals[1];
        g["linkPortCount"] = totals[2];
    } else if (step == 2) {
        qInfo().noquote() << QStringLiteral("continue, case 2");
        Json inputs = Json::array();
        Json outputs = Json::array();
        // Going by switch and then by entry gives the order that offsetOf counts in, so the
        // gathered lists follow the positions set by assignPort.
        for (int n = 1; n <= switches; ++n) {
            const Json &s = switchSettings(n);
            // An empty list stands in for a missing one, so such a switch adds nothing.
            for (const Json &entry : json::at(s, {"inputs"}).is_array() ? json::at(s, {"inputs"}) : Json::array())
                inputs.push_back(entry);
            for (const Json &entry : json::at(s, {"outputs"}).is_array() ? json::at(s, {"outputs"}) : Json::array())
                outputs.push_back(entry);
        }
        g["inputs"] = inputs;
        g["outputs"] = outputs;
    }
}

void RoutingWizard::undoCurrentStep()
{
    if (currentStep < 1)
        return;
    // Later steps build on this one, so they lose their completed flag along with it.
    for (int i = currentStep; i < kSteps; ++i)
        completed[size_t(i)] = false;
    // Only the port lists are emptied. The counts stay, and assignPort can fill the lists again
    // from nothing.
    if (currentStep == 3)
        for (int n = 1; n <= switchCount(); ++n) {
            Json &s = editSwitch(n);
            s["inputs"] = Json::array();
            s["outputs"] = Json::array();
            s["linkPorts"] = Json::array();
        }
}

int RoutingWizard::countOf(int n, WizardPortKind kind) const
{
    return int(std::clamp<qint64>(switchNumber(n, kv652wKind(kind).count).value_or(0), 0, kMaxSwitchPorts));
}

// Sums the counts of the switches before `n`. With 8 inputs on switch 1 and 4 on switch 2, the
// inputs of switch 3 start at position 12; switch 1 starts at 0.
int RoutingWizard::offsetOf(int n, WizardPortKind kind) const
{
    int offset = 0;
    for (int m = 1; m < n; ++m)
        offset += countOf(m, kind);
    return offset;
}

// `j` counts from 0. An index outside the list and an entry without a port number both give
// nullopt.
std::optional<int> RoutingWizard::assignedPort(int n, WizardPortKind kind, int j) const
{
    const Json &list = json::at(switchSettings(n), {kv652wKind(kind).list});
    if (!list.is_array() || j < 0 || j >= int(list.size()))
        return std::nullopt;
    const std::optional<qint64> port = pageInteger(json::at(list[size_t(j)], {"portNumber"}));
    if (!port)
        return std::nullopt;
    return int(*port);
}

void RoutingWizard::assignPort(int n, WizardPortKind kind, int j, int port)
{
    Json &s = editSwitch(n);
    Json &list = s[kv652wKind(kind).list];
    if (!list.is_array())
        list = Json::array();
    // Fills the list up to index `j` with unassigned entries, so ports can be assigned in any
    // order. `j` must not be negative.
    while (int(list.size()) <= j)
        list.push_back(kv652wUnassigned(n, int(list.size()) + 1, kind));
    const QString switchId = switchText(n, "switchId").isEmpty() ? QString::number(n) : switchText(n, "switchId");
    // With 8 inputs on switch 1, giving port 5 to input j = 1 of switch 2 sets vid 205 and
    // position 9. The whole entry is replaced, so routes it held before are dropped.
    Json entry = {{"portNumber", port},
                  {"vid", switchId.toLongLong() * 100 + port},
                  {"position", offsetOf(n, kind) + j},
                  {"switchId", switchId},
                  {"type", kv652wKind(kind).type}};
    // Only inputs carry this flag. It stays false until takeVlanCheck reports the VLANs as found,
    // and a new assignment resets it.
    if (kind == WizardPortKind::input)
        entry["vlanExists"] = false;
    entry["inputs"] = Json::array();
    entry["outputs"] = Json::array();
    list[size_t(j)] = entry;
}

// One VLAN that was not found takes back the completion of step 3 and leaves the flags of the
// entries as they were. Otherwise each input of the switch is marked, also when `found` is empty.
void RoutingWizard::takeVlanCheck(int n, const QList<bool> &found)
{
    if (found.contains(false)) {
        completed[3] = false;
        return;
    }
    Json &list = editSwitch(n)["inputs"];
    if (list.is_array())
        for (Json &entry : list)
            if (entry.is_object())
                entry["vlanExists"] = true;
}

} // namespace kelzo::kv652
