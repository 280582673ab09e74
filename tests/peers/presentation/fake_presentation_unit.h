#pragma once

// The command line of a presentation system unit (its TCP port) on loopback:
// answers the login line, the button and volume queries and the sharing
// commands, keeps a line log per connection, and can be scripted per command
// to answer in timed segments (a line cut in two), stay silent, or close the
// connection in the middle of a batch.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo::test {

class FakePresentationUnit : public QObject
{
    Q_OBJECT
public:
    struct Segment
    {
        int delay_ms = 0; // after the previous segment (the first: after the command)
        QByteArray bytes;
    };
    enum class Answer { Segments, Silent, Close };
    struct Script
    {
        Answer answer = Answer::Segments;
        QList<Segment> segments;
    };

    explicit FakePresentationUnit(QObject *parent = nullptr);
    ~FakePresentationUnit() override;

    bool listen();
    // On a port of loopback chosen by the test (the unit's own 5656, where a namespace allows it).
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    // The login code the unit takes ("login <code>"); another gets "ERROR" and a close.
    QString loginCode = QStringLiteral("5566");
    // The "#button" lines "button listsharing" answers with.
    QStringList sharingLines;
    QString volumeLine = QStringLiteral("volume unmute 40");

    // Replaces the answer to the command (the line without its "\n").
    void script(const QString &command, Script script) { m_scripts.insert(command, std::move(script)); }
    // Every command the unit got, per connection in order of connecting.
    const QList<QStringList> &lineLog() const { return m_log; }
    int connections() const { return int(m_log.size()); }

Q_SIGNALS:
    void lineReceived(int connection, const QString &line);

private:
    struct Peer
    {
        int number = 0;
        QByteArray buffer;
        bool busy = false; // a timed answer is being sent; later lines wait
        QList<QString> waiting;
    };
    void onLine(QTcpSocket *socket, const QString &line);
    void pump(QTcpSocket *socket);
    void sendSegments(QTcpSocket *socket, QList<Segment> segments);
    Script answerFor(const QString &command) const;

    QTcpServer m_server;
    QHash<QTcpSocket *, Peer> m_peers;
    QHash<QString, Script> m_scripts;
    QList<QStringList> m_log;
};

} // namespace kelzo::test
