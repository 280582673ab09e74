// Trust on first use against real TLS servers: `openssl s_server` for the
// plain TLS socket and a TLS WebSocket server, with a self-signed certificate
// and with one issued by an authority the test trusts.
#include "core/remotes/insecure_web_socket.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tls_trust.h"
#include "peers/remote_tls_peer.h"
#include "support/wait_task.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

using namespace kelzo;
using test::TlsIdentity;

namespace {

// A record that pins what it is told, the way the controllers keep it: every
// pin written once and counted as one save.
struct PinnedRecord
{
    DeviceItem record;
    int saves = 0;

    PinnedRecord()
    {
        record.id = 4;
        record.kvId = QStringLiteral("-12");
        record.data = QStringLiteral(R"({"clientKey":"k"})");
    }
    std::optional<QString> pin() const { return RemotePairStore::readTlsCertFp(record); }
    std::function<void(const QString &)> recorder()
    {
        return [this](const QString &fingerprint) {
            RemotePairStore::writeTlsCertFp(record, fingerprint);
            ++saves;
        };
    }
};

// True when the handshake finished on a socket that decides by the record's pin.
bool tlsHandshake(quint16 port, PinnedRecord &pinned)
{
    QSslSocket socket;
    TlsPin pin;
    pin.pinned = pinned.pin();
    pin.onCertFingerprintSeen = pinned.recorder();
    installTofuTrust(&socket, pin);
    bool encrypted = false;
    bool failed = false;
    QObject::connect(&socket, &QSslSocket::encrypted, &socket, [&encrypted] { encrypted = true; });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [&failed] { failed = true; });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, [&failed] { failed = true; });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!QTest::qWaitFor([&] { return encrypted || failed; }, 20000))
        return false;
    const bool ok = encrypted && socket.state() == QAbstractSocket::ConnectedState && socket.isEncrypted();
    socket.abort();
    return ok;
}

// The platform's own view, with the test authority trusted.
bool platformValidates(quint16 port, const TlsIdentity &authority)
{
    QSslSocket socket;
    QSslConfiguration configuration = socket.sslConfiguration();
    configuration.setCaCertificates({authority.certificate()});
    socket.setSslConfiguration(configuration);
    bool sslErrors = false;
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket, [&sslErrors] { sslErrors = true; });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    const bool encrypted = socket.waitForEncrypted(20000);
    socket.abort();
    return encrypted && !sslErrors;
}

QUrl tvSocketUrl(quint16 port)
{
    return QUrl(QStringLiteral("wss://127.0.0.1:%1/api?client-key=CANARY-KEY").arg(port));
}

} // namespace

class TestRemoteTlsPinningPeer : public QObject
{
    Q_OBJECT

    test::TlsCertificateMaker m_maker;
    TlsIdentity m_first;
    TlsIdentity m_second;
    TlsIdentity m_issued;

private Q_SLOTS:
    void initTestCase()
    {
        m_first = m_maker.selfSigned(QStringLiteral("tv-first"));
        m_second = m_maker.selfSigned(QStringLiteral("tv-after-reset"));
        m_issued = m_maker.issuedByAuthority(QStringLiteral("tv-issued"));
        if (m_first.certPath.isEmpty() || m_second.certPath.isEmpty() || m_issued.certPath.isEmpty())
            QSKIP(qPrintable(m_maker.error()));
    }

    void fingerprintIsOpensslsSha1()
    {
        const QString ours = certificateFingerprint(m_first.certificate());
        QCOMPARE(ours.size(), 40);
        QCOMPARE(ours, m_maker.opensslSha1Fingerprint(m_first));
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("pinned"); // "<none>": nothing pinned
        QTest::addColumn<int>("decision");
        QTest::newRow("nothing pinned") << "aa" << "<none>" << int(TlsTrustDecision::trustAndPin);
        QTest::newRow("empty pin counts as none") << "aa" << "" << int(TlsTrustDecision::trustAndPin);
        QTest::newRow("same") << "aa" << "aa" << int(TlsTrustDecision::trusted);
        QTest::newRow("other") << "aa" << "ab" << int(TlsTrustDecision::rejected);
        QTest::newRow("case matters") << "aa" << "AA" << int(TlsTrustDecision::rejected);
    }
    void decisions()
    {
        QFETCH(QString, seen);
        QFETCH(QString, pinned);
        QFETCH(int, decision);
        const std::optional<QString> pin = pinned == QLatin1String("<none>") ? std::nullopt : std::optional(pinned);
        QCOMPARE(int(evaluateCertificate(seen, pin)), decision);
    }

