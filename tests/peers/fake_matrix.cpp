/*
 * Plays both ends of a small line protocol: a TCP server that checks logins and reports routes,
 * and a device object that talks to it. record() packs the server's port into the record's JSON
 * data, login() stores that record in item, and getAllSettings() connects with it and puts the
 * reported routes into settings. parsePorts() then merges such routes into a copy of the port map.
 * The port filter methods work directly on ports, through the shared lookup portEntry().
 */
#include "peers/fake_matrix.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/common/tcp_sender.h"
#include "core/common/value_helpers.h"
#include "core/matrix/port_text.h"

#include <QCoro/QCoroTimer>
#include <QTcpSocket>

namespace kelzo::test::fakematrix {

Peer::Peer()
{
    // Port 0 lets the system pick a free port; Peer::port() tells which.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // TCP may deliver half a line or several at once. Half a line stays in the
                // socket's buffer until its end arrives, and several are answered in one go.
                while (socket->canReadLine()) {
                    // Splitting at spaces means that user and password must not contain any. Words
                    // that are absent read as empty strings through value(), so a bare "LOGIN" is
                    // compared and not an index error.
                    const QStringList words = QString::fromUtf8(socket->readLine()).trimmed().split(QLatin1Char(' '));
                    if (words.value(0) == QLatin1String("LOGIN")) {
                        ++logins;
                        const bool ok = words.value(1) == user && words.value(2) == password;
                        socket->write(ok ? "OK\n" : "DENIED\n");
                    } else if (words.value(0) == QLatin1String("STATUS")) {
                        ++statusReads;
                        Json status = {{"routes", Json::object()}, {"settings", {{"autoRefresh", true}}}};
                        // Output and input numbers both go out as text: the default routes become
                        // {"1": "1", "2": "1"}.
                        for (auto it = routes.cbegin(); it != routes.cend(); ++it)
                            status["routes"][std::to_string(it.key())] = std::to_string(it.value());
                        socket->write(toJsonBytes(status) + '\n');
                    } else {
                        socket->write("ERROR\n");
                    }
                }
            });
        }
    });
}

Device::Device(const FamilyServices &context) : DeviceObject(context)
{
    pauseTimer = false;
    settings = {{"settings", {{"autoRefresh", true}}}};
    ports = {{"inputs", Json::object()}, {"outputs", Json::object()}};
    // Called from a constructor, inputCount() and outputCount() give the values of Device itself,
    // even when a derived class overrides them.
    for (int n = 1; n <= inputCount(); ++n)
        ports["inputs"][std::to_string(n)] = {
            {"name", QStringLiteral("Input%1").arg(n)}, {"out", Json::array()}, {"position", QString::number(n)}};
    for (int n = 1; n <= outputCount(); ++n)
        ports["outputs"][std::to_string(n)] = {
            {"name", QStringLiteral("Output%1").arg(n)}, {"in", "1"}, {"position", QString::number(n)}};
}

quint16 Device::port() const
{
    // The port travels in the record's JSON data; without it this gives 0.
    const Json data = jsonDecode(item.data.get());
    return quint16(data.value("port", 0));
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    // Stored before the first suspension because port() reads it for the connection below. It
    // stays in place when the login fails.
    item = record;
    const QString line = QStringLiteral("LOGIN %1 %2\n").arg(record.username.value_or(QString()),
                                                             record.password.value_or(QString()));
    const TcpReply reply = co_await sendTCP(record.ipaddr.get(), port(), line.toUtf8());
    if (reply.status != TcpReply::Reply)
        co_return ConnResult::telnetError;
    co_return reply.data.startsWith("OK") ? ConnResult::success : ConnResult::nameOrPassError;
}

QCoro::Task<> Device::getAllSettings()
{
    // The fetch may outlast the device, and this pointer turns null when the device is destroyed.
    QPointer<Device> self(this);
    ++fetches;
    ++fetchesRunning;
    // Taken before the first co_await, so a second fetch started while one is waiting finds 2
    // running and raises the peak to 2.
    mostFetchesAtOnce = std::max(mostFetchesAtOnce, fetchesRunning);
    const TcpReply reply = co_await sendTCP(item.ipaddr.get(), port(), "STATUS\n");
    if (fetchDelayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(fetchDelayMs));
    if (!self)
        co_return;
    // Lowered before the throw, so a failed fetch does not stay counted as running. The old routes
    // remain in settings in that case.
    --fetchesRunning;
    if (reply.status != TcpReply::Reply)
        throw KelzoException(QStringLiteral("no status from the matrix"));
    const Json status = parseJson(reply.data);
    settings["routes"] = status["routes"];
}

