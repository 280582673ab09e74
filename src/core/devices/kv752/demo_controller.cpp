#include "core/devices/kv752/demo_controller.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv752 {

namespace {

const QString kPrompt = QStringLiteral("KV-IP694C>");

// The decoders that make the wall, left to right.
const QStringList kWallDecoders = {QStringLiteral("003"), QStringLiteral("004")};

QString padded(const QString &id)
{
    return id.rightJustified(3, QLatin1Char('0'));
}

} // namespace

DemoController::DemoController()
    : m_encoders{{QStringLiteral("001"), {QStringLiteral("Laptop"), QStringLiteral("192.168.1.11"), {}, {}}},
                 {QStringLiteral("002"), {QStringLiteral("PC"), QStringLiteral("192.168.1.12"), {}, {}}},
                 {QStringLiteral("003"), {QStringLiteral("Camera"), QStringLiteral("192.168.1.13"), {}, {}}}},
      m_decoders{{QStringLiteral("001"),
                  {QStringLiteral("Lobby_Display"), QStringLiteral("192.168.1.31"), QStringLiteral("001"), QStringLiteral("VIDEO")}},
                 {QStringLiteral("002"),
                  {QStringLiteral("Conference"), QStringLiteral("192.168.1.32"), QStringLiteral("001"), QStringLiteral("VIDEO")}},
                 {QStringLiteral("003"),
                  {QStringLiteral("Wall-L"), QStringLiteral("192.168.1.33"), QStringLiteral("002"), QStringLiteral("WALL")}},
                 {QStringLiteral("004"),
                  {QStringLiteral("Wall-R"), QStringLiteral("192.168.1.34"), QStringLiteral("002"), QStringLiteral("WALL")}}},
      m_wallSource(QStringLiteral("002"))
{
}

std::unique_ptr<DemoEndpoint> DemoController::make(const DeviceItem &)
{
    return std::make_unique<DemoController>();
}

std::optional<QByteArray> DemoController::lineOpened(const Line &line)
{
    if (line.port != kTelnetPort)
        return std::nullopt;
    m_partial.clear();
    return (QStringLiteral("\r\nWelcome to the KV-IP694C\r\n") + kPrompt).toLatin1();
}

QByteArray DemoController::lineReceived(const Line &, const QByteArray &bytes)
{
    m_partial += bytes;
    QByteArray out;
    qsizetype end = 0;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString command = QString::fromUtf8(m_partial.left(end)).trimmed();
        m_partial.remove(0, end + 1);
        if (command.isEmpty())
            continue;
        out += (answer(command) + QStringLiteral("\r\n") + kPrompt).toUtf8();
    }
    return out;
}

QString DemoController::answer(const QString &command)
{
    static const QRegularExpression decStatus(QStringLiteral("^KVY GET DEC (\\d+) STATUS$"));
    static const QRegularExpression encStatus(QStringLiteral("^KVY GET ENC (\\d+) STATUS$"));
    static const QRegularExpression route(QStringLiteral("^KVY SET DEC (\\d+) SWITCH (\\d+)(?: .*)?$"));
    static const QRegularExpression name(QStringLiteral("^KVY SET (DEC|ENC) (\\d+) NAME (\\S+)$"));
    static const QRegularExpression wallSource(QStringLiteral("^KVY SET WALL \\d+ PRESET \\d+ WND \\d+ SOURCE (\\d+)$"));
    if (command == kGetStatus)
        return status();
    if (command == kGetWallStatus)
        return wallStatus();
    if (command == kSearch || command == kSearchStatus)
        return search();
    if (const auto match = decStatus.match(command); match.hasMatch())
        return decoderStatus(padded(match.captured(1)));
    if (const auto match = encStatus.match(command); match.hasMatch())
        return encoderStatus(padded(match.captured(1)));
    if (const auto match = route.match(command); match.hasMatch()) {
        const QString decoder = padded(match.captured(1));
        const QString encoder = padded(match.captured(2));
        if (!m_decoders.contains(decoder) || (encoder != QLatin1String("000") && !m_encoders.contains(encoder)))
            return QStringLiteral("ERROR");
        m_decoders[decoder].source = encoder;
        return QStringLiteral("OK");
    }
    if (const auto match = name.match(command); match.hasMatch()) {
        QMap<QString, Unit> &units = match.captured(1) == QLatin1String("DEC") ? m_decoders : m_encoders;
        const QString id = padded(match.captured(2));
        if (!units.contains(id))
            return QStringLiteral("ERROR");
        units[id].name = match.captured(3);
        return QStringLiteral("OK");
    }
    if (const auto match = wallSource.match(command); match.hasMatch()) {
        m_wallSource = padded(match.captured(1));
        for (const QString &decoder : kWallDecoders)
            m_decoders[decoder].source = m_wallSource;
        return QStringLiteral("OK");
    }
    if (command.startsWith(QLatin1String("KVY ")))
        return QStringLiteral("OK");
    return QStringLiteral("Unknown command: ") + command;
}

