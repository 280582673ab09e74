// However a device fails an exchange (nothing answers, it refuses, it resets,
// it takes the connection and keeps quiet, it answers a byte a second, its
// name is never looked up), a status-matrix login, a KV-652 web login and a
// Roku key press end by their deadline and say what happened. Beside every
// deadline its healthy neighbour: a reply that comes at a steady 10 KB/s for
// longer than the request's limits add up to is read whole, and a name whose
// first address is silent is reached at its second, through the HTTP client,
// a layout HTTP command and a family login.
#include "core/app/app_context.h"
#include "core/devices/fabric/device.h"
#include "core/devices/framework/common_logins.h"
#include "core/devices/framework/device_transport.h"
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/web_session.h"
#include "core/devices/kv759/device.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/layout_command.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "core/services/http/http_service.h"
#include "peers/fabric/fabric_records.h"
#include "peers/http_peer.h"
#include "peers/kv759/kv759_records.h"
#include "peers/peer_shapes.h"
#include "support/sandbox.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <vector>

using namespace kelzo;
using kelzo::test::PeerShape;
using kelzo::test::waitTask;
using namespace kelzo::layout;

namespace {

// Short deadlines: each request ends well within a test's patience.
constexpr int kTotal_ms = 1500;

// Of each row's name, the letters only: a host name of its own per row.
QString rowName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression("[^a-z]"))
           + QStringLiteral(".test");
}

// A device whose name has a silent address first and then the device's own.
// The silent one is 127.0.0.2 of the test's own namespace, which the
// resolver's sorting keeps ahead of any address but 127.0.0.1 and 127.0.0.3.
struct SilentFirst {
    std::unique_ptr<test::PeerShape> silent;
    QString name;
    QString problem;
};
SilentFirst silentFirst(const QString &name, const QString &host, quint16 port)
{
    SilentFirst out;
    out.name = name;
    out.silent = std::make_unique<test::PeerShape>(test::PeerShape::silent, QHostAddress(QStringLiteral("127.0.0.2")), port);
    out.problem = out.silent->problem();
    if (out.problem.isEmpty())
        out.problem = test::giveNameAddresses(name, {QHostAddress(out.silent->host()), QHostAddress(host)});
    return out;
}

} // namespace

