// A command line given by name is reached at the first of the name's
// addresses that takes the connection, within the one connect limit: a
// control session, a one-shot TCP send, a one-shot telnet send and a
// connection used in turns, each with a name whose first address is silent
// and its second answers. Beside them the address typed as it is, and a name
// none of whose addresses answers, told in the words of what happened there.
#include "core/common/line_session.h"
#include "core/common/tcp_sender.h"
#include "core/common/tcp_turns.h"
#include "core/common/telnet_sender.h"
#include "peers/peer_shapes.h"
#include "support/wait_task.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::test::PeerShape;
using kelzo::test::waitTask;

namespace {

constexpr int kConnect_ms = 600;

// A command line that greets each connection with its prompt.
class PromptPeer : public QObject
{
public:
    PromptPeer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->write("ready\r\n> ");
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress(QStringLiteral("127.0.0.3")), 0); }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

// Greeted by the prompt; a reply is what comes before the next one.
class PromptFramer : public ReplyFramer
{
public:
    std::optional<Cut> cutReply(const QString &buffer) const override
    {
        const qsizetype at = buffer.indexOf(QStringLiteral("> "));
        if (at < 0)
            return std::nullopt;
        return Cut{at, at + 2, 0};
    }
    Greeting readGreeting(const QString &buffer) const override
    {
        const qsizetype at = buffer.indexOf(QStringLiteral("> "));
        return at < 0 ? Greeting{} : Greeting{true, true, at + 2};
    }
};

enum class Reach { literal, secondAnswers, noneAnswers };
enum class Sender { tcp, telnet, turns };

// Where a row dials: the peer's own address, or a name of the row's own
// whose first address (127.0.0.2, which the test resolver's sorting keeps
// first) is silent, and whose second is the peer's or silent too.
struct Target {
    QString host;
    QString problem;
    std::vector<std::unique_ptr<PeerShape>> silent;
};
Target targetOf(Reach reach, quint16 port, const char *prefix)
{
    Target out;
    if (reach == Reach::literal) {
        out.host = QStringLiteral("127.0.0.3");
        return out;
    }
    QList<QHostAddress> addresses;
    for (const char *at : {"127.0.0.2", "127.0.0.4"}) {
        if (reach == Reach::secondAnswers && addresses.size() == 1)
            break;
        out.silent.push_back(std::make_unique<PeerShape>(PeerShape::silent, QHostAddress(QString::fromLatin1(at)), port));
        if (!out.silent.back()->problem().isEmpty()) {
            out.problem = out.silent.back()->problem();
            return out;
        }
        addresses.append(QHostAddress(QString::fromLatin1(at)));
    }
    if (reach == Reach::secondAnswers)
        addresses.append(QHostAddress(QStringLiteral("127.0.0.3")));
    out.host = QString::fromLatin1(prefix)
               + QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression("[^a-z]")) + QStringLiteral(".test");
    out.problem = test::giveNameAddresses(out.host, addresses);
    return out;
}

// The words of a name none of whose addresses took the connection.
QString noneAnswered(quint16 port)
{
    return QStringLiteral("nothing answered at 127.0.0.2:%1 or 127.0.0.4:%1").arg(port);
}

void addReachRows()
{
    QTest::addColumn<int>("reach");
    QTest::newRow("the address itself") << int(Reach::literal);
    QTest::newRow("a name whose first address is silent") << int(Reach::secondAnswers);
    QTest::newRow("a name none of whose addresses answers") << int(Reach::noneAnswers);
}

} // namespace

class TestLineNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineSession_data() { addReachRows(); }
    void lineSession()
    {
        QFETCH(int, reach);
        PromptPeer peer;
        QVERIFY(peer.listen());
        const Target target = targetOf(Reach(reach), peer.port(), "console-");
        if (!target.problem.isEmpty())
            QSKIP(qPrintable(target.problem));

        LineSession session(std::make_unique<PromptFramer>(), QStringLiteral("test: "));
        LineSession::Timing timing;
        timing.connect_ms = kConnect_ms;
        // One attempt per row: the next would come long after the row's end.
        timing.reconnect_ms = 600000;
        session.setTiming(timing);
        session.setTarget(target.host, peer.port());
        QSignalSpy greeted(&session, &LineSession::greeted);
        QSignalSpy dropped(&session, &LineSession::dropped);
        session.connectNow();
        QTRY_VERIFY(!greeted.isEmpty() || !dropped.isEmpty());
        if (Reach(reach) != Reach::noneAnswers) {
            // Only the peer greets; a name's trial connections were closed again.
            QVERIFY2(dropped.isEmpty(), qPrintable(dropped.value(0).value(0).toString()));
            QVERIFY(session.isConnected());
            return;
        }
        QVERIFY(greeted.isEmpty());
        const QString why = dropped.at(0).at(0).toString();
        QVERIFY2(why.contains(noneAnswered(peer.port())), qPrintable(why));
        QCOMPARE(session.lastFailure(), PeerFailure::noAnswer);
    }

    // The one-shot TCP and telnet senders and the connection used in turns.
    void oneShots_data()
    {
        QTest::addColumn<int>("sender");
        QTest::addColumn<int>("reach");
        const std::pair<Sender, const char *> senders[]
            = {{Sender::tcp, "tcp send"}, {Sender::telnet, "telnet send"}, {Sender::turns, "turns"}};
        const std::pair<Reach, const char *> reaches[]
            = {{Reach::literal, "the address itself"},
               {Reach::secondAnswers, "a name whose first address is silent"},
               {Reach::noneAnswers, "a name none of whose addresses answers"}};
        for (const auto &[sender, senderName] : senders)
            for (const auto &[reach, reachName] : reaches)
                QTest::addRow("%s: %s", senderName, reachName) << int(sender) << int(reach);
    }
    void oneShots()
    {
        QFETCH(int, sender);
        QFETCH(int, reach);
        PromptPeer peer;
        QVERIFY(peer.listen());
        const Target target = targetOf(Reach(reach), peer.port(), "unit-");
        if (!target.problem.isEmpty())
            QSKIP(qPrintable(target.problem));
        const bool answers = Reach(reach) != Reach::noneAnswers;

        switch (Sender(sender)) {
        case Sender::tcp: {
            // The prompt is the reply.
            QTcpSocket socket;
            const TcpReply reply = waitTask(sendTCPOn(socket, target.host, peer.port(), QByteArray("x\r\n")));
            QCOMPARE(int(reply.status), int(answers ? TcpReply::Reply : TcpReply::Failed));
            break;
        }
        case Sender::telnet: {
            TelnetSendOptions telnet;
            telnet.connectTimeout = std::chrono::milliseconds(kConnect_ms);
            QCOMPARE(waitTask(sendTelnetOneshot(target.host, peer.port(), QByteArray("x\r\n"), telnet)), answers);
            break;
        }
        case Sender::turns: {
            TcpTurns turns;
            const std::optional<QString> refused
                = waitTask(turns.connectTo(target.host, peer.port(), std::chrono::milliseconds(kConnect_ms)));
            if (answers) {
                QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
                QVERIFY(turns.isConnected());
            } else {
                QVERIFY(refused);
                QVERIFY2(refused->contains(noneAnswered(peer.port())), qPrintable(*refused));
            }
            break;
        }
        }
        if (!answers)
            QCOMPARE(peer.connections(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLineNames)
#include "tst_line_names_netns_peer.moc"
