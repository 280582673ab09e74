// The command queue of the KV-627: building binary and console commands,
// one lane per unit, counting faults, and the answers on the reply server.
#include "core/devices/kv627/device.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/ipv4_text.h"
#include "core/common/tcp_sender.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/device_transport.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "core/devices/kv627/reply_server.h"
#include "core/devices/kv627/telnet_exchange.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <algorithm>
#include <memory>

namespace kelzo::kv627 {

namespace {

// The four console verbs whose answers are read, in the order they are looked for.
const char *const kReadVerbs[] = {"get_device_name", "get_group_id", "set_group_id", "set_device_name"};

QByteArray octets(const QString &address, const char *what)
{
    if (!isIpv4(address.trimmed()))
        throw KelzoException(QStringLiteral("%1 \"%2\" is not an IPv4 address").arg(QLatin1String(what), address));
    QByteArray bytes;
    for (const int part : getIPList(address.trimmed()))
        bytes += char(part & 0xFF);
    return bytes;
}

QByteArray namePayload(const QString &name)
{
    // Checked before the conversion, because toLatin1() would replace a character outside Latin-1
    // without reporting it.
    if (!isPrintableAsciiName(name))
        throw KelzoException(QStringLiteral("The name \"%1\" cannot be sent: use letters, digits, spaces and ASCII punctuation only").arg(name));
    // The field is exactly 32 bytes: a longer name is cut, a shorter one filled up with zero
    // bytes. "Lobby" gives 5 letters and 27 zeros. One character is one byte here because the
    // check above lets only ASCII through.
    QByteArray bytes = name.left(32).toLatin1();
    bytes.append(32 - bytes.size(), '\0');
    return bytes;
}

// The lines of the text after the first line that is (or starts with) `verb`.
QStringList linesAfterEcho(const QString &text, const QString &verb, bool exact)
{
    // Splitting on "\n" leaves a "\r" at the line ends, which the trimming removes.
    // "get_group_id\r\n12\r\n" therefore yields the lines "12" and "".
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (exact ? line == verb : line.startsWith(verb)) {
            QStringList rest;
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                rest << lines[j].trimmed();
            return rest;
        }
    }
    // Without an echo the list is empty, so the callers' loops run zero times and report no
    // answer.
    return {};
}

// Tests the start of the finished console text, since a write carries its parameters after the
// verb. applyTelnetResult uses this to decide whether mere output from the unit counts as success.
bool expectsAnswer(const QString &command)
{
    for (const char *verb : kReadVerbs)
        if (command.startsWith(QLatin1String(verb)))
            return true;
    return false;
}

} // namespace

// Looks for an answer in the text received so far. sendEntry calls it to recognise the end of an
// exchange, and applyTelnetResult calls it again for the kind and the number. nullopt means that
// no known verb was found, or that no usable answer line follows its echo.
std::optional<TelnetAnswer> parseTelnetBuffer(const QString &text)
{
    QString verb;
    // The order of the table decides, not the position in the text: if two verbs occur in the
    // buffer, the one listed first is taken.
    for (const char *candidate : kReadVerbs)
        if (text.contains(QLatin1String(candidate))) {
            verb = QLatin1String(candidate);
            break;
        }
    if (verb.isEmpty())
        return std::nullopt;

    // The echo has to be the whole line here. The first line after it that is not blank is taken
    // as the name, unchecked; applyTelnetResult tests its characters before storing it.
    if (verb == QLatin1String("get_device_name")) {
        for (const QString &line : linesAfterEcho(text, verb, true))
            if (!line.isEmpty())
                return TelnetAnswer{TelnetAnswer::Kind::name, line, -1};
        return std::nullopt;
    }
    if (verb == QLatin1String("get_group_id")) {
        // The pattern keeps out signed text such as "-5", which toInt() alone would accept.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        for (const QString &line : linesAfterEcho(text, verb, true))
            if (digits.match(line).hasMatch()) {
                bool ok = false;
                const int id = line.toInt(&ok);
                // A run of digits too large for an int, such as 99999999999, fails the conversion
                // and the search goes on with the next line.
                if (ok)
                    return TelnetAnswer{TelnetAnswer::Kind::groupId, line, id};
            }
        return std::nullopt;
    }
    // A write is answered by "Ok" after its echo (a name holding "Ok" is no answer).
    for (const QString &line : linesAfterEcho(text, verb, false))
        if (line.contains(QLatin1String("Ok")))
            return verb == QLatin1String("set_group_id")
                       ? TelnetAnswer{TelnetAnswer::Kind::groupIdSet, QStringLiteral("Group ID set successfully"), -1}
                       : TelnetAnswer{TelnetAnswer::Kind::nameSet, QStringLiteral("Device name set successfully"), -1};
    return std::nullopt;
}