QString DemoController::status() const
{
    QStringList lines = {QStringLiteral("LAN IP 192.168.1.10"), QStringLiteral("In  EDID  IP  Status Audio")};
    for (auto it = m_encoders.cbegin(); it != m_encoders.cend(); ++it)
        lines << QStringLiteral("%1 1080P %2 ON HDMI").arg(it.key(), it->ip);
    lines << QStringLiteral("Out FromIn IP Status Res Mode");
    for (auto it = m_decoders.cbegin(); it != m_decoders.cend(); ++it)
        lines << QStringLiteral("%1 %2 %3 ON 1080P %4").arg(it.key(), it->source, it->ip, it->mode);
    lines << QStringLiteral("=== end ===");
    return lines.join(QStringLiteral("\r\n"));
}

QString DemoController::wallStatus() const
{
    QStringList lines = {QStringLiteral("VW  Col Row Preset Name"), QStringLiteral("01 1 2 01 Wall-01"), QStringLiteral("OutID")};
    lines << kWallDecoders;
    lines << QStringLiteral("CFG Name") << QStringLiteral("01 Default") << QStringLiteral("Group FromIn Layout")
          << QStringLiteral("G1 %1 H1V2").arg(m_wallSource);
    return lines.join(QStringLiteral("\r\n"));
}

QString DemoController::search() const
{
    QStringList lines = {QStringLiteral("Scan Device Result"), QStringLiteral("Project Control Input"),
                         QStringLiteral("NO. Port IP MAC ID")};
    int n = 0;
    for (auto it = m_encoders.cbegin(); it != m_encoders.cend(); ++it, ++n)
        lines << QStringLiteral("%1 %1 %2 00:11:22:33:44:%3 %4").arg(n + 1).arg(it->ip, it.key().right(2), it.key());
    lines << QStringLiteral("Project Control Output") << QStringLiteral("NO. Port IP MAC ID");
    n = 0;
    for (auto it = m_decoders.cbegin(); it != m_decoders.cend(); ++it, ++n)
        lines << QStringLiteral("%1 %1 %2 00:11:22:33:55:%3 %4").arg(n + 1).arg(it->ip, it.key().right(2), it.key());
    return lines.join(QStringLiteral("\r\n"));
}

QString DemoController::decoderStatus(const QString &id) const
{
    if (!m_decoders.contains(id))
        return QStringLiteral("ERROR");
    const Unit &unit = m_decoders[id];
    return QStringList{QStringLiteral("No. Status Res Audio Mode Rate Name"),
                       QStringLiteral("%1 On 1080P HDMI %2 60 %3").arg(id, unit.mode, unit.name),
                       QStringLiteral(">>IP"),
                       unit.ip,
                       QStringLiteral("Output Type Volume"),
                       QStringLiteral("HDMI 80"),
                       QStringLiteral("SWITCH %1").arg(unit.source)}
        .join(QStringLiteral("\r\n"));
}

QString DemoController::encoderStatus(const QString &id) const
{
    if (!m_encoders.contains(id))
        return QStringLiteral("ERROR");
    const Unit &unit = m_encoders[id];
    return QStringList{QStringLiteral("No. Video Audio Res Rate Source Name"),
                       QStringLiteral("%1 On On 1080P 60 HDMI %2").arg(id, unit.name),
                       QStringLiteral(">>IP"),
                       unit.ip,
                       QStringLiteral("AudioInterface Volume"),
                       QStringLiteral("ANALOG 50")}
        .join(QStringLiteral("\r\n"));
}

} // namespace kelzo::kv752