    void opensslServer()
    {
        test::OpensslTlsServer server;
        QVERIFY2(server.start(m_first), qPrintable(server.error()));
        PinnedRecord tv;

        // First contact pins the certificate, once.
        QVERIFY(tlsHandshake(server.port(), tv));
        QCOMPARE(tv.saves, 1);
        QCOMPARE(tv.pin().value_or(QString()), m_maker.opensslSha1Fingerprint(m_first));
        QCOMPARE(RemotePairStore::readClientKey(tv.record).value_or(QString()), QStringLiteral("k"));

        // The same certificate passes without a new save.
        QVERIFY(tlsHandshake(server.port(), tv));
        QCOMPARE(tv.saves, 1);

        // The TV shows another self-signed certificate: refused, the pin stays.
        QVERIFY2(server.start(m_second), qPrintable(server.error()));
        QVERIFY(!tlsHandshake(server.port(), tv));
        QCOMPARE(tv.saves, 1);
        QCOMPARE(tv.pin().value_or(QString()), m_maker.opensslSha1Fingerprint(m_first));

        // Another certificate an authority vouches for is refused just the same.
        QVERIFY2(server.start(m_issued), qPrintable(server.error()));
        QVERIFY(platformValidates(server.port(), m_maker.authority()));
        const auto previous = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = previous;
        trusting.addCaCertificate(m_maker.authority().certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        const bool passed = tlsHandshake(server.port(), tv);
        QSslConfiguration::setDefaultConfiguration(previous);
        QVERIFY(!passed);
        QCOMPARE(tv.saves, 1);

        // A TV first met with an authority's certificate is pinned to it too.
        PinnedRecord other;
        QVERIFY(tlsHandshake(server.port(), other));
        QCOMPARE(other.pin().value_or(QString()), m_maker.opensslSha1Fingerprint(m_issued));
        QVERIFY2(server.start(m_second), qPrintable(server.error()));
        QVERIFY(!tlsHandshake(server.port(), other));
    }

    void webSocket()
    {
        test::TlsWebSocketServer server;
        QVERIFY(server.start(m_first));
        PinnedRecord tv;
        QObject owner;

        auto open = [&](PinnedRecord &record) {
            QWebSocket *socket = InsecureWebSocket::createPermissiveClient(&owner, record.recorder(), record.pin());
            test::waitTask(InsecureWebSocket::connect(socket, tvSocketUrl(server.port())));
            const bool open = socket->state() == QAbstractSocket::ConnectedState;
            socket->abort();
            delete socket;
            return open;
        };

        QVERIFY(open(tv));
        QCOMPARE(tv.saves, 1);
        QCOMPARE(tv.pin().value_or(QString()), m_maker.opensslSha1Fingerprint(m_first));
        QVERIFY(open(tv));
        QCOMPARE(tv.saves, 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.accepted(), 2, 20000);

        for (const TlsIdentity *changed : {&m_second, &m_issued}) {
            QVERIFY(server.start(*changed));
            QWebSocket *socket = InsecureWebSocket::createPermissiveClient(&owner, tv.recorder(), tv.pin());
            try {
                test::waitTask(InsecureWebSocket::connect(socket, tvSocketUrl(server.port())));
                QFAIL("a changed certificate was accepted");
            } catch (const RemoteError &e) {
                QCOMPARE(e.kind(), RemoteErrorKind::handshake);
                QVERIFY2(!e.message().contains(QLatin1String("CANARY")), qPrintable(e.message()));
                QVERIFY2(friendlyRemoteError(e, QStringLiteral("LG TV")).contains(QLatin1String("Re-pair")),
                         qPrintable(friendlyRemoteError(e, QStringLiteral("LG TV"))));
            }
            delete socket;
            // Refused in the handshake: the request, and the key in it, never went out.
            QCOMPARE(server.accepted(), 0);
            QCOMPARE(tv.saves, 1);
        }

        // A TV that sends its certificate with the authority's behind it is
        // pinned to its own certificate, not the authority's.
        QVERIFY(server.start(m_issued));
        PinnedRecord chained;
        QVERIFY(open(chained));
        QCOMPARE(chained.pin().value_or(QString()), m_maker.opensslSha1Fingerprint(m_issued));
        QVERIFY(open(chained));
        QCOMPARE(chained.saves, 1);
    }

    void webSocketTimesOut()
    {
        // A listener that takes the connection but never speaks TLS: the
        // opening gives up after its time-out, and says the set took it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QObject owner;
        QWebSocket *socket = InsecureWebSocket::createPermissiveClient(&owner);
        try {
            test::waitTask(InsecureWebSocket::connect(socket, tvSocketUrl(silent.serverPort()), 300));
            QFAIL("no time-out");
        } catch (const RemoteError &e) {
            QCOMPARE(e.kind(), RemoteErrorKind::timeout);
            QCOMPARE(e.message(),
                     QStringLiteral("TimeoutException after 300 ms: no reply came to the TLS handshake of wss://127.0.0.1:%1/api")
                         .arg(silent.serverPort()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRemoteTlsPinningPeer)
#include "tst_remote_tls_pinning_peer.moc"
