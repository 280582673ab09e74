#include "support/packet_capture.h"

#include <QTest>
#include <QRegularExpression>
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
    // A probe of a length no other probe has: once it is printed, so is
    // every packet before it. (The start's probes may still be on their way,
    // so waiting for any probe could stop at one of theirs.)
    const int length = 1301 + (m_catchUps++ % 150);
    const QRegularExpression shown(QStringLiteral("\\bLen=%1\\b").arg(length));
    QUdpSocket probe;
    if (probe.writeDatagram(QByteArray(length, 'p'), probeHost, 9999) < 0)
        return false;
    return QTest::qWaitFor([&] { return printed().contains(shown) || !running(); }, timeoutMs) && running();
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
