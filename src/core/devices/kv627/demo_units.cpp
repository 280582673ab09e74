#include "core/devices/kv627/demo_units.h"

#include "core/common/ipv4_text.h"
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/iptv_cmd_codec.h"

#include <QStringList>
#include <utility>

namespace kelzo::kv627 {

namespace {

const QByteArray kPrompt = QByteArrayLiteral("> ");

QString keyOf(const QString &host, quint16 port)
{
    return host + QLatin1Char(':') + QString::number(port);
}

QByteArray word(int value)
{
    QByteArray bytes;
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
    return bytes;
}

QByteArray nameField(const QString &name)
{
    QByteArray bytes = name.left(32).toLatin1();
    bytes.append(32 - bytes.size(), '\0');
    return bytes;
}

QString dottedQuad(const QByteArray &bytes)
{
    QStringList parts;
    for (qsizetype i = 0; i < 4 && i < bytes.size(); ++i)
        parts << QString::number(quint8(bytes.at(i)));
    return parts.join(QLatin1Char('.'));
}

// The port a command frame names for its answer (bytes 12 and 13 of the header).
quint16 senderPortOf(const QByteArray &frame)
{
    return frame.size() >= kHeaderSize ? quint16((quint8(frame.at(12)) << 8) | quint8(frame.at(13))) : 0;
}

} // namespace

DemoUnits::DemoUnits()
{
    const struct
    {
        const char *ip;
        const char *name;
        bool encoder;
        int groupId;
    } seeds[] = {
        {"192.168.1.21", "Media Player", true, 1}, {"192.168.1.22", "Camera", true, 2},
        {"192.168.1.31", "Lobby TV", false, 1},    {"192.168.1.32", "Bar TV", false, 1},
        {"192.168.1.33", "Patio TV", false, 2},
    };
    for (const auto &seed : seeds) {
        Unit unit;
        unit.ip = QLatin1String(seed.ip);
        unit.name = QLatin1String(seed.name);
        unit.encoder = seed.encoder;
        unit.groupId = seed.groupId;
        m_units.insert(unit.ip, unit);
    }
}

std::unique_ptr<DemoEndpoint> DemoUnits::make(const DeviceItem &)
{
    return std::make_unique<DemoUnits>();
}

DemoUnits::Unit *DemoUnits::unitAt(const QString &ip)
{
    const auto it = m_units.find(ip);
    return it == m_units.end() ? nullptr : &it.value();
}

std::optional<QByteArray> DemoUnits::lineOpened(const Line &line)
{
    if ((line.port != kTcpPort && line.port != kTelnetPort) || !unitAt(line.host))
        return std::nullopt;
    m_partial.remove(keyOf(line.host, line.port));
    return QByteArray();
}

QByteArray DemoUnits::lineReceived(const Line &line, const QByteArray &bytes)
{
    QByteArray &buffer = m_partial[keyOf(line.host, line.port)];
    buffer += bytes;
    if (line.port == kTcpPort) {
        // The unit answers a binary command elsewhere: nothing on this connection.
        while (const std::optional<QByteArray> frame = takeIptvFrame(buffer))
            binaryCommand(line.host, *frame);
        return QByteArray();
    }
    QByteArray out;
    qsizetype end = 0;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QString command = QString::fromLatin1(buffer.left(end)).trimmed();
        buffer.remove(0, end + 1);
        if (command.isEmpty())
            continue;
        const QString answer = consoleAnswer(line.host, command);
        out += command.toLatin1() + "\r\n";
        if (!answer.isEmpty())
            out += answer.toLatin1() + "\r\n";
        out += kPrompt;
    }
    return out;
}

