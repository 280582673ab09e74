// The Android TV remote client against a scripted set that asks for a client
// certificate: pairing with the code it shows, the secret it checks, then
// keys, text, app links, pings and the power state on the control port.
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/remotes/androidtv/atv_remote_client.h"
#include "core/remotes/androidtv/atv_remote_proto.h"
#include "core/remotes/remote_error.h"
#include "peers/androidtv/script_peer.h"
#include "peers/peer_shapes.h"
#include "support/task_end.h"
#include "support/wait_task.h"

#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::androidtv;

Q_DECLARE_METATYPE(std::function<QString(const QString &)>)

namespace {

QString failure(QCoro::Task<> task)
{
    try {
        test::waitTask(std::move(task));
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    }
    return QString();
}

} // namespace

class TestAndroidTvClientPeer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    AtvIdentity m_identity;

    // The fake, told to accept only our certificate.
    QString startFake(test::ScriptPeer &tv, const QString &mode = QStringLiteral("normal"), int features = 0xFFFF,
                      int power = 1)
    {
        return tv.start(QStringLiteral("androidtv/fake_android_tv.py"),
                        {{"clientCert", m_dir.filePath(QStringLiteral("client.pem"))},
                         {"mode", mode},
                         {"features", features},
                         {"power", power}});
    }

    AtvRemoteClient::Options options(test::ScriptPeer &tv, std::function<QString(const QString &)> typed)
    {
        AtvRemoteClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.certPem = m_identity.certPem;
        o.keyPem = m_identity.keyPem;
        o.pairingPort = quint16(tv.listening().value("pairing").toInt());
        o.controlPort = quint16(tv.listening().value("control").toInt());
        o.requestPin = [&tv, typed]() -> QCoro::Task<QString> {
            tv.waitForEvents(QStringLiteral("code"), 1);
            co_return typed(tv.events(QStringLiteral("code")).value(0).value("code").toString());
        };
        return o;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_identity = test::waitTask(AtvRemoteCert::generateIdentity());
        QFile file(m_dir.filePath(QStringLiteral("client.pem")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_identity.certPem.toLatin1());
    }

    void pairsAndDrivesTheSet()
    {
        test::ScriptPeer tv;
        const QString why = startFake(tv);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        AtvRemoteClient::Options o = options(tv, [](const QString &code) {
            // Typed in lower case with blanks around it.
            return QStringLiteral("  ") + code.toLower() + QStringLiteral(" ");
        });
        int paired = 0;
        QStringList seen;
        o.onPaired = [&paired]() -> QCoro::Task<> {
            ++paired;
            co_return;
        };
        o.onCertFingerprintSeen = [&seen](const QString &fingerprint) { seen << fingerprint; };
        AtvRemoteClient client(o);
        QCOMPARE(failure(client.sendKey(RemoteKey::up)), QStringLiteral("Bad state: ATV remote is not connected"));
        QVERIFY(!client.readPowerOn());

        test::waitTask(client.connect());
        QVERIFY(client.isPaired());
        QCOMPARE(paired, 1);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), tv.listening().value("fingerprint").toString());
        QCOMPARE(tv.events("secret").value(0).value("ok").toBool(), true);
        QCOMPARE(tv.events("pairing-client-cert").value(0).value("subject").toString(), QStringLiteral("CN=Kelzo Control"));
        QList<int> pairingFields;
        for (const QJsonObject &e : tv.events("pairing")) {
            pairingFields << e.value("field").toInt();
            QCOMPARE(e.value("version").toInt(), 2);
            QCOMPARE(e.value("status").toInt(), 200);
        }
        QCOMPARE(pairingFields, (QList<int>{10, 20, 30, 40}));
        QVERIFY(tv.waitForEvents("pairing-closed", 1));
        QCOMPARE(client.readPowerOn(), std::optional<bool>(true));

        test::waitTask(client.sendKey(RemoteKey::instantReplay));
        test::waitTask(client.sendKeyCode(26));
        test::waitTask(client.sendText(QStringLiteral("héllo")));
        test::waitTask(client.launchApp(QStringLiteral("https://www.netflix.com/title")));
        QVERIFY(tv.waitForEvents("app-link", 1));

        // The set offered 0xFFFF: we keep only what we know.
        QCOMPARE(client.features(), 615);
        QCOMPARE(tv.events("configure").value(0).value("features").toInt(), 615);
        QCOMPARE(tv.events("configure").value(0).value("device").toArray(), QJsonArray({3, 4, 5, 6}));
        QCOMPARE(tv.events("set-active").value(0).value("features").toInt(), 615);
        QCOMPARE(tv.events("ping-response").value(0).value("value").toInt(), 7);
        QCOMPARE(tv.events("key").value(0).value("code").toInt(), 273);
        QCOMPARE(tv.events("key").value(0).value("direction").toInt(), 3);
        QCOMPARE(tv.events("key").value(1).value("code").toInt(), 26);
        const QJsonObject text = tv.events("text").value(0);
        QCOMPARE(text.value("text").toString(), QStringLiteral("héllo"));
        QCOMPARE(text.value("start").toInt(), 4);
        QCOMPARE(text.value("end").toInt(), 4);
        QCOMPARE(text.value("ime").toInt(), 3);
        QCOMPARE(text.value("field").toInt(), 9);
        QCOMPARE(tv.events("app-link").value(0).value("link").toString(), QStringLiteral("https://www.netflix.com/title"));

        // A second client with the pin connects without pairing again; one
        // pinned to another certificate is refused.
        test::waitTask(client.dispose());
        QVERIFY(tv.waitForEvents("control-closed", 1));
        QCOMPARE(failure(client.connect()), QStringLiteral("Bad state: ATV remote client has been disposed"));
        AtvRemoteClient::Options again = options(tv, [](const QString &code) { return code; });
        again.paired = true;
        again.pinnedCertFingerprint = seen.first();
        AtvRemoteClient second(again);
        test::waitTask(second.connect());
        QCOMPARE(tv.events("pairing-client-cert").size(), 1);
        test::waitTask(second.dispose());
        again.pinnedCertFingerprint = QString(40, QLatin1Char('0'));
        AtvRemoteClient pinned(again);
        QVERIFY(!failure(pinned.connect()).isEmpty());
        QVERIFY(!pinned.isConnected());
    }

    void pairingFailures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<std::function<QString(const QString &)>>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("secretSent");
        const auto wrong = [](const QString &code) {
            // The check byte changed: the digest cannot match.
            return QString::number((code.left(2).toInt(nullptr, 16) + 1) % 256, 16).rightJustified(2, QLatin1Char('0'))
                   + code.mid(2);
        };
        QTest::newRow("wrong code") << "normal" << std::function<QString(const QString &)>(wrong)
                                    << "Android TV pairing PIN is incorrect" << false;
        QTest::newRow("five characters") << "normal"
                                         << std::function<QString(const QString &)>([](const QString &c) { return c.left(5); })
                                         << "Android TV pairing PIN must be six hexadecimal characters" << false;
        QTest::newRow("set refuses the configuration")
            << "reject-config" << std::function<QString(const QString &)>([](const QString &c) { return c; })
            << "Bad state: Android TV pairing failed (status 400)" << false;
    }
    void pairingFailures()
    {
        QFETCH(QString, mode);
        QFETCH(std::function<QString(const QString &)>, typed);
        QFETCH(QString, error);
        QFETCH(bool, secretSent);
        test::ScriptPeer tv;
        const QString why = startFake(tv, mode);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        AtvRemoteClient::Options o = options(tv, typed);
        bool pairedCalled = false;
        o.onPaired = [&pairedCalled]() -> QCoro::Task<> {
            pairedCalled = true;
            co_return;
        };
        AtvRemoteClient client(o);
        QCOMPARE(failure(client.connect()), error);
        QVERIFY(!client.isPaired());
        QVERIFY(!pairedCalled);
        QCOMPARE(!tv.events("secret").isEmpty(), secretSent);
        // The pairing connection is closed in every case.
        QVERIFY(tv.waitForEvents("pairing-closed", 1));
        QVERIFY(tv.events("control-open").isEmpty());
    }

    void featuresAndPower_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("features");
        QTest::newRow("one bit, set off") << 1 << 0 << 1;
        QTest::newRow("none offered") << -1 << 2 << 615;
    }
    void featuresAndPower()
    {
        QFETCH(int, offered);
        QFETCH(int, power);
        QFETCH(int, features);
        test::ScriptPeer tv;
        const QString why = startFake(tv, QStringLiteral("normal"), offered, power);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        AtvRemoteClient client(options(tv, [](const QString &code) { return code; }));
        test::waitTask(client.connect());
        QCOMPARE(client.features(), features);
        QCOMPARE(client.readPowerOn(), std::optional<bool>(power != 0));
        QVERIFY(tv.waitForEvents("configure", 1));
        QCOMPARE(tv.events("configure").value(0).value("features").toInt(), features);
        test::waitTask(client.dispose());
    }

    // A client disposed, or destroyed, while it dials a set that never
    // answers stops dialling there and then: before a client's own time-out,
    // started earlier, ends that client's connect.
    void goingEndsTheConnect_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed") << true;
    }
    void goingEndsTheConnect()
    {
        QFETCH(bool, destroyed);
        test::PeerShape unanswered(test::PeerShape::silent);
        QVERIFY2(unanswered.problem().isEmpty(), qPrintable(unanswered.problem()));
        AtvRemoteClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.certPem = m_identity.certPem;
        o.keyPem = m_identity.keyPem;
        o.paired = true;
        o.controlPort = unanswered.port();
        o.connectTimeout_ms = 3000;
        AtvRemoteClient waiting(o);
        auto going = std::make_unique<AtvRemoteClient>(o);
        const auto timedOut = std::make_shared<test::TaskEnd>();
        const auto given = std::make_shared<test::TaskEnd>();
        QCoro::Task<> sentinel = test::noteEnd(waiting.connect(), timedOut);
        QCoro::Task<> connecting = test::noteEnd(going->connect(), given);
        if (destroyed)
            going.reset();
        else
            test::waitTask(going->dispose());
        QTRY_VERIFY_WITH_TIMEOUT(given->ended, test::kPeerWait_ms);
        QVERIFY(!timedOut->ended);
        QVERIFY(!given->error.isEmpty());
        going.reset();
        test::waitTask(std::move(connecting));
        test::waitTask(std::move(sentinel));
        QVERIFY2(timedOut->error.contains(QLatin1String("connection timed out")), qPrintable(timedOut->error));
    }

    void secretNumbers()
    {
        QVERIFY_THROWS_EXCEPTION(AtvFormatError, AtvRemoteClient::pairingSecret(QStringLiteral("12345G"), m_identity.certPem, "x"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, AtvRemoteClient::pairingSecret(QStringLiteral("12345F"), m_identity.certPem, {}));
        for (RemoteKey key : allRemoteKeys())
            QVERIFY(AtvRemoteClient::keyCode(key));
    }
};

QTEST_GUILESS_MAIN(TestAndroidTvClientPeer)
#include "tst_androidtv_client_peer.moc"
