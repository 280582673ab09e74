// Video routing by VLAN membership: every input owns a VLAN, and an output
// shows the input whose VLAN holds the output's port on the output's switch.
#include "core/devices/kv652/device.h"

#include "core/common/value_helpers.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/common/json_read.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/page_scraping.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace kelzo::kv652 {

namespace {

// Covers the 32 ports from `first` on, with `first` at bit 0, and ignores the others. Ports 1, 3
// and 33 give "00000005" for first = 1 and "00000001" for first = 33.
QString kv652rWord(const QList<int> &ports, int first)
{
    quint32 word = 0;
    for (int p : ports)
        if (p >= first && p < first + 32)
            word |= quint32(1) << (p - first);
    return QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
}

// Keeps the order in which values were added. The member lists come from several sources that may
// name the same port.
void kv652rAddOnce(QList<int> &list, int value)
{
    if (!list.contains(value))
        list << value;
}

} // namespace

PortMasks Device::createMask(const QList<int> &portNumbers)
{
    return {kv652rWord(portNumbers, 1), kv652rWord(portNumbers, 33)};
}

void Device::toggleOutput(int position)
{
    if (m_selectedOutputs.contains(position))
        m_selectedOutputs.removeAll(position);
    else
        m_selectedOutputs << position;
    announce(DeviceChange::selection);
}

void Device::selectAllOutputs()
{
    // Whether everything is selected is judged by comparing the two counts, so a call on a full
    // selection empties it.
    const bool all = m_selectedOutputs.size() == outputPorts.size();
    m_selectedOutputs.clear();
    if (!all)
        for (const Json &entry : std::as_const(outputPorts)) {
            const Json &position = json::at(entry, {"position"});
            if (!position.is_null())
                m_selectedOutputs << int(pageInt(position, -1));
        }
    announce(DeviceChange::selection);
}

// The pointer leads into `ports`, so a change through it changes the stored port. It must not be
// kept once entries are removed or `ports` is replaced.
Json *Device::portAt(qint64 position, const char *type)
{
    if (!ports.is_object())
        return nullptr;
    // The type is part of the search because inputs and outputs are numbered separately and share
    // positions. The null test matters for callers that pass -1: a port without a position would
    // otherwise read as -1 and match.
    for (auto &[key, port] : ports.items())
        if (port.is_object() && !json::at(port, {"position"}).is_null()
            && pageInt(json::at(port, {"position"}), -1) == position
            && json::textOrInteger(json::at(port, {"type"})) == QLatin1String(type))
            return &port;
    return nullptr;
}

// Finds a port by its place on a switch, where portAt goes by its position in the routing lists.
// The returned pointer has the same limits.
Json *Device::portOn(const QString &switchId, qint64 number, const char *type)
{
    if (!ports.is_object())
        return nullptr;
    for (auto &[key, port] : ports.items())
        if (port.is_object() && pageInt(json::at(port, {"portNumber"}), -1) == number
            && json::textOrInteger(json::at(port, {"switchId"})) == switchId
            && json::textOrInteger(json::at(port, {"type"})) == QLatin1String(type))
            return &port;
    return nullptr;
}

// Routing puts these ports into each VLAN it writes on the switch. Entries without a readable
// number of at least 1 are left out.
QList<int> Device::linkPortsOf(const QString &switchId) const
{
    QList<int> numbers;
    const Json &links = json::at(settings, {switchId.toStdString(), "settings", "linkPorts"});
    if (links.is_array())
        for (const Json &link : links) {
            const qint64 n = pageInt(json::at(link, {"portNumber"}), -1);
            if (n >= 1)
                kv652rAddOnce(numbers, int(n));
        }
    return numbers;
}

// On false `members` is untouched, so callers that pass an empty list go on with an empty one.
// False means that no mask pair is stored for this VLAN, which differs from a stored pair that
// names no ports.
bool Device::storedMembers(const QString &switchId, qint64 vid, QList<int> *members) const
{
    const Json &page = json::at(settings, {switchId.toStdString(), vlanPath(vid).toStdString()});
    const Json &mask = json::at(page, {"PortMask"});
    if (!mask.is_array() || mask.size() < 2)
        return false;
    *members = expandMsk(bareText(mask[0]), bareText(mask[1]));
    return true;
}

