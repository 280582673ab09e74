#pragma once

// The scripted Apple TV (fake_apple_tv.cjs under node) as a child process on
// loopback. It keeps its pairings while it runs, so a second client can
// pair-verify against the first one's credentials.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace kelzo::test {

class FakeAppleTv
{
public:
    struct Options
    {
        QString pin = QStringLiteral("1234");
        // normal, bad-signature, silent, nested, error-reply, text-xid
        QString mode = QStringLiteral("normal");
        // 0: any free port.
        quint16 port = 0;
    };

    FakeAppleTv() = default;
    ~FakeAppleTv();

    // Starts the peer; an empty text when it listens, else why it cannot run
    // (node or its packages missing: scripts/setup.sh installs them).
    QString start(const Options &options);
    quint16 port() const { return m_port; }
    // Stops listening on its port and listens on `port` instead (0: any free
    // one); open sessions and pairings stay. False when it could not.
    bool moveTo(quint16 port);
    // Events printed so far, optionally only those named `event`.
    QList<QJsonObject> events(const QString &event = QString());
    // Waits (running the event loop) until `count` events named `event` arrived.
    bool waitForEvents(const QString &event, int count, int timeout_ms = 10000);

    // Where scripts/setup.sh installs the peer's packages.
    static QString modulesDir();

private:
    void readLines();

    QProcess m_process;
    QByteArray m_partial;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
};

} // namespace kelzo::test
