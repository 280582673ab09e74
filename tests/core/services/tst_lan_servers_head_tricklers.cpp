// Four peers keep every place of the sync receiver and of the web
// configuration server on request heads that grow by a byte every half
// second; a fifth peer is still answered by both, and each head cut off to
// make room is told why.
#include "core/data/device_data.h"
#include "core/sync/sync_receive_server.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_server.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <vector>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

const QString kTricklerUser = QStringLiteral("installer");
const QString kTricklerPassword = QStringLiteral("trickle-proof");

// A client from a loopback address of its own (127.0.0.x stands for a peer).
struct PeerClient {
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    int trickled = 0;

    PeerClient(int peer, quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        socket.bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(peer)));
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
};

} // namespace

class TestLanServersHeadTricklers : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    sync::SyncReceiveServer &receiver() { return m_sandbox->context().syncReceiver(); }
    WebConfigServer &webConfig() { return m_sandbox->context().webConfig(); }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(m_sandbox->context().devices().initDatabase());
        QVERIFY(webconfig::storeCredentials(m_sandbox->context().settings(), kTricklerUser, kTricklerPassword));
        QVERIFY(test::waitTask(webConfig().start(WebConfigServer::kUiClient, 0)));
        const sync::SyncHandler onSync = [](SyncRequestPayload) -> QCoro::Task<SyncReceiveOutcome> {
            co_return SyncReceiveOutcome{false, true, QString()};
        };
        QVERIFY(receiver().start(0, onSync, nullptr, QStringLiteral("ui")));
    }
    void cleanup()
    {
        if (!m_sandbox)
            return;
        receiver().stop(QStringLiteral("ui"));
        test::waitTask(webConfig().stop(WebConfigServer::kUiClient));
        m_sandbox.reset();
    }

    void fifthPeerAnswered()
    {
        const quint16 syncPort = quint16(*receiver().port());
        const quint16 webPort = quint16(*webConfig().port());
        // 16 heads from each of four peers fill the 64 places of each server.
        std::vector<std::unique_ptr<PeerClient>> tricklers;
        for (const quint16 port : {syncPort, webPort}) {
            for (int peer = 2; peer <= 5; ++peer) {
                for (int i = 0; i < 16; ++i) {
                    tricklers.push_back(std::make_unique<PeerClient>(peer, port));
                    tricklers.back()->socket.write(port == syncPort ? "POST /sync-receive HTTP/1.1\r\nHost: x\r\nX-Pad: "
                                                                    : "GET /status HTTP/1.1\r\nHost: x\r\nX-Pad: ");
                }
            }
        }
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            for (const auto &t : tricklers) {
                if (!t->closed && t->socket.state() == QAbstractSocket::ConnectedState) {
                    t->socket.write("a");
                    ++t->trickled;
                }
            }
        });
        trickle.start(500ms);
        // Four bytes after the first part: each head has been coming for well
        // over a second when the fifth peer arrives.
        const auto allTrickling = [&] {
            return std::all_of(tricklers.begin(), tricklers.end(), [](const auto &t) { return t->trickled >= 4 || t->closed; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allTrickling(), 30000);

        PeerClient sync(6, syncPort);
        sync.socket.write(QByteArray("POST /sync-receive HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                     "Connection: close\r\nContent-Length: 2\r\nx-kelzo-sync-token: ")
                          + receiver().token()->toUtf8() + "\r\n\r\n[]");
        QTRY_VERIFY(sync.closed);
        QVERIFY2(sync.received.startsWith("HTTP/1.1 200 "), sync.received);
        QVERIFY2(sync.received.endsWith(R"({"status":"applied","message":""})"), sync.received);

        PeerClient web(6, webPort);
        web.socket.write("GET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Basic "
                         + (kTricklerUser + u':' + kTricklerPassword).toUtf8().toBase64() + "\r\n\r\n");
        QTRY_VERIFY(web.closed);
        QVERIFY2(web.received.startsWith("HTTP/1.1 200 "), web.received);
        QVERIFY2(web.received.contains(R"("running":true)"), web.received);

        trickle.stop();
        int cutOff = 0;
        for (const auto &t : tricklers) {
            if (!t->closed)
                continue;
            ++cutOff;
            QVERIFY2(t->received.startsWith("HTTP/1.1 408 Request Timeout\r\n"), t->received);
        }
        QVERIFY(cutOff >= 2);
    }
};

QTEST_GUILESS_MAIN(TestLanServersHeadTricklers)
#include "tst_lan_servers_head_tricklers.moc"
