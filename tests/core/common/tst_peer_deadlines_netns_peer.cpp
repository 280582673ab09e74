// However a device fails an exchange (nothing answers, it refuses, it resets,
// it takes the connection and keeps quiet, it answers a byte a second, its
// name is never looked up), a status-matrix login, a KV-652 web login and a
// Roku key press end by their deadline and say what happened.
#include "core/devices/framework/common_logins.h"
#include "core/devices/framework/device_transport.h"
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/web_session.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "peers/peer_shapes.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::PeerShape;
using kelzo::test::waitTask;

namespace {

// Short deadlines: each request ends well within a test's patience.
constexpr int kTotal_ms = 1500;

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
};

QTEST_GUILESS_MAIN(TestPeerDeadlines)
#include "tst_peer_deadlines_netns_peer.moc"
