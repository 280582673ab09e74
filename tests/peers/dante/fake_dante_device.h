#pragma once

// A Dante device on loopback that answers ARC on UDP 4440 in one framing:
// the RX channel count, RX status pages from a table of subscriptions that
// make and clear commands change, and an acknowledgement of each command.
// It can stay silent, answer late, answer from another port or with another
// sequence number, and it logs every frame it receives; a test can act as a
// route command arrives.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <chrono>
#include <functional>

namespace kelzo::test {

class FakeDanteDevice : public QObject
{
public:
    enum class Framing { wrap2830, legacy27ff };
    enum class Answer { normally, silent, late, fromOtherPort, wrongSequence };

    struct Route
    {
        QString txChannel;
        QString txDevice;
        bool operator==(const Route &) const = default;
    };

    // Binds port 4440 on an address of its own in 127.0.0.0/8, so tests
    // running side by side never share a device.
    explicit FakeDanteDevice(Framing framing = Framing::wrap2830, int channelCount = 16);

    bool isBound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    QHostAddress address() const { return m_socket.localAddress(); }
    QString ip() const { return address().toString(); }

    void setAnswer(Answer answer, std::chrono::milliseconds lateBy = std::chrono::milliseconds(0));
    void setChannelCount(int count) { m_channelCount = count; }

    // RX channel number → the TX channel and device it takes its audio from.
    QMap<int, Route> subscriptions;
    // Every datagram received, in order, whether answered or not.
    QList<QByteArray> frames;
    // The received frames with this command code.
    QList<QByteArray> framesOf(quint16 command) const;
    // The page numbers of the RX status queries received.
    QList<int> statusPagesAsked() const;
    // Called with the RX channel of each make or clear command as it arrives,
    // before it is applied or answered.
    std::function<void(int channel)> onRouteCommand;

private:
    void onReadyRead();
    QByteArray answerTo(const QByteArray &frame);
    QByteArray reply(const QByteArray &request, const QByteArray &body) const;

    Framing m_framing;
    int m_channelCount;
    Answer m_answer = Answer::normally;
    std::chrono::milliseconds m_lateBy{0};
    QUdpSocket m_socket;
    QUdpSocket m_otherSocket;
};

} // namespace kelzo::test
