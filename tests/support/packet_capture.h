#pragma once

// What the tests that put packets on a wire share: running a tool to its end,
// telling whether the test has a network namespace of its own, and a tshark
// capture that is known to be running before the test sends anything.
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelzo::test {

struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
};

// The tool's exit code and output; code -1 when it did not end in time.
ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs = 20000);

// True inside a network namespace that holds nothing but loopback, where a
// test may make links and send broadcasts without reaching a real network.
bool inOwnNetworkNamespace();

class PacketCapture
{
public:
    explicit PacketCapture(QString file) : m_file(std::move(file)) {}
    ~PacketCapture();
    PacketCapture(const PacketCapture &) = delete;
    PacketCapture &operator=(const PacketCapture &) = delete;

    // Starts tshark on the card with the capture filter, writing to the file
    // and printing each packet, and returns once a probe datagram sent to
    // `probeHost` (UDP port 9999) shows in its output. False when tshark cannot
    // capture here; printed() then says why.
    bool start(const QString &card, const QString &filter, const QHostAddress &probeHost, int timeoutMs = 20000);
    // Sends one more probe datagram and waits until it shows: every packet
    // sent before it has been captured by then.
    bool catchUp(const QHostAddress &probeHost, int timeoutMs = 20000);
    // Everything tshark printed so far.
    QString printed();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Ends the capture so the file is complete; false when tshark did not end.
    bool stop();
    const QString &file() const { return m_file; }

private:
    QString m_file;
    QProcess m_process;
    QString m_printed;
    // Probes of catchUp, each of a length of its own.
    int m_catchUps = 0;
};

} // namespace kelzo::test