QString DemoUnits::consoleAnswer(const QString &ip, const QString &line)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    Unit *found = unitAt(ip);
    if (!found)
        return QString();
    Unit &unit = *found;
    if (verb == QLatin1String("get_device_name"))
        return unit.name;
    if (verb == QLatin1String("get_group_id"))
        return QString::number(unit.groupId);
    if (verb == QLatin1String("set_group_id")) {
        bool ok = false;
        const int groupId = rest.trimmed().toInt(&ok);
        if (!ok || groupId < 0 || groupId > 0xFFFF)
            return QStringLiteral("Error");
        unit.groupId = groupId;
        return QStringLiteral("Ok");
    }
    if (verb == QLatin1String("set_device_name")) {
        if (!isPrintableAsciiName(rest) || rest.trimmed().isEmpty())
            return QStringLiteral("Error");
        unit.name = rest.trimmed().left(32);
        return QStringLiteral("Ok");
    }
    if (verb == QLatin1String("set_static_ip")) {
        // "set_static_ip ip A netmask M gateway G"
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2 && words[0] == QLatin1String("ip") && isIpv4(words[1]))
            unit.nextIp = words[1];
        return QStringLiteral("OK");
    }
    if (verb == QLatin1String("set_dhcp"))
        return QStringLiteral("OK");
    if (verb == QLatin1String("reboot"))
        reboot(ip);
    return QString();
}

void DemoUnits::binaryCommand(const QString &ip, const QByteArray &frame)
{
    const std::optional<IptvDecoded> command = decodeIptvCmd(frame, false);
    Unit *found = unitAt(ip);
    if (!command || !found)
        return;
    Unit &unit = *found;
    const QByteArray &payload = command->payload;
    int answerCode = 0;
    QByteArray answer;
    switch (command->code) {
    case 0x13: // group id
        answerCode = code::kGroupIdReply;
        answer = QByteArray(1, '\0') + word(unit.groupId);
        break;
    case 0x05: // set group id
        if (payload.size() < 2)
            return;
        unit.groupId = (quint8(payload.at(0)) << 8) | quint8(payload.at(1));
        answerCode = code::kSetGroupIdReply;
        answer = QByteArray(1, '\0');
        break;
    case 0x1F: // name
        answerCode = code::kNameReply;
        answer = QByteArray(1, '\0') + nameField(unit.name);
        break;
    case 0x1D: // set name
        if (const QString name = trimName(payload.left(32)); isPrintableAsciiName(name) && !name.isEmpty())
            unit.name = name;
        return;
    case 0x03: // set address, mask and gateway
        if (payload.size() >= 4)
            unit.nextIp = dottedQuad(payload.left(4));
        return;
    case 0xF0:
        reboot(ip);
        return;
    default:
        return;
    }
    const QByteArray reply = encodeIptvCmd(answerCode, answer, unit.ip, kTcpPort);
    connectToSession(unit.ip, command->senderIp, senderPortOf(frame), reply);
}

void DemoUnits::reboot(const QString &ip)
{
    auto it = m_units.find(ip);
    if (it == m_units.end() || it->nextIp.isEmpty() || it->nextIp == ip)
        return;
    Unit unit = *it;
    m_units.erase(it);
    unit.ip = std::exchange(unit.nextIp, QString());
    m_units.insert(unit.ip, unit);
}

QByteArray DemoUnits::discoveryRecord(const Unit &unit) const
{
    QByteArray record = nameField(unit.name);
    for (const QString &part : unit.ip.split(QLatin1Char('.')))
        record.append(char(part.toInt() & 0xFF));
    record += word(kTcpPort) + word(unit.groupId);
    record.append(char(unit.encoder ? 1 : 0));
    record.append(3, '\0'); // state, stream type, streaming mode
    return record;
}

QList<DemoEndpoint::Datagram> DemoUnits::datagramSent(const Datagram &datagram)
{
    const std::optional<IptvDecoded> request = decodeIptvCmd(datagram.data, false);
    if (datagram.port != kUdpPort || !request || request->code != code::kDiscovery)
        return {};
    QList<Datagram> answers;
    for (const Unit &unit : std::as_const(m_units))
        answers.append({unit.ip, kUdpPort, encodeIptvCmd(code::kDiscoveryReply, discoveryRecord(unit), unit.ip, kUdpPort)});
    return answers;
}

} // namespace kelzo::kv627
