/*
 * Holds the matrix's port map, presets and settings, tests the connection and sends commands.
 * restoreFromRecord takes the stored maps over, initSettings fits ports and groups to the model's
 * size, and showPorts turns the port map into the state the pages show. The port map is shared:
 * generateCommand reads the mixes from it, while setPortNames and setPortShown write to it. login
 * and sendCommand open sockets of their own and keep none for later, and login checks after its
 * waits that the device object still exists.
 */
#include "core/devices/kv746/device.h"

#include "core/common/error_text.h"
#include "core/common/lan_socket.h"
#include "core/common/socket_wait.h"
#include "core/common/tcp_sender.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv746/commands.h"
#include "core/devices/kv746/family.h"
#include "core/devices/framework/store_record.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTcpSocket>

namespace kelzo::kv746 {

namespace {

// An unset field reads as empty text, so callers need not ask isSet before get.
QString fieldText(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

// numbers(100, 3) gives [100, 101, 102]. Starting from Json::array() makes a count of 0 an empty
// list instead of null.
Json numbers(int from, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(from + i);
    return list;
}

// The lower bound matters because a negative count turned into size_t would ask for an enormous
// vector.
Json zeros(int count)
{
    return Json(std::vector<int>(size_t(std::max(count, 0)), 0));
}

// A stored JSON text worth reading: neither empty nor "null".
std::optional<Json> storedMap(const RequiredField<QString> &field, const char *what)
{
    const QString text = fieldText(field).trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    try {
        // Readable JSON that is not an object gives nothing without a log line; only a text that
        // cannot be decoded is logged.
        Json value = jsonDecode(text);
        if (value.is_object())
            return value;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("initSettings (%1): ").arg(QLatin1String(what)) + errorText(error);
    }
    return std::nullopt;
}

// A list of whole numbers, or why it is not one.
std::optional<Json> intList(const Json &value, QString *problem)
{
    // `problem` stays untouched here, so a value that is no list passes silently, while a list
    // with a wrong element is reported by the caller.
    if (!value.is_array())
        return std::nullopt;
    for (const Json &element : value) {
        // One wrong element refuses the whole list. A number stored as 2.0 counts as wrong too,
        // since it is not held as an integer.
        if (!element.is_number_integer()) {
            *problem = QStringLiteral("type '%1' is not a subtype of type 'int'").arg(QString::fromUtf8(element.type_name()));
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

Device::Device(const FamilyServices &context) : MatrixDevice(context)
{
    pauseTimer = false;
    // The tables hold the numbers the matrix's elements use: 0 to 15 for inputs, 100 to 115 for
    // outputs.
    ioTables = Json{{"inputs", numbers(0, 16)}, {"outputs", numbers(100, 16)}};
    // The default group spans the size m_size starts with; initSettings writes its port lists
    // again once the model is known.
    settings = defaultSettings();
    ports = Json{{"outputs", Json::object()}, {"inputs", Json::object()}};
}

Json Device::defaultSettings() const
{
    Json groups = Json::object();
    // The group's key and its "id" are both the text "0", and its ports count from 1, unlike the
    // routes in the port map, which count from 0.
    groups["0"] = Json{{"id", "0"}, {"name", "All"}, {"inputs", numbers(1, m_size.inputs)}, {"outputs", numbers(1, m_size.outputs)}};
    return Json{{"settings", {{"cmdSet", "tcp"}, {"lastViewedPageIndex", 1}, {"autoRefresh", false}}}, {"groups", groups}};
}

Json Device::userLockableMap() const
{
    Json map = Json::object();
    // Each function starts disabled and carries its group's key as "parent", so the two cannot
    // differ.
    const auto group = [&map](const char *name, std::initializer_list<std::pair<const char *, const char *>> entries) {
        Json functions = Json::object();
        for (const auto &[key, title] : entries)
            functions[key] = Json{{"name", title}, {"enabled", false}, {"parent", name}};
        map[name] = std::move(functions);
    };
    group("deviceProperties", {{"manual", "Product Manual"}, {"groupEdit", "Group"}, {"refreshManual", "Refresh Now"}});
    group("ports", {{"portInfo", "Input/Output Setup"},
                    {"inputVolModal", "Input Volume"},
                    {"outputVolumeModal", "Output Volume per Input"},
                    {"filter", "Filter"}});
    group("settings", {{"cmdSetModal", "Command Set"}, {"showInputMatrixModifiers", "Show Matrix Details"}, {"autoRefresh", "Auto Refresh"}});
    return map;
}

QString Device::address() const
{
    return fieldText(item.ipaddr).trimmed();
}

// The three maps fall back differently: unusable ports or settings leave the present ones in
// place, while unusable presets are replaced by a single empty "Preset1".
void Device::restoreFromRecord()
{
    qInfo().noquote() << QStringLiteral("standardInitSettings: ") + fieldText(item.tag) + QStringLiteral(" | ") + address();
    if (const std::optional<Json> stored = storedMap(item.portnamelist, "portnamelist");
        stored && stored->contains("inputs") && stored->contains("outputs"))
        ports = *stored;
    if (const std::optional<Json> stored = storedMap(item.modenamelist, "modenamelist"))
        modes = *stored;
    else
        modes = Json{{"1", {{"name", "Preset1"}, {"data", Json::object()}}}};
    // A map with "inputs" or "outputs" at its top has the shape of a port map, so it is not taken
    // as settings.
    if (const std::optional<Json> stored = storedMap(item.savemodelist, "savemodelist");
        stored && !stored->contains("inputs") && !stored->contains("outputs"))
        settings = *stored;
}

// Rebuilds one side of the port map when its number of entries differs from the model's, keeping
// what still fits of each old entry. Going from 16 ports to 8 drops keys "9" to "16". initSettings
// must have made the side an object before this runs.
void Device::normaliseSide(const char *side, int count)
{
    const bool outputs = std::string_view(side) == "outputs";
    Json &map = ports[side];
    // Only the number of entries decides. A side with the right count is kept as it is, without a
    // look inside its entries.
    if (!map.empty() && int(map.size()) == count)
        return;
    qInfo().noquote() << QStringLiteral("initSettings: Re-initializing %1 (current: %2, expected: %3)")
                             .arg(QLatin1String(side))
                             .arg(map.size())
                             .arg(count);
    const Json old = map;
    // The lists have one element per port of the other side: an output holds one level for each
    // input. Both models have as many inputs as outputs, so a port's own volume also finds its
    // place at number - 1.
    const int lists = outputs ? m_size.inputs : m_size.outputs;
    const QString stem = outputs ? QStringLiteral("Output") : QStringLiteral("Input");
    const char *routeKey = outputs ? "in" : "out";
    const QString routeText = outputs ? QStringLiteral("in list for output") : QStringLiteral("out list for input");
    const QString portText = outputs ? QStringLiteral("output") : QStringLiteral("input");
    Json rebuilt = Json::object();
    for (int n = 1; n <= count; ++n) {
        const std::string key = std::to_string(n);
        const Json was = old.contains(key) && old[key].is_object() ? old[key] : Json::object();
        Json entry = Json::object();
        const QString name = was.contains("name") && was["name"].is_string() ? jsonText(was, "name") : QString();
        // The stored fallback has no space, as in "Output3"; an empty or non-text name gets it
        // too.
        entry["name"] = name.isEmpty() ? stem + QString::number(n) : name;
        QString problem;
        std::optional<Json> route = was.contains(routeKey) ? intList(was[routeKey], &problem) : std::nullopt;
        if (!problem.isEmpty())
            qInfo().noquote() << QStringLiteral("initSettings: Invalid %1 %2: %3").arg(routeText).arg(n).arg(problem);
        // The route keeps its entries whatever the new size. One that points past the last input
        // finds no level in "routingVol", and mixRow leaves it out.
        entry[routeKey] = route.value_or(Json::array());
        // A list is taken whole or not at all: 16 levels on an 8 by 8 model become eight zeros
        // instead of being cut to the first eight.
        const auto sizedList = [&](const char *key) {
            QString why;
            std::optional<Json> list = was.contains(key) ? intList(was[key], &why) : std::nullopt;
            if (!why.isEmpty())
                qInfo().noquote() << QStringLiteral("initSettings: Invalid %1 array for %2 %3: %4")
                                         .arg(QLatin1String(key), portText)
                                         .arg(n)
                                         .arg(why);
            return list && int(list->size()) == lists ? *list : zeros(lists);
        };
        entry["vol"] = sizedList("vol");
        // Only a stored true or false is kept; a missing or other value shows the port.
        entry["show"] = was.contains("show") && was["show"].is_boolean() ? was["show"] : Json(true);
        if (outputs)
            entry["routingVol"] = sizedList("routingVol");
        rebuilt[key] = std::move(entry);
    }
    // The side is replaced in one step at the end, so a half-built map is never in `ports`.
    map = std::move(rebuilt);
}

// Brings ports and settings into the shape the other methods expect. The size comes first, since
// the port lists and the "All" group are both measured by it. A model id that is neither of the
// two leaves m_size as it was.
void Device::initSettings()
{
    const QString kind = fieldText(item.kvId);
    if (kind == QLatin1String(k737))
        m_size = {8, 8};
    else if (kind == QLatin1String(k746))
        m_size = {16, 16};
    if (!ports.is_object())
        ports = Json::object();
    // Both sides must be objects before normaliseSide looks up keys in them.
    for (const char *side : {"outputs", "inputs"})
        if (!ports.contains(side) || !ports[side].is_object())
            ports[side] = Json::object();
    normaliseSide("outputs", m_size.outputs);
    normaliseSide("inputs", m_size.inputs);

    if (!settings.is_object())
        settings = defaultSettings();
    if (!settings.contains("groups") || !settings["groups"].is_object())
        settings["groups"] = Json::object();
    Json &groups = settings["groups"];
    const QString allName = groups.contains("0") && groups["0"].is_object() && groups["0"].contains("name")
                                    && groups["0"]["name"].is_string() && !jsonText(groups["0"], "name").isEmpty()
                                ? jsonText(groups["0"], "name")
                                : QStringLiteral("All");
    // Starting from the stored group keeps its further fields and the user's name for it, while
    // the id and port lists are always written anew. A group renamed "Lobby" on an 8 by 8 model
    // stays "Lobby" and holds ports 1 to 8.
    Json all = groups.contains("0") && groups["0"].is_object() ? groups["0"] : Json::object();
    all["id"] = "0";
    all["name"] = allName;
    all["inputs"] = numbers(1, m_size.inputs);
    all["outputs"] = numbers(1, m_size.outputs);
    groups["0"] = std::move(all);
    if (!settings.contains("settings") || !settings["settings"].is_object())
        settings["settings"] = Json::object();
    // A stored null counts as no choice, just like a missing key; any other value is kept.
    if (!settings["settings"].contains("autoRefresh") || settings["settings"]["autoRefresh"].is_null())
        settings["settings"]["autoRefresh"] = false;
    qInfo().noquote() << QStringLiteral("initSettings: ") + toJsonText(settings);
    showPorts();
}

// Tries up to four times, each with a new socket, whether the matrix takes a connection and keeps
// it. No command is sent. The record is taken by value because the coroutine goes on after the
// caller's own copy may be gone.
QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = record;
    const QString host = address();
    // The device may be deleted during any wait below. Each wait is therefore followed by a look
    // at `self` before a member is touched again.
    QPointer<Device> self(this);
    const quint16 port = matrixPort;
    constexpr std::chrono::milliseconds kConnect{2000};
    // A matrix that takes the connection keeps it; one that drops it this
    // soon drops every connection and takes no command. Short of the moment
    // after which a matrix sends its status on a quiet connection.
    constexpr std::chrono::milliseconds kHeld{100};
    // Each failure overwrites the one before, so after four attempts loginFailure tells why the
    // last one failed.
    const auto failedAttempt = [&](const QString &why, const QString &failure) {
        qInfo().noquote() << QStringLiteral("login: ") + why;
        if (self)
            loginFailure = failure;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::unique_ptr<QTcpSocket> connection(transport().lineSocket(nullptr));
        QTcpSocket &socket = *connection;
        // A matrix given by name is dialled at the first of its addresses that takes a connection.
        LanAddress found;
        QString dialled = host;
        // Demo connections and literal addresses are dialled as given; only a name needs the
        // search.
        if (!transport().currentDemo() && !isAddressLiteral(host)) {
            found = co_await findLanAddress(host, port, kConnect);
            if (!self)
                co_return ConnResult::failed;
            if (!found.found()) {
                failedAttempt(found.why, QStringLiteral("The audio matrix at %1 could not be reached on port %2 (%3). "
                                                        "Check that it is switched on and on this network.")
                                             .arg(host)
                                             .arg(port)
                                             .arg(found.why));
                continue;
            }
            dialled = found.address.toString();
        }
        socket.connectToHost(dialled, port);
        QAbstractSocket::SocketState givenUpIn = QAbstractSocket::UnconnectedState;
        // What the address search spent goes into the limit for this wait; without a search
        // `found` still has its initial value.
        const SocketWaitEnd connectEnd
            = co_await waitConnected(socket, connectTimeLeft(kConnect, found.spent), &givenUpIn);
        if (!self)
            co_return ConnResult::failed;
        if (connectEnd != SocketWaitEnd::reached) {
            // A timeout is told apart by the state in which the socket was given up: still looking
            // up the host means the name was not found, any other state that the matrix did not
            // answer in time.
            const QString why = connectEnd != SocketWaitEnd::timedOut ? connectFailureText(connectEnd, socket)
                                : givenUpIn == QAbstractSocket::HostLookupState
                                    ? QStringLiteral("its name could not be found on this network")
                                    : QStringLiteral("connection timed out");
            failedAttempt(why, QStringLiteral("The audio matrix at %1 did not take a connection on port %2 (%3). Check "
                                              "that it is switched on and on this network.")
                                   .arg(host)
                                   .arg(port)
                                   .arg(why));
            socket.abort();
            continue;
        }
        // The usual meaning is turned round here: the wait running out is the good end, as the
        // connection lasted the full 100 ms. A disconnect ends it early as failed. The inner block
        // destroys `hold`, and with it the signal connection, before the socket is used further.
        SocketWaitEnd held = SocketWaitEnd::failed;
        {
            SocketWait hold(socket, kHeld);
            QObject::connect(&socket, &QTcpSocket::disconnected, &hold, [&hold] { hold.end(SocketWaitEnd::failed); });
            held = co_await hold.result();
        }
        if (!self)
            co_return ConnResult::failed;
        // The socket's state is checked as well, since a drop before the signal was connected
        // would not have ended the wait.
        if (held != SocketWaitEnd::timedOut || socket.state() != QAbstractSocket::ConnectedState) {
            failedAttempt(QStringLiteral("the matrix dropped the connection as soon as it took it"),
                          QStringLiteral("The audio matrix at %1 dropped the connection on port %2 as soon as it took "
                                         "it. Restart the matrix, then try again.")
                              .arg(host)
                              .arg(port));
            socket.abort();
            continue;
        }
        // Success is reported only after the test connection is closed and another 350 ms have
        // passed, so the caller's next connection starts no sooner.
        co_await closeSocket(&socket);
        co_await QCoro::sleepFor(std::chrono::milliseconds(350));
        // Only the member needs the device to exist; the result is success even if it was deleted
        // during the last two waits.
        if (self)
            loginFailure.clear();
        co_return ConnResult::success;
    }
    co_return ConnResult::failed;
}

// Leaves its argument unread and works on the port map in place, giving "show" to entries without
// one. A stored false stays false. The returned value is a copy of the map.
Json Device::parsePorts(const Json &)
{
    if (!ports.is_object() || !ports.contains("inputs") || !ports.contains("outputs")) {
        qInfo().noquote() << QStringLiteral("addOrUpdateShowProperty: ports map is null.");
        return ports;
    }
    for (const char *side : {"inputs", "outputs"}) {
        if (!ports[side].is_object())
            continue;
        // `entry` refers to the element in the map, so the assignment below changes `ports`
        // itself.
        for (auto &[key, entry] : ports[side].items()) {
            if (entry.is_object() && !entry.contains("show")) {
                entry["show"] = true;
                qInfo().noquote() << QStringLiteral("addOrUpdateShowProperty: Updated ports with show property.");
            }
        }
    }
    return ports;
}

// Sets flags only. A login under way is not ended by this, as it watches whether the object
// exists, not isDisposed.
void Device::dispose()
{
    isDisposed = true;
    isRefreshing = false;
}

QString Device::generateCommand(const QStringList &arguments, const QString &kind, const QString &set) const
{
    // The namespace is needed: the bare name would find this member and not the free function.
    return kv746::generateCommand(ports, arguments, kind, set);
}

// Gives empty text when the settings hold no command set, and generateCommand answers an empty set
// with an empty command.
QString Device::cmdSet() const
{
    if (settings.is_object() && settings.contains("settings") && settings["settings"].is_object())
        return jsonText(settings["settings"], "cmdSet");
    return QString();
}

// Returns nothing when the command went out, else a message for the user. After the wait only
// local values and the port constant are used, so unlike login it needs no check that the device
// still exists.
QCoro::Task<std::optional<QString>> Device::sendCommand(QString command)
{
    const QString host = address();
    // The reply starts as InvalidAddress, so an address the transport does not reach skips the
    // sending and ends in that message.
    TcpReply reply{TcpReply::InvalidAddress, {}};
    if (transport().reachesIpv4(host)) {
        const std::unique_ptr<QTcpSocket> socket(transport().lineSocket(nullptr));
        reply = co_await sendTCPOn(*socket, host, matrixPort, command.toUtf8());
    }
    switch (reply.status) {
    case TcpReply::Reply:
    // Silence counts as success, because the matrix does not answer commands.
    case TcpReply::NoAnswer:
    case TcpReply::Demo:
        co_return std::nullopt;
    case TcpReply::InvalidAddress:
        co_return QStringLiteral("\"%1\" is not an IPv4 address. Correct the device's address in its settings.").arg(host);
    case TcpReply::Closed:
        co_return QStringLiteral("The audio matrix at %1 closed the connection before taking the command. Try again; if it "
                                 "keeps refusing, restart the matrix.")
            .arg(host);
    case TcpReply::Failed:
        break;
    }
    co_return QStringLiteral("The audio matrix at %1 could not be reached on port %2. Check that it is switched on and on "
                             "this network, then try again.")
        .arg(host)
        .arg(matrixPort);
}

// Names are matched by place: the first goes to key "1". Names beyond the map's ports are ignored,
// and a shorter list leaves the remaining ports as they were.
QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    for (const auto &[side, names] : {std::pair{"inputs", inputs}, std::pair{"outputs", outputs}}) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const std::string key = std::to_string(i + 1);
            if (ports.contains(side) && ports[side].contains(key) && ports[side][key].is_object())
                ports[side][key]["name"] = names.at(i);
        }
    }
    qInfo().noquote() << QStringLiteral("remoteSetPortNames, ") + address();
    // The record's field is brought up to date before the storing. When that fails, the map and
    // the field keep the new names.
    item.portnamelist = jsonEncode(ports);
    showPorts();
    // A device whose record is not in the store ends in success with the names held in memory
    // only.
    if (recordInStore()) {
        if (!co_await storeOwnRecord(*this, true))
            co_return Outcome::failure(QStringLiteral("The names are in use but could not be stored; they are stored again "
                                                      "when the page closes."));
    }
    co_return Outcome::success();
}

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    QList<PortEntry> list;
    const char *key = side == PortSide::inputs ? "inputs" : side == PortSide::outputs ? "outputs" : nullptr;
    if (!key || !ports.contains(key) || !ports[key].is_object())
        return list;
    QList<QPair<int, QString>> keys;
    // The keys are text, which the map would give as "1", "10", "2". Pairing each with its number
    // sorts them as 1, 2, 10; a key that is no number counts as 0 and comes first.
    for (const auto &[name, entry] : ports[key].items())
        keys.append({QString::fromStdString(name).toInt(), QString::fromStdString(name)});
    std::sort(keys.begin(), keys.end());
    const QString stem = side == PortSide::inputs ? QStringLiteral("Input ") : QStringLiteral("Output ");
    for (const auto &[number, text] : std::as_const(keys)) {
        const Json &entry = ports[key][text.toStdString()];
        const QString name = entry.is_object() ? jsonText(entry, "name") : QString();
        // Only a stored false hides a port; a missing "show" or an entry that is no object counts
        // as shown.
        list.append({text, name.isEmpty() ? stem + text : name, !(entry.is_object() && entry.contains("show") && entry["show"] == Json(false))});
    }
    return list;
}

// Changes the map in memory only. It neither updates item.portnamelist nor calls showPorts, so the
// shown state follows at the next showPorts. An unknown side or key changes nothing.
void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    const char *name = side == PortSide::inputs ? "inputs" : side == PortSide::outputs ? "outputs" : nullptr;
    if (!name || !ports.contains(name) || !ports[name].contains(key.toStdString()))
        return;
    Json &entry = ports[name][key.toStdString()];
    if (entry.is_object())
        entry["show"] = shown;
}

