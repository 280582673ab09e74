#include "support/packet_capture.h"

#include <QTest>
#include <QUdpSocket>

namespace kelzo::test {

ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

bool inOwnNetworkNamespace()
{
    const ToolRun links = runTool(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show")});
    return links.code == 0 && links.out.trimmed().split(QLatin1Char('\n')).size() == 1;
}

PacketCapture::~PacketCapture()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PacketCapture::start(const QString &card, const QString &filter, const QHostAddress &probeHost, int timeoutMs)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("tshark"), {QStringLiteral("-i"), card, QStringLiteral("-f"), filter, QStringLiteral("-w"),
                                               m_file, QStringLiteral("-P"), QStringLiteral("-l")});
    // tshark prints a line per packet (-P -l): once a probe shows, it captures.
    QUdpSocket probe;
    const bool shown = QTest::qWaitFor(
        [&] {
            probe.writeDatagram("probe", probeHost, 9999);
            return printed().contains(QStringLiteral("9999")) || !running();
        },
        timeoutMs);
    return shown && running();
}

bool PacketCapture::catchUp(const QHostAddress &probeHost, int timeoutMs)
{
    // Counted as the port between spaces, which no time stamp holds.
    const qsizetype before = printed().count(QStringLiteral(" 9999 "));
    QUdpSocket probe;
    if (probe.writeDatagram("probe", probeHost, 9999) < 0)
        return false;
    return QTest::qWaitFor([&] { return printed().count(QStringLiteral(" 9999 ")) > before || !running(); }, timeoutMs)
           && running();
}

QString PacketCapture::printed()
{
    m_printed += QString::fromUtf8(m_process.readAll());
    return m_printed;
}

bool PacketCapture::stop()
{
    m_process.terminate();
    const bool ended = m_process.waitForFinished(10000);
    printed();
    return ended;
}

} // namespace kelzo::test