Json Device::parsePorts(const Json &state)
{
    // Starts from a copy of the current map, so names and "show" flags survive and only "in"
    // changes: a route "2": "3" sets "in" of output "2" to "3". The caller gets the result; ports
    // itself is not changed here.
    Json map = ports.is_object() && ports.contains("inputs") ? ports : Json{{"inputs", Json::object()}, {"outputs", Json::object()}};
    for (auto it = state["routes"].begin(); it != state["routes"].end(); ++it)
        map["outputs"][it.key()]["in"] = it.value();
    return map;
}

namespace {

// The entry of port index + 1 of one side, in place, or nullptr.
Json *portEntry(Json &ports, PortSide side, int index)
{
    const char *kind = side == PortSide::inputs ? "inputs" : "outputs";
    if (!ports.is_object() || !ports.contains(kind) || index < 0)
        return nullptr;
    Json &list = ports[kind];
    Json *entry = nullptr;
    // Indexes count from 0 but map keys from 1, so index 0 is key "1" in a map and element 0 in a
    // list. contains() comes first because operator[] would insert a missing key.
    if (list.is_object() && list.contains(std::to_string(index + 1)))
        entry = &list[std::to_string(index + 1)];
    else if (list.is_array() && index < int(list.size()))
        entry = &list[size_t(index)];
    return entry && entry->is_object() ? entry : nullptr;
}

} // namespace

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    const bool inputs = side == PortSide::inputs;
    const Json &list = ports.is_object() ? ports.value(inputs ? "inputs" : "outputs", Json()) : Json();
    // The number of entries bounds the search, so map keys must run from "1" without gaps: with
    // "1" and "3" the loop tries "1" and "2" and lists one port.
    const int length = list.is_object() || list.is_array() ? int(list.size()) : 0;
    QList<PortEntry> entries;
    for (int i = 0; i < length; ++i) {
        // The cast lets this const method share the lookup with setPortShown(); the entry is only
        // read here.
        const Json *entry = portEntry(const_cast<Json &>(ports), side, i);
        if (!entry)
            continue;
        const std::string &field = inputs ? inputNameField : outputNameField;
        PortEntry port;
        // The key is the index from 0 and the fallback name counts from 1, so the first input has
        // key "0" and the name "Input 1". setPortShown() expects that same key back.
        port.key = QString::number(i);
        port.name = entry->contains(field) ? portText((*entry)[field]) : QString();
        if (port.name.isEmpty())
            port.name = (inputs ? QStringLiteral("Input ") : QStringLiteral("Output ")) + QString::number(i + 1);
        // Only an explicit false hides a port; an entry without "show" is shown.
        port.shown = entry->value("show", Json(true)) != Json(false);
        entries.append(port);
    }
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    bool ok = false;
    // toInt() gives 0 for text that is not a number, so without the test of ok a bad key would
    // change the first port.
    if (Json *entry = portEntry(ports, side, key.toInt(&ok)); entry && ok)
        (*entry)["show"] = shown;
}

DeviceItem record(quint16 port, qint64 id, const QString &ip)
{
    // Read back by Device::port(). The user name and password below are the ones Peer accepts by
    // default.
    const Json data = {{"port", port}};
    return DeviceItem::fromMap({{"id", id},
                                {"tag", "Fake matrix"},
                                {"ipaddr", ip},
                                {"username", "admin"},
                                {"password", "secret"},
                                {"modelid", 9001},
                                {"kvId", kKvId},
                                {"kvIdAlt", kKvId},
                                {"displayName", "Fake matrix"},
                                {"modenamelist", ""},
                                {"portnamelist", ""},
                                {"savemodelist", ""},
                                {"data", toJsonText(data)},
                                {"layoutData", ""},
                                {"listorder", 0}});
}

} // namespace kelzo::test::fakematrix