// Maps a command name to a code and a payload and encodes both with the address and port for the
// answer. Only the fields of `args` that the command needs are looked at. An unknown name or a bad
// argument throws, so the caller gets no frame at all.
QByteArray Device::generateTCPCommand(const QString &command, const TcpCommandArgs &args) const
{
    int code = 0;
    // One zero byte is the default payload. The reading commands send it as it is, and setDhcpOff
    // relies on it: it shares code 0x01 with setDhcpOn and differs only in this byte.
    QByteArray payload(1, '\0');
    if (command == QLatin1String("getGroupId")) {
        code = 0x13;
    } else if (command == QLatin1String("setGroupId")) {
        // Checked before the split into two bytes, where 65536 would lose its top bit and go out
        // as group 0.
        if (args.groupId < 0 || args.groupId > 0xFFFF)
            throw KelzoException(QStringLiteral("Group id %1 is outside 0 to 65535").arg(args.groupId));
        code = 0x05;
        payload.clear();
        // High byte first: group 300 is 0x012C and is sent as 01 2C.
        payload.append(char((args.groupId >> 8) & 0xFF));
        payload.append(char(args.groupId & 0xFF));
    } else if (command == QLatin1String("getName") || command == QLatin1String("getDeviceName")) {
        code = 0x1F;
    } else if (command == QLatin1String("setName") || command == QLatin1String("setDeviceName")) {
        code = 0x1D;
        payload = namePayload(args.name);
    } else if (command == QLatin1String("setDhcpOff")) {
        code = 0x01;
    } else if (command == QLatin1String("setDhcpOn")) {
        code = 0x01;
        payload = QByteArray(1, '\x01');
    } else if (command == QLatin1String("setIp")) {
        code = 0x03;
        // Twelve bytes in the fixed order address, mask, gateway. One malformed field throws
        // before a frame exists, so a partial network setting is not sent.
        payload = octets(args.ip, "Address") + octets(args.subnet, "Subnet mask") + octets(args.gateway, "Gateway");
    } else if (command == QLatin1String("reboot")) {
        code = 0xF0;
        payload = QByteArray(1, '\x02');
    } else if (command == QLatin1String("getDetails")) {
        code = 0x107;
    } else if (command == QLatin1String("getDetails2")) {
        code = 0x0D;
    } else if (command == QLatin1String("getDetails3")) {
        code = 0x0F;
    } else if (command == QLatin1String("getDetails4")) {
        code = 0x11;
    } else {
        throw KelzoException(QStringLiteral("Unknown KV-627 command \"%1\"").arg(command));
    }
    // localIp may not be chosen yet at this point; processTcpQueue writes the sender address into
    // the frame again before sending.
    return encodeIptvCmd(code, payload, iptvNormalizeSenderIp(localIp), replyPort);
}

// Looks up the console template for an operation and fills in the parameters. The sections are
// searched in the order common, rx, tx, and the first one holding the key wins, so a key in
// "common" hides the same key in the others. An unknown operation is logged and gives an empty
// string instead of throwing.
QString Device::generateTelnetCommand(const QString &operation, const QStringList &params) const
{
    const Json &sections = telnetCommands();
    const std::string key = operation.toStdString();
    for (const char *section : {"common", "rx", "tx"}) {
        const Json &table = sections[section];
        if (!table.contains(key))
            continue;
        // A parameter is one word of a console line: no line breaks or control characters.
        for (const QString &param : params)
            if (!param.isEmpty() && !isPrintableAsciiName(param))
                throw KelzoException(QStringLiteral("\"%1\" cannot be sent to a unit: use letters, digits, spaces and ASCII punctuation only").arg(param));
        // The loop above lets empty parameters pass, so the name, which may not be missing, needs
        // this test of its own.
        if (operation == QLatin1String("setDeviceName") && (params.isEmpty() || !isPrintableAsciiName(params.first())))
            throw KelzoException(QStringLiteral("A unit name needs at least one printable ASCII character"));
        return replacePlaceholder(QString::fromStdString(table[key].get<std::string>()), params);
    }
    qInfo().noquote() << QStringLiteral("KV627: Command not found: ") + operation;
    return QString();
}

