#pragma once

// A scripted peer run by python3 as a child process: it gets one JSON
// argument and prints one JSON event per line on its standard output.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace kelzo::test {

class ScriptPeer
{
public:
    ScriptPeer() = default;
    ~ScriptPeer();

    // Starts tests/peers/<script> and waits for its "listening" event; an
    // empty text when it runs, else why it cannot.
    QString start(const QString &script, const QJsonObject &config);
    QList<QJsonObject> events(const QString &event = QString());
    // Runs the event loop until `count` events named `event` arrived.
    bool waitForEvents(const QString &event, int count, int timeout_ms = 10000);
    QJsonObject listening() { return events(QStringLiteral("listening")).value(0); }

private:
    void readLines();

    QProcess m_process;
    QByteArray m_partial;
    QList<QJsonObject> m_events;
};

} // namespace kelzo::test