// Besides building the form text, this stores the new masks in `settings` before any request is
// sent. The next storedMembers call for the same switch and VLAN therefore starts from these
// members.
QString Device::vlanModifyBody(const QString &switchId, qint64 vid, const QList<int> &members)
{
    const PortMasks m = createMask(members);
    Json &page = settings[switchId.toStdString()][vlanPath(vid).toStdString()];
    if (!page.is_object())
        page = Json::object();
    // The masks are stored in decimal because expandMsk tries decimal first. Port 5 gives the
    // hexadecimal word "00000010", stored as "16"; kept as it was, it would be read back as
    // decimal 10, which is ports 2 and 4.
    page["PortMask"] = Json::array({QString::number(m.mskLo.toUInt(nullptr, 16)), QString::number(m.mskHi.toUInt(nullptr, 16))});
    return QStringLiteral("VID=%1&MskLow=0x%2&MskHi=0x%3&is_desc=255&ok=Apply").arg(vid).arg(m.mskLo, m.mskHi);
}

// First resolves the chosen positions to ports, then rewrites the local lists, then builds and
// sends the VLAN requests. When an output on port 7 moves from an input with vid 101 to one with
// vid 102, its switch gets a request that adds port 7 to VLAN 102. A second one takes it out of
// VLAN 101 if the stored mask has it there.
QCoro::Task<> Device::routeSelectedTo(int position)
{
    // The device can be destroyed while the coroutine waits. The QPointer then becomes null, and
    // no member may be touched after that.
    QPointer<Device> self(this);
    if (m_selectedOutputs.isEmpty())
        co_return;
    m_selectedInputs << position;
    delayRefresh(this, 4000);
    // The rest works on this copy, since the selection is cleared at once and may be filled anew
    // while the requests run. It stays cleared when the input turns out to be missing.
    const QList<int> chosen = m_selectedOutputs;
    m_selectedOutputs.clear();
    m_selectedInputs.clear();
    Json *input = portAt(position, "Tx");
    if (!input) {
        qInfo().noquote() << QStringLiteral("routing: no input at position %1").arg(position);
        announce(DeviceChange::selection);
        co_return;
    }
    const QString inputSwitch = json::textOrInteger(json::at(*input, {"switchId"}));
    const qint64 inputPort = pageInt(json::at(*input, {"portNumber"}), -1);
    const qint64 vid = pageInt(json::at(*input, {"vid"}), -1);

    // The outputs by switch, with the input each showed before.
    struct Moved {
        QString switchId;
        int port;
        int oldInput;
    };
    QList<Moved> moved;
    for (int o : chosen) {
        Json *output = portAt(o, "Rx");
        if (!output) {
            qInfo().noquote() << QStringLiteral("routing: no output at position %1").arg(o);
            continue;
        }
        const Json &before = json::at(*output, {"inputs"});
        // Has to be read before the output's "inputs" is overwritten below, because `before`
        // refers to that same list. -1 stands for an output that showed nothing.
        const int oldInput = before.is_array() && !before.empty() ? int(pageInt(before[0], -1)) : -1;
        moved << Moved{json::textOrInteger(json::at(*output, {"switchId"})), int(pageInt(json::at(*output, {"portNumber"}), -1)),
                       oldInput};
        (*output)["inputs"] = Json::array({position});
    }

    // The local picture until the next read of the switches.
    input = portAt(position, "Tx");
    // Indexing creates a missing "outputs" as null, which the next lines turn into a list before
    // anything is searched or added.
    Json &feeds = (*input)["outputs"];
    if (!feeds.is_array())
        feeds = Json::array();
    for (int o : chosen)
        if (std::find(feeds.begin(), feeds.end(), Json(o)) == feeds.end())
            feeds.push_back(o);
    // Takes the chosen outputs away from the other inputs, so that an output is not listed under
    // both its old and its new input.
    const Json &entries = json::at(global(), {"inputs"});
    if (entries.is_array())
        for (const Json &entry : entries) {
            const qint64 other = pageInt(json::at(entry, {"position"}), -1);
            if (other == position)
                continue;
            if (Json *port = portAt(other, "Tx"); port && (*port)["outputs"].is_array()) {
                Json kept = Json::array();
                for (const Json &p : (*port)["outputs"])
                    if (!chosen.contains(int(pageInt(p, -1))))
                        kept.push_back(p);
                (*port)["outputs"] = kept;
            }
        }
    // The global output list carries its own copy of each output's feed and has to change along
    // with `ports`.
    Json &outputs = global()["outputs"];
    if (outputs.is_array())
        for (Json &entry : outputs)
            if (chosen.contains(int(pageInt(json::at(entry, {"position"}), -1))))
                entry["inputs"] = Json::array({position});
    // Announced before the requests go out, so listeners learn of the new routes without waiting
    // for the switches.
    announce(DeviceChange::routes | DeviceChange::selection);

    // One request per VLAN and switch that changes.
    struct Change {
        QString switchId;
        QString body;
    };
    QList<Change> changes;
    for (const QString &switchId : switchIds()) {
        QList<int> here;
        QHash<int, QList<int>> leaving; // old input position -> its outputs on this switch
        for (const Moved &m : std::as_const(moved)) {
            if (m.switchId != switchId || !portOn(switchId, m.port, "Rx"))
                continue;
            kv652rAddOnce(here, m.port);
            // An output that already showed this input is not leaving anything. Without the test
            // its port would be taken out of the very VLAN it has just been added to.
            if (m.oldInput >= 0 && m.oldInput != position)
                leaving[m.oldInput] << m.port;
        }
        if (here.isEmpty())
            continue;
        QList<int> members;
        if (!storedMembers(switchId, vid, &members))
            qInfo().noquote() << QStringLiteral("routing: switch %1 has no page of VLAN %2; its members are set anew")
                                     .arg(switchId)
                                     .arg(vid);
        // The input's own port belongs to the VLAN only on the input's switch. On another switch
        // the link ports added next are the way in for the stream.
        if (inputSwitch == switchId && inputPort >= 1)
            kv652rAddOnce(members, int(inputPort));
        for (int link : linkPortsOf(switchId))
            kv652rAddOnce(members, link);
        for (int port : std::as_const(here))
            kv652rAddOnce(members, port);
        changes << Change{switchId, vlanModifyBody(switchId, vid, members)};

        // Out of the VLAN of the input each showed before, or both streams reach it.
        for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
            const Json *old = portAt(it.key(), "Tx");
            if (!old)
                continue;
            const qint64 oldVid = pageInt(json::at(*old, {"vid"}), -1);
            QList<int> oldMembers;
            // A VLAN whose members are unknown is left alone: a request built from an empty list
            // would take out its other ports as well.
            if (oldVid < 0 || !storedMembers(switchId, oldVid, &oldMembers))
                continue;
            const qsizetype count = oldMembers.size();
            for (int port : it.value())
                oldMembers.removeAll(port);
            // No request is built when none of the leaving ports was a member, as the mask would
            // stay the same.
            if (oldMembers.size() != count)
                changes << Change{switchId, vlanModifyBody(switchId, oldVid, oldMembers)};
        }
    }

    // A QCoro task starts running when it is called, so the requests are under way together and
    // the loop below only waits for each to finish.
    std::vector<QCoro::Task<WebReply>> sent;
    const QString path = QStringLiteral("/en/vlan_modify.cgi");
    for (const Change &change : std::as_const(changes))
        sent.push_back(post(change.switchId, path, change.body));
    for (auto &request : sent)
        co_await std::move(request);
    // One test after the loop is enough, because the loop itself uses nothing but local variables.
    if (!self)
        co_return;
    announce(DeviceChange::routes);
    item.portnamelist = jsonEncode(ports);
}