// Builds one queue entry for a unit in the mode that applies now. Only one of `text` and `frame`
// is filled, and a later change of mode does not convert the entry. What the two generators throw
// passes through to the caller, before anything is queued.
QueueEntry Device::commandFor(const Json &unit, const QString &caller, const QString &telnetOperation, const QStringList &params,
                              const QString &tcpCommand, const TcpCommandArgs &args) const
{
    QueueEntry entry;
    entry.unit = refOf(unit);
    entry.ip = entry.unit.ip;
    entry.caller = caller;
    if (telnetMode()) {
        entry.port = kTelnetPort;
        entry.text = generateTelnetCommand(telnetOperation, params);
    } else {
        entry.port = kTcpPort;
        entry.frame = generateTCPCommand(tcpCommand, args);
    }
    return entry;
}

// Sends what is queued and finishes when the lanes have drained. Entries for one address go out
// one after another, while different addresses run side by side: for A, B, A, the lane of A gets
// two entries and the lane of B one.
QCoro::Task<> Device::processTcpQueue()
{
    // The Device may be destroyed while this coroutine is suspended. After each await the pointer
    // is tested before a member is touched.
    QPointer<Device> self(this);
    const bool anyBinary = std::any_of(tcpQueue.cbegin(), tcpQueue.cend(), [](const QueueEntry &e) { return !e.isTelnet(); });
    if (anyBinary) {
        // Marks this drain as preparing across both awaits. The early returns leave the count
        // alone because the Device that holds it is gone by then.
        ++m_preparing;
        co_await ensureLocalIp();
        if (!self)
            co_return;
        // The listener has to be up before the first binary frame leaves, since the answer comes
        // in on a separate connection. A failed listener is only logged and the commands are still
        // sent.
        const bool listening = co_await ensureTcpReplyServer();
        if (!self)
            co_return;
        --m_preparing;
        if (!listening)
            qInfo().noquote() << QStringLiteral("KV627: processTcpQueue: reverse-TCP listener on %1 failed — IPTV RETs will be missed").arg(replyPort);
    }
    // Taken after the awaits, so entries queued during the preparation go along. The exchange
    // leaves the queue empty, and a second drain cannot send the same entries again.
    QList<QueueEntry> taken = std::exchange(tcpQueue, {});
    // A frame built before the address was chosen would send its answer elsewhere.
    const QString sender = iptvNormalizeSenderIp(localIp);
    for (QueueEntry &entry : taken)
        if (!entry.isTelnet())
            entry.frame = withSenderIp(entry.frame, sender);
    for (const QueueEntry &entry : std::as_const(taken)) {
        // Has to be read before the next line, where operator[] creates the lane. A lane in the
        // map already has its coroutine, which will pick up the appended entry; a second one would
        // break the order for that unit.
        const bool start = !m_lanes.contains(entry.ip);
        m_lanes[entry.ip].entries.append(entry);
        if (start)
            detach(runLane(entry.ip), QStringLiteral("KV627: commands for ") + entry.ip);
    }
    // The signal comes when no work is left at all, so this also waits for lanes that another
    // drain started. In the other branch the empty address stands for no lane, and only the
    // closing steps of finishLane matter.
    if (tcpQueueRunning())
        co_await qCoro(this, &Device::queueDrained);
    else if (anyBinary)
        finishLane(QString()); // lanes that ended while this drain was preparing

}

// Works through one address until its list is empty. A failed entry is counted and not repeated,
// and the next one follows. `ip` is passed by value because the coroutine outlives the call that
// started it.
QCoro::Task<> Device::runLane(QString ip)
{
    QPointer<Device> self(this);
    while (true) {
        // Looked up afresh in each round: other lanes are added and removed during the awaits, so
        // an iterator kept across them could be invalid.
        const auto it = m_lanes.find(ip);
        if (it == m_lanes.end() || it->entries.isEmpty())
            break;
        // The entry is copied out, but the lane stays in the map even when its list is now empty.
        // That way a command arriving during the send or the pause joins this lane.
        const QueueEntry entry = it->entries.takeFirst();
        const bool ok = co_await sendEntry(entry);
        if (!self)
            co_return;
        if (ok)
            countSuccess(entry.unit);
        else
            countFault(entry.unit);
        // The pause follows failures too, and also the last entry, so a lane ends one gap after
        // its final command.
        co_await QCoro::sleepFor(entryGap);
        if (!self)
            co_return;
    }
    finishLane(ip);
}