class TestPeerDeadlines : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void shapes_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("switchLogin");
        QTest::addColumn<QString>("roku");
        QTest::newRow("nothing answers the connect")
            << int(PeerShape::silent) << "Nothing answers at" << "Nothing answers at"
            << "Cannot reach Roku at this IP: nothing answers there.";
        QTest::newRow("refused") << int(PeerShape::refusing) << "refused the connection" << "refused the connection"
                                 << "Cannot reach Roku at this IP: it refused the connection.";
        QTest::newRow("reset as the request arrives") << int(PeerShape::resetting) << "dropped the connection"
                                              << "dropped the connection" << "Roku dropped the connection";
        QTest::newRow("taken, then nothing") << int(PeerShape::acceptingSilent) << "took the connection, then sent nothing"
                                             << "took the connection, then sent nothing"
                                             << "Roku took the connection but did not answer.";
        QTest::newRow("a byte a second") << int(PeerShape::trickling) << "its reply began but was not complete"
                                         << "its reply began but was not complete" << "Roku answered too slowly";
        // The switch takes only an address, and says so before any request.
        QTest::newRow("a name never looked up") << int(PeerShape::unresolvedName) << "could not be found on this network"
                                                << "is not a valid IPv4 address"
                                                << "Cannot reach Roku: its name could not be found";
    }
    void shapes()
    {
        QFETCH(int, shape);
        QFETCH(QString, login);
        QFETCH(QString, switchLogin);
        QFETCH(QString, roku);

        PeerShape matrix{PeerShape::Kind(shape)};
        PeerShape webSwitch{PeerShape::Kind(shape)};
        PeerShape player{PeerShape::Kind(shape), roku::RokuEcpClient::kPort};
        for (const PeerShape *peer : {&matrix, &webSwitch, &player})
            if (!peer->problem().isEmpty())
                QSKIP(qPrintable(peer->problem()));

        // All three at once: the row lasts one deadline, not three.
        DeviceTransport transport(m_sandbox->context().http());
        DeviceItem record;
        record.kvId = QStringLiteral("KV-641");
        record.ipaddr = matrix.address();
        record.username = QStringLiteral("admin");
        record.password = QStringLiteral("admin");
        LoginSxOptions options;
        options.total_ms = kTotal_ms;
        QCoro::Task<LoginVerdict> matrixLogin = loginSx(transport, record, QStringLiteral("0"), options);

        kv652::Device link(m_sandbox->context());
        QString why;
        const kv652::SwitchAccess access{webSwitch.address(), QStringLiteral("admin"), QStringLiteral("admin"), kTotal_ms};
        QCoro::Task<ConnResult> switchTask = kv652::webLogin(link, access, &why);

        roku::RokuRemoteController controller(
            std::make_shared<roku::RokuEcpClient>(player.host(), roku::RokuEcpClient::Timing{kTotal_ms, kTotal_ms}));
        QCoro::Task<> press = controller.send(RemoteKey::home);

        const LoginVerdict verdict = waitTask(std::move(matrixLogin));
        QCOMPARE(verdict.result, ConnResult::failed);
        const QString said = loginProblemMessage(verdict, record.ipaddr.get());
        QVERIFY2(said.contains(login), qPrintable(said));

        QCOMPARE(waitTask(std::move(switchTask)), ConnResult::failed);
        QVERIFY2(why.contains(switchLogin), qPrintable(why));

        QString pressed;
        try {
            waitTask(std::move(press));
        } catch (const test::WaitTimeout &) {
            throw;
        } catch (const std::exception &e) {
            pressed = friendlyRemoteError(e, QStringLiteral("Roku"));
        }
        QVERIFY2(pressed.startsWith(roku), qPrintable(pressed));
        QCOMPARE(controller.connectionState(), RemoteConnectionState::failed);
    }
    // A name with several addresses is reached at the first that takes a
    // connection; when none does, the words say what the addresses did,
    // never that the name was looked up in vain.
    void httpReachesANameAtTheAddressThatAnswers_data()
    {
        QTest::addColumn<QList<int>>("others");
        QTest::addColumn<bool>("withPeer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("peerFailure");
        QTest::addColumn<QString>("words");
        const int silent = test::PeerShape::silent;
        const int refusing = test::PeerShape::refusing;
        QTest::newRow("its first address is silent") << QList<int>{silent} << true << -1 << 0 << QString();
        QTest::newRow("its first address refuses") << QList<int>{refusing} << true << -1 << 0 << QString();
        QTest::newRow("its only address is silent")
            << QList<int>{silent} << false << int(HttpErrorKind::connectionTimeout) << int(PeerFailure::noAnswer)
            << "Connection timed out after 600 ms at 127.";
        QTest::newRow("both its addresses are silent")
            << QList<int>{silent, silent} << false << int(HttpErrorKind::connectionTimeout)
            << int(PeerFailure::noAnswer) << "Nothing answered at 127.";
        QTest::newRow("one silent, one refusing")
            << QList<int>{silent, refusing} << false << int(HttpErrorKind::connectionError)
            << int(PeerFailure::refused) << "refused the connection";
    }
    void httpReachesANameAtTheAddressThatAnswers()
    {
        QFETCH(QList<int>, others);
        QFETCH(bool, withPeer);
        QFETCH(int, kind);
        QFETCH(int, peerFailure);
        QFETCH(QString, words);
        // Addresses of the test's own namespace, in the order the resolver's
        // sorting keeps: the first others, then the device.
        test::HttpPeer peer;
        QVERIFY(peer.listen(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        peer.setDefaultReply(test::HttpPeerReply::text(200, "ok"));
        std::vector<std::unique_ptr<test::PeerShape>> shapes;
        QList<QHostAddress> addresses;
        for (const int shape : std::as_const(others)) {
            const QHostAddress at(QStringLiteral("127.0.0.%1").arg(shapes.empty() ? 2 : 3 + int(shapes.size())));
            shapes.push_back(std::make_unique<test::PeerShape>(test::PeerShape::Kind(shape), at, peer.port()));
            QVERIFY2(shapes.back()->problem().isEmpty(), qPrintable(shapes.back()->problem()));
            addresses.append(QHostAddress(shapes.back()->host()));
        }
        if (withPeer)
            addresses.append(QHostAddress(QStringLiteral("127.0.0.3")));
        // A name of its own per row: none of them was reached before.
        const QString name = rowName("tv-lounge-");
        const QString named = test::giveNameAddresses(name, addresses);
        if (!named.isEmpty())
            QSKIP(qPrintable(named));
        HttpService &http = m_sandbox->context().http();
        HttpOptions options;
        options.connectTimeout_ms = 600;
        const QString url = QStringLiteral("http://%1:%2/status").arg(name).arg(peer.port());
        if (kind < 0) {
            QCOMPARE(waitTask(http.get(url, options)).body, QByteArray("ok"));
            QCOMPARE(peer.requests().size(), 1);
            // The next request goes straight to the address that answered.
            QCOMPARE(waitTask(http.get(url, options)).body, QByteArray("ok"));
            QCOMPARE(peer.requests().size(), 2);
            return;
        }
        std::optional<HttpError> error;
        try {
            waitTask(http.get(url, options));
        } catch (const HttpError &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(int(error->peerFailure()), peerFailure);
        QVERIFY2(error->message().contains(words), qPrintable(error->message()));
        QVERIFY2(!error->message().contains(QStringLiteral("Looking up")), qPrintable(error->message()));
        QCOMPARE(peer.requests().size(), 0);
    }

    // A layout HTTP command and a KV-759 login: a reply that comes steadily
    // for longer than the request's limits add up to is read whole; one that
    // trickles, stops after its first byte or never begins ends in the words
    // of what the device did; a name whose first address is silent is
    // reached at its second by the command (a KV-759 takes addresses only,
    // and says so).
    void layoutCommandAndFamilyLogin_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("command"); // how the command's outcome begins
        QTest::addColumn<QString>("login");   // what the login's failure says
        QTest::newRow("steady 10 KB/s past the sum of its limits")
            << int(PeerShape::steady) << "ok: HTTP GET response (200): abcdefgh" << "It answered the login with status 200";
        QTest::newRow("a byte a second") << int(PeerShape::trickling) << "HTTP command failed: Receiving"
                                         << "its reply began but was not complete";
        QTest::newRow("stops after one byte") << int(PeerShape::stallingAfterByte)
                                              << "HTTP command failed: Receiving timed out"
                                              << "its reply began but was not complete";
        QTest::newRow("takes the connection, then nothing") << int(PeerShape::acceptingSilent)
                                                            << "HTTP command failed: Receiving timed out"
                                                            << "took the connection, then sent nothing";
        QTest::newRow("a name whose first address is silent")
            << -1 << "ok: HTTP GET response (200): abcdefgh" << "is not a valid IPv4 address";
    }
    void layoutCommandAndFamilyLogin()
    {
        QFETCH(int, shape);
        QFETCH(QString, command);
        QFETCH(QString, login);
        PeerShape device{shape < 0 ? PeerShape::steady : PeerShape::Kind(shape), QHostAddress(QStringLiteral("127.0.0.3"))};
        QVERIFY2(device.problem().isEmpty(), qPrintable(device.problem()));
        QString host = device.host();
        SilentFirst named;
        if (shape < 0) {
            named = silentFirst(rowName("matrix-"), device.host(), device.port());
            if (!named.problem.isEmpty())
                QSKIP(qPrintable(named.problem));
            host = named.name;
        } else {
            // Limits that add up to 7.4 s for the command (the connect's 5 s
            // and 1.2 s to send and to receive), and the 5 s the login once
            // had in all: the reply takes 8 s.
            device.setSteadyLength(80 * 1024);
        }
        const QString address = host + QLatin1Char(':') + QString::number(device.port());

        CustomCommandOptions commandOptions;
        commandOptions.connectionStrategy = ConnectionStrategy::httpManaged;
        commandOptions.responseType = QStringLiteral("text");
        commandOptions.requestTimeout = 1200;
        const LayoutCommand sent = LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("c"), Protocol::http,
                                                         QStringLiteral("status"), PayloadFormat::string, host,
                                                         std::optional<qint64>(device.port()), commandOptions);
        QCoro::Task<QString> commandTask = m_sandbox->context().commandExecutor().queue(sent);

        kv759::Device matrix(m_sandbox->context());
        matrix.item = test::kv759Record({address});
        matrix.init();
        QCoro::Task<ConnResult> loginTask = matrix.login(matrix.item);

        const QString got = test::outcome(std::move(commandTask));
        QVERIFY2(got.startsWith(command), qPrintable(got.left(300)));
        QCOMPARE(waitTask(std::move(loginTask)), ConnResult::failed);
        QVERIFY2(matrix.loginFailure.contains(login), qPrintable(matrix.loginFailure));
    }

    // A layout's persistent TCP command to a name whose first address is
    // silent is sent on a connection to its second, within one connect
    // limit; a name none of whose addresses answers is reported not sent.
    void layoutTcpCommandReachesANameAtTheAddressThatAnswers_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("result");
        QTest::newRow("its second address answers") << true << "ok: TCP command sent (persistent): 1 bytes sent";
        QTest::newRow("neither address answers") << false << "TCP command failed: ";
    }
    void layoutTcpCommandReachesANameAtTheAddressThatAnswers()
    {
        QFETCH(bool, answers);
        QFETCH(QString, result);
        PeerShape device{answers ? PeerShape::acceptingSilent : PeerShape::silent, QHostAddress(QStringLiteral("127.0.0.3"))};
        QVERIFY2(device.problem().isEmpty(), qPrintable(device.problem()));
        const SilentFirst named = silentFirst(rowName("projector-"), device.host(), device.port());
        if (!named.problem.isEmpty())
            QSKIP(qPrintable(named.problem));
        CustomCommandOptions options;
        options.connectionStrategy = ConnectionStrategy::tcpPersistent;
        const LayoutCommand sent = LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("c"), Protocol::tcp,
                                                         QStringLiteral("x"), PayloadFormat::string, named.name,
                                                         std::optional<qint64>(device.port()), options);
        const QString got = test::outcome(m_sandbox->context().commandExecutor().queue(sent));
        QVERIFY2(got.startsWith(result), qPrintable(got));
        if (answers)
            QTRY_VERIFY(device.connections() >= 1);
    }

    // A switch name that is never found is told as such by a KV-735's
    // login, which never says that the switch did not answer.
    void aSwitchNameNeverFoundIsToldAsSuch()
    {
        PeerShape name(PeerShape::unresolvedName);
        if (!name.problem().isEmpty())
            QSKIP(qPrintable(name.problem()));
        fabric::Device fabricSwitch(m_sandbox->context());
        fabricSwitch.item = test::fabricRecord(name.host());
        fabricSwitch.init();
        QCOMPARE(waitTask(fabricSwitch.login(fabricSwitch.item)), ConnResult::failed);
        QVERIFY2(fabricSwitch.loginFailure.contains(QStringLiteral("could not be found on this network")),
                 qPrintable(fabricSwitch.loginFailure));
        QVERIFY2(!fabricSwitch.loginFailure.contains(QStringLiteral("did not answer")),
                 qPrintable(fabricSwitch.loginFailure));
    }
};

QTEST_GUILESS_MAIN(TestPeerDeadlines)
#include "tst_peer_deadlines_netns_peer.moc"