void Device::readStoredFields(StoredFields changed)
{
    if (!changed)
        return;
    // Whichever field changed, all three maps are read again. They are not fitted to the model
    // here; showPorts copes by passing over ports without an entry.
    restoreFromRecord();
    showPorts();
}

// Builds a new state from the port map and hands it on whole, leaving the map unchanged.
void Device::showPorts()
{
    MatrixState state;
    for (const auto &[side, role, list] : {std::tuple{"inputs", PortRole::input, &state.inputs},
                                           std::tuple{"outputs", PortRole::output, &state.outputs}}) {
        if (!ports.contains(side) || !ports[side].is_object())
            continue;
        const int count = role == PortRole::input ? m_size.inputs : m_size.outputs;
        // Counting up to the model's size, not through the map, gives the ports in number order
        // and leaves out extra entries: a map with 16 inputs on an 8 by 8 model shows eight.
        for (int n = 1; n <= count; ++n) {
            const std::string key = std::to_string(n);
            if (!ports[side].contains(key) || !ports[side][key].is_object())
                continue;
            const Json &entry = ports[side][key];
            MatrixPort port;
            port.role = role;
            port.port = n;
            port.name = jsonText(entry, "name");
            port.shown = !(entry.contains("show") && entry["show"] == Json(false));
            list->append(port);
        }
    }
    show(std::move(state));
}

} // namespace kelzo::kv746