// Removes a lane and, if nothing else is running, closes the whole run: the pause flag is cleared
// and announced first, then queueDrained wakes the drains waiting in processTcpQueue.
void Device::finishLane(const QString &ip)
{
    m_lanes.remove(ip);
    if (tcpQueueRunning())
        return;
    qInfo().noquote() << QStringLiteral("KV627: All TCP queue tasks processed.");
    if (pauseTimer.value_or(false)) {
        pauseTimer = false;
        announce(DeviceChange::status);
    }
    Q_EMIT queueDrained();
}

// Sends one entry and reports success as a bool. Exceptions derived from std::exception are logged
// and become false, so runLane can count a fault and carry on.
QCoro::Task<bool> Device::sendEntry(QueueEntry entry)
{
    QPointer<Device> self(this);
    try {
        if (entry.isTelnet()) {
            qInfo().noquote() << QStringLiteral("KV627: sending with telnet: %1 %2").arg(entry.text, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
            // Refused before a socket is opened. The throw lands in the catch below, so a bad
            // address counts as a fault of the unit.
            if (entry.ip == kDemoAddress || !isDeviceIpv4(entry.ip))
                throw KelzoException(QStringLiteral("invalid IP ") + entry.ip);
            TelnetExchangeOptions options;
            options.replyTimeout = entry.timeout;
            options.label = entry.caller;
            // Uses the same parser as applyTelnetResult, so an exchange ended by this function
            // holds an answer that can be read there. It captures nothing and does not depend on
            // the Device staying alive.
            options.recognise = [](const QString &received) -> std::optional<QString> {
                if (const std::optional<TelnetAnswer> answer = parseTelnetBuffer(received))
                    return answer->text;
                return std::nullopt;
            };
            const TelnetExchangeResult result = co_await telnetExchangeOn(
                std::unique_ptr<QTcpSocket>(transport().lineSocket(nullptr)), entry.ip, entry.port, telnetLine(entry.text), options);
            if (!self)
                co_return false;
            co_return applyTelnetResult(entry, result);
        }
        qInfo().noquote() << QStringLiteral("KV627: sending with TCP: ") + QString::fromLatin1(entry.frame.toHex(' '));
        // The unit answers a binary command on the reply server.
        const std::unique_ptr<QTcpSocket> socket(transport().lineSocket(nullptr));
        // True here means that the send finished without an exception, not that the unit has
        // answered. The answer arrives on its own through parseDeviceTcpMessage.
        co_await sendTCPReportedOn(*socket, entry.ip, entry.port, entry.frame, entry.timeout,
                                   QStringLiteral("KV627: binary command ") + entry.caller);
        co_return true;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV627: Error processing task for %1: %2").arg(entry.ip, errorText(error));
        co_return false;
    }
}

// Decides whether an exchange succeeded and stores a group id or name that was read. A confirmed
// write stores nothing here.
bool Device::applyTelnetResult(const QueueEntry &entry, const TelnetExchangeResult &result)
{
    if (result.end == TelnetExchangeResult::End::recognised) {
        const std::optional<TelnetAnswer> answer = parseTelnetBuffer(result.received);
        // The unit may have been removed from the settings since the command was queued. Nothing
        // is stored then, but the result is still true because an answer came; the same holds for
        // a name that is ignored.
        Json *unit = unitFor(entry.unit);
        if (answer && unit) {
            if (answer->kind == TelnetAnswer::Kind::groupId) {
                announce(putUnitField(*unit, "groupId", answer->groupId, DeviceChange::routes));
            } else if (answer->kind == TelnetAnswer::Kind::name) {
                if (isPrintableAsciiName(answer->text))
                    announce(putUnitField(*unit, "name", answer->text, DeviceChange::names));
                else
                    qInfo().noquote() << QStringLiteral("KV627: device_name contains bs from telnet response, ignore name");
            }
        }
        return true;
    }
    // Only an answer counts for the commands whose answers are read; the
    // others count when the unit said anything before going quiet or closing.
    const bool spoke = (result.end == TelnetExchangeResult::End::quiet || result.end == TelnetExchangeResult::End::closed)
                       && !result.received.trimmed().isEmpty();
    // A get_group_id that brought back only its echo is a failure, while a command outside the
    // verb table passes with any output that is not blank.
    if (spoke && !expectsAnswer(entry.text))
        return true;
    qInfo().noquote() << QStringLiteral("KV627: Error processing task for %1: no answer to \"%2\" (%3)")
                             .arg(entry.ip, entry.text, telnetEndName(result.end));
    return false;
}

// Returns the record at ports[side][id], for example ports["inputs"]["3"] for transmitter 3,
// creating each missing level and replacing values of the wrong type. Callers can rely on an
// integer faultCounter. The reference points into `ports` and must not be kept after that is
// replaced.
Json &Device::faultEntry(const UnitRef &unit)
{
    const char *side = unit.type == QLatin1String("tx") ? "inputs" : "outputs";
    if (!ports.is_object())
        ports = Json::object();
    Json &map = ports[side];
    if (!map.is_object())
        map = Json::object();
    Json &entry = map[std::to_string(unit.id)];
    if (!entry.is_object())
        entry = Json::object();
    if (!entry.contains("faultCounter") || !entry["faultCounter"].is_number_integer())
        entry["faultCounter"] = 0;
    return entry;
}

// The reading counterpart of faultEntry: it follows the same path but creates nothing, and a
// missing record counts as 0.
int Device::faultCounter(const UnitRef &unit) const
{
    const char *side = unit.type == QLatin1String("tx") ? "inputs" : "outputs";
    const Json map = ports.value(side, Json::object());
    const Json entry = map.is_object() ? map.value(std::to_string(unit.id), Json::object()) : Json::object();
    return entry.is_object() ? entry.value("faultCounter", 0) : 0;
}

// One success marks the unit as connected and wipes its count, so only faults without a success in
// between add up.
void Device::countSuccess(const UnitRef &unit)
{
    if (Json *map = unitFor(unit))
        announce(putUnitField(*map, "connected", true, DeviceChange::status));
    faultEntry(unit)["faultCounter"] = 0;
}

void Device::countFault(const UnitRef &unit)
{
    Json &entry = faultEntry(unit);
    const int faults = entry["faultCounter"].get<int>() + 1;
    entry["faultCounter"] = faults;
    // The limit itself is still tolerated: with a limit of 3, the fourth fault in a row would mark
    // the unit as disconnected.
    if (faults > kUnitFaultLimit) {
        Json *map = unitFor(unit);
        qInfo().noquote() << QStringLiteral("KV627: Marking %1 as disconnected due to repeated faults.")
                                 .arg(map ? jsonText(*map, "name") : unit.ip);
        if (map)
            announce(putUnitField(*map, "connected", false, DeviceChange::status));
    }
    // Runs for each fault of whichever unit, next to the count per unit, so several failing units
    // together can stop the polling.
    handlePollingFault();
}

void Device::handlePollingFault()
{
    // Only the first fault of a series starts the timer. Later ones do not extend the window.
    if (m_pollingFaultCount == 0)
        m_pollingFaultResetTimer.start(pollingFaultWindow);
    ++m_pollingFaultCount;
    if (m_pollingFaultCount < kPollingFaultLimit)
        return;
    // The count starts over and the settings are changed before anyone is told, so a receiver of
    // the signal already sees polling off. resumePolling records that polling was stopped here and
    // not by setPolling; resumePollingIfAsked reads it.
    m_pollingFaultCount = 0;
    Json &scan = settings["scanParams"];
    if (!scan.is_object())
        scan = Json::object();
    scan["polling"] = 0;
    scan["resumePolling"] = 1;
    announce(DeviceChange::status);
    m_pollingFaultResetTimer.stop();
    qInfo().noquote() << QStringLiteral("KV627: Polling disabled due to rapid consecutive failures.");
    Q_EMIT pollingDisabled();
}

// --- reply server ---

bool Device::tcpReplyServerListening() const
{
    return m_replyServer && m_replyServer->isListening();
}

// A server bound to an earlier localIp does not count as ready, because the frames now name the
// new address. The result is read again after the attempt, as initializeTCPServer reports failure
// only in the log.
QCoro::Task<bool> Device::ensureTcpReplyServer()
{
    if (!tcpReplyServerListening() || ipv4Text(m_replyServer->address()) != localIp)
        co_await initializeTCPServer();
    co_return tcpReplyServerListening();
}

QCoro::Task<> Device::initializeTCPServer()
{
    if (tcpReplyServerListening() && ipv4Text(m_replyServer->address()) == localIp) {
        qInfo().noquote() << QStringLiteral("KV627: initializeTCPServer: already listening on %1:%2").arg(localIp).arg(replyPort);
        co_return;
    }
    // Done before the address is checked, so an unusable localIp leaves no server behind, not one
    // on the old address.
    closeTcpReplyServer();
    QHostAddress address;
    if (!address.setAddress(localIp) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        qInfo().noquote() << QStringLiteral("KV627: Failed to initialize TCP server: \"%1\" is no local IPv4 address").arg(localIp);
        co_return;
    }
    qInfo().noquote() << QStringLiteral("KV627: initializeTCPServer on %1:%2").arg(localIp).arg(replyPort);
    m_replyServer = new ReplyServer([this](const QString &peer) { return isKnownUnitAddress(peer); },
                                    [this](QObject *parent) { return transport().lineListener(parent); }, this);
    // The handler catches errors itself, so that one reply that cannot be applied does not throw
    // into the code emitting the signal.
    connect(m_replyServer, &ReplyServer::frameReceived, this, [this](const QByteArray &frame, const QString &peer) {
        try {
            parseDeviceTcpMessage(frame, peer);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("KV627: a reply from %1 could not be applied: %2").arg(peer, errorText(error));
        }
    });
    // A server that could not bind is dropped at once, which leaves m_replyServer null for the
    // next attempt.
    if (!m_replyServer->listen(address, replyPort))
        closeTcpReplyServer();
}

void Device::closeTcpReplyServer()
{
    if (!m_replyServer)
        return;
    // The member is cleared first, so nothing reaches the server while it closes. deleteLater()
    // puts off the deletion until the event loop runs, in case one of the server's own signals is
    // still being handled.
    ReplyServer *server = std::exchange(m_replyServer, nullptr);
    server->close();
    server->deleteLater();
}

// Applies one frame from the reply server. Updates go to the unit address found by the
// interpreter, and a field missing from the reply leaves the stored value alone.
void Device::parseDeviceTcpMessage(const QByteArray &frame, const QString &peerIp)
{
    qInfo().noquote() << QStringLiteral("KV627: reply from %1: %2").arg(peerIp, QString::fromLatin1(frame.toHex(' ')));
    const std::optional<IptvTcpRet> ret = interpretIptvTcpRet(frame, peerIp);
    if (!ret) {
        qInfo().noquote() << QStringLiteral("KV627: parseDeviceTcpMessage: not a valid IPTV_CMD RET frame");
        return;
    }
    switch (ret->code) {
    case code::kSetGroupIdReply:
        // Only logged, with -1 for a missing result. The stored group id changes when a group id
        // reply arrives.
        qInfo().noquote() << QStringLiteral("KV627: group id write on %1: result %2").arg(ret->unitIp).arg(ret->result.value_or(-1));
        break;
    case code::kVideoLockReply:
        if (ret->lockStatus)
            updateDeviceByIp(ret->unitIp, std::nullopt, std::nullopt, ret->lockStatus);
        break;
    case code::kGroupIdReply:
        if (ret->groupId)
            updateDeviceByIp(ret->unitIp, ret->groupId, std::nullopt);
        break;
    case code::kNameReply: {
        const QString name = ret->name.value_or(QString());
        if (isPrintableAsciiName(name))
            updateDeviceByIp(ret->unitIp, std::nullopt, name);
        else
            qInfo().noquote() << QStringLiteral("KV627: device_name contains bs from TCP response, ignore name");
        break;
    }
    default:
        qInfo().noquote() << QStringLiteral("KV627: iptv RET cmd=0x%1").arg(ret->code, 0, 16);
        break;
    }
}

} // namespace kelzo::kv627
