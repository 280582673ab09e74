#pragma once

// An IP694 decoder on a loopback address of its own: window commands on UDP
// 13003 and 13000 decoded and logged with their arrival times, an echo per
// command (at a chosen delay, from another address, with a status word, or
// never), and the
// binary reboot and reset frames on UDP 1180.
#include "core/common/json.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>
#include <memory>

namespace kelzo::test {

class FakeIp694Decoder : public QObject
{
public:
    // WithStatus answers at once with "<cmd> ok", as some firmware does.
    enum class Echo { Immediately, Late, FromElsewhere, Never, WithStatus };

    struct Command {
        quint16 port = 0;
        Json body;
        qint64 atMs = 0;
        QString cmd() const;
        int cmdId() const;
        // The window handles a command names, in order.
        QList<qint64> handles() const;
    };
    struct Raw {
        QByteArray bytes;
        qint64 atMs = 0;
    };

    FakeIp694Decoder();
    ~FakeIp694Decoder() override;

    // Binds a free loopback address of the 127.0.0.0/8 range; false when none took.
    bool listen();
    QString address() const { return m_address.toString(); }

    Echo echo = Echo::Immediately;
    int lateEchoMs = 300;
    QList<Command> commands;
    QList<Raw> raws;
    // The log as "cmd id:handle count", one entry per command.
    QStringList summary() const;

private:
    void readPending(QUdpSocket *socket, quint16 port);
    void answer(QUdpSocket *socket, const QHostAddress &to, quint16 toPort, const QString &cmd);

    QHostAddress m_address;
    QElapsedTimer m_clock;
    std::unique_ptr<QUdpSocket> m_spec;
    std::unique_ptr<QUdpSocket> m_bind;
    std::unique_ptr<QUdpSocket> m_raw;
    std::unique_ptr<QUdpSocket> m_elsewhere;
};

} // namespace kelzo::test