// Empties the chosen outputs first and then rewrites the VLAN of each input that fed them, on the
// switches where those outputs sit. An output that shows nothing leads to no request.
QCoro::Task<> Device::unlinkSelected()
{
    QPointer<Device> self(this);
    if (m_selectedOutputs.isEmpty())
        co_return;
    delayRefresh(this, 4000);
    const QList<int> chosen = m_selectedOutputs;
    m_selectedOutputs.clear();

    // Each feeding input, with the unlinked outputs' ports by switch.
    QList<int> feeding;
    // Maps input position to switch to ports. A QHash has no fixed order, so `feeding` holds the
    // inputs in the order they were met.
    QHash<int, QHash<QString, QList<int>>> leaving;
    for (int o : chosen) {
        Json *output = portAt(o, "Rx");
        if (!output)
            continue;
        const Json &inputs = json::at(*output, {"inputs"});
        const QString switchId = json::textOrInteger(json::at(*output, {"switchId"}));
        const int port = int(pageInt(json::at(*output, {"portNumber"}), -1));
        if (inputs.is_array())
            for (const Json &q : inputs) {
                const int position = int(pageInt(q, -1));
                kv652rAddOnce(feeding, position);
                leaving[position][switchId] << port;
            }
        (*output)["inputs"] = Json::array();
    }
    Json &outputs = global()["outputs"];
    if (outputs.is_array())
        for (Json &entry : outputs)
            if (chosen.contains(int(pageInt(json::at(entry, {"position"}), -1))))
                entry["inputs"] = Json::array();

    struct Change {
        QString switchId;
        QString body;
    };
    QList<Change> changes;
    for (int q : std::as_const(feeding)) {
        Json *input = portAt(q, "Tx");
        if (!input)
            continue;
        Json kept = Json::array();
        if ((*input)["outputs"].is_array())
            for (const Json &p : (*input)["outputs"])
                if (!chosen.contains(int(pageInt(p, -1))))
                    kept.push_back(p);
        (*input)["outputs"] = kept;
        const QString inputSwitch = json::textOrInteger(json::at(*input, {"switchId"}));
        const int inputPort = int(pageInt(json::at(*input, {"portNumber"}), -1));
        const qint64 vid = pageInt(json::at(*input, {"vid"}), -1);
        // The entry exists because `feeding` and `leaving` are filled together. The reference
        // stays valid as nothing is inserted into `leaving` in this loop.
        const QHash<QString, QList<int>> &bySwitch = leaving[q];
        for (const QString &switchId : switchIds()) {
            if (!bySwitch.contains(switchId))
                continue;
            QList<int> members;
            if (!storedMembers(switchId, vid, &members)) {
                // No page read yet: the input's remaining outputs on this switch.
                for (const Json &p : kept)
                    if (const Json *out = portAt(pageInt(p, -1), "Rx");
                        out && json::textOrInteger(json::at(*out, {"switchId"})) == switchId)
                        kv652rAddOnce(members, int(pageInt(json::at(*out, {"portNumber"}), -1)));
            }
            // Removal comes before the input's own port and the link ports are added, so those are
            // members at the end whatever was removed.
            for (int port : bySwitch.value(switchId))
                members.removeAll(port);
            if (inputSwitch == switchId && inputPort >= 1)
                kv652rAddOnce(members, inputPort);
            for (int link : linkPortsOf(switchId))
                kv652rAddOnce(members, link);
            changes << Change{switchId, vlanModifyBody(switchId, vid, members)};
        }
    }
    announce(DeviceChange::routes | DeviceChange::selection);

    // These requests go out one after another. Each round calls post on the device, so `self` has
    // to be tested after each wait and not just at the end.
    const QString path = QStringLiteral("/en/vlan_modify.cgi");
    for (const Change &change : std::as_const(changes)) {
        co_await post(change.switchId, path, change.body);
        if (!self)
            co_return;
    }
}

} // namespace kelzo::kv652
