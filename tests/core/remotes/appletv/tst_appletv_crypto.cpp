// The pairing cryptography against independent implementations: SRP-6a
// against python3-srp (RFC 5054 mode) and fast-srp-hap (HomeKit proofs),
// HKDF and ChaCha20-Poly1305 with the Companion nonces against
// python3-cryptography; and the checks that stop a pairing run.
#include "core/crypto/crypto_error.h"
#include "core/crypto/srp6a.h"
#include "core/remotes/appletv/chacha20_layer.h"
#include "core/remotes/appletv/srp_auth_handler.h"
#include "peers/appletv/fake_apple_tv.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::appletv;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString peerScript(const QString &name)
{
    return qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/appletv/") + name;
}

// One JSON answer of a reference program, or an empty object with `problem` set.
QJsonObject runReference(const QString &program, const QStringList &args, const QJsonObject &request, QString *problem,
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args + QStringList{QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))});
    // Big-number arithmetic in a script: on a loaded machine it takes a while.
    if (!process.waitForFinished(120000)) {
        *problem = program + QStringLiteral(" did not finish within two minutes");
        return {};
    }
    if (process.exitCode() != 0) {
        *problem = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QByteArray hexValue(const QJsonObject &object, const char *key)
{
    return QByteArray::fromHex(object.value(QLatin1String(key)).toString().toLatin1());
}

// The shortest big-endian form, as the Companion proofs use it.
QByteArray shortest(QByteArray bytes)
{
    while (bytes.size() > 1 && bytes.front() == '\0')
        bytes.remove(0, 1);
    return bytes;
}

} // namespace

class TestAppleTvCrypto : public QObject
{
    Q_OBJECT
    QString m_pythonProblem;
    QString m_nodeProblem;

private Q_SLOTS:
    void initTestCase()
    {
        QProcess probe;
        probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import srp, cryptography")});
        if (!QFile::exists(kPython) || !probe.waitForFinished(10000) || probe.exitCode() != 0)
            m_pythonProblem = QStringLiteral("python3-srp and python3-cryptography are not installed (scripts/setup.sh installs them)");
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            m_nodeProblem = QStringLiteral("node is not installed (Debian package nodejs)");
        else if (!QFile::exists(test::FakeAppleTv::modulesDir() + QStringLiteral("/fast-srp-hap/package.json")))
            m_nodeProblem = QStringLiteral("fast-srp-hap is not installed (scripts/setup.sh installs it)");
    }

    void srpAgrees_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<QString>("pin");
        // Salts without a leading zero byte: python3-srp reads the salt as an integer.
        QTest::newRow("pin 1234") << QByteArray(32, '\x11') << QByteArray(32, '\x22')
                                  << QByteArray::fromHex("a0112233445566778899aabbccddeeff") << QStringLiteral("1234");
        QTest::newRow("pin 0000, other secrets")
            << QByteArray::fromHex("5f1d0b6a2c9e4a7b8d3e1f2a4b6c8d9e0f1a2b3c4d5e6f708192a3b4c5d6e7f8")
            << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20")
            << QByteArray::fromHex("c3f1a9d27b04e6581a2b3c4d5e6f7081") << QStringLiteral("0000");
        QTest::newRow("pin 9876, long salt")
            << QByteArray::fromHex("e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff")
            << QByteArray::fromHex("7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a")
            << QByteArray::fromHex("99887766554433221100ffeeddccbbaa99887766554433221100") << QStringLiteral("9876");
    }
    void srpAgrees()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, salt);
        QFETCH(QString, pin);
        const QJsonObject request{{QStringLiteral("op"), QStringLiteral("srp")},
                                  {QStringLiteral("a"), QString::fromLatin1(a.toHex())},
                                  {QStringLiteral("b"), QString::fromLatin1(b.toHex())},
                                  {QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                                  {QStringLiteral("pin"), pin}};

        if (!m_pythonProblem.isEmpty())
            QSKIP(qPrintable(m_pythonProblem));
        QString problem;
        const QJsonObject py = runReference(kPython, {peerScript(QStringLiteral("crypto_reference.py"))}, request, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(crypto::srp3072Prime().toHex(), hexValue(py, "N").toHex());
        QCOMPARE(py.value(QStringLiteral("g")).toInt(), crypto::kSrpGenerator);
        const QByteArray bigB = hexValue(py, "B");
        const crypto::Srp6aClientValues ours = crypto::srp6aClient("Pair-Setup", pin.toUtf8(), salt, bigB, a);
        QCOMPARE(ours.publicValue.toHex(), hexValue(py, "A").toHex());
        QCOMPARE(ours.u.toHex(), hexValue(py, "u").toHex());
        QCOMPARE(ours.k.toHex(), hexValue(py, "k").toHex());
        QCOMPARE(ours.x.toHex(), hexValue(py, "x").toHex());
        QCOMPARE(ours.premasterSecret.toHex(), hexValue(py, "S").toHex());
        QCOMPARE(ours.sessionKey.toHex(), hexValue(py, "K").toHex());

        if (!m_nodeProblem.isEmpty())
            QSKIP(qPrintable(m_nodeProblem));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), test::FakeAppleTv::modulesDir());
        const QJsonObject hap = runReference(QStringLiteral("node"), {peerScript(QStringLiteral("srp_reference.cjs"))},
                                             request, &problem, env);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // fast-srp-hap pads A, B and S to the group's length; these rows have no leading zero byte.
        QCOMPARE(hexValue(hap, "B").toHex(), bigB.toHex());
        QCOMPARE(shortest(hexValue(hap, "A")).toHex(), ours.publicValue.toHex());
        QCOMPARE(shortest(hexValue(hap, "S")).toHex(), ours.premasterSecret.toHex());
        QCOMPARE(ours.sessionKey.toHex(), hexValue(hap, "K").toHex());
        QCOMPARE(ours.clientProof.toHex(), hexValue(hap, "M1").toHex());
        QCOMPARE(crypto::srp6aServerProof(ours.publicValue, ours.clientProof, ours.sessionKey).toHex(),
                 hexValue(hap, "M2").toHex());
    }

    void srpRefusesDegenerateServerValues_data()
    {
        QTest::addColumn<QByteArray>("serverPublic");
        QTest::newRow("B = 0") << QByteArray(1, '\0');
        QTest::newRow("B = N") << crypto::srp3072Prime();
    }
    void srpRefusesDegenerateServerValues()
    {
        QFETCH(QByteArray, serverPublic);
        try {
            crypto::srp6aClient("Pair-Setup", "1234", "salt", serverPublic, QByteArray(32, '\x11'));
            QFAIL("accepted");
        } catch (const crypto::CryptoError &error) {
            QVERIFY2(error.message().contains(QLatin1String("B mod N = 0")), qPrintable(error.message()));
        }
    }

    void srpSecretIsFreshEachRun()
    {
        // Two runs against the same server value use different secrets, so A differs.
        SrpAuthHandler handler(QByteArray("id"));
        handler.initialize();
        handler.step1(QStringLiteral("1234"));
        const QByteArray serverPublic(384, '\x33');
        const QByteArray first = handler.step2(serverPublic, "salt").first;
        const QByteArray second = handler.step2(serverPublic, "salt").first;
        QVERIFY(first != second);
        QVERIFY(!handler.verifyServerProof(QByteArray(63, '\0')));
        QVERIFY(!handler.verifyServerProof(QByteArray(64, '\0')));
    }

    void handlerOrder()
    {
        SrpAuthHandler handler(QByteArray("id"));
        QVERIFY_THROWS_EXCEPTION(PairingError, handler.step2(QByteArray(384, '\x33'), "salt"));
        QVERIFY_THROWS_EXCEPTION(PairingError, handler.step3());
        QVERIFY_THROWS_EXCEPTION(PairingError, handler.verify2());
        QVERIFY(!handler.verifyServerProof(QByteArray(64, '\0')));
    }

    void hkdfAgrees_data()
    {
        QTest::addColumn<QString>("salt");
        QTest::addColumn<QString>("info");
        QTest::newRow("pair-setup encryption") << QStringLiteral("Pair-Setup-Encrypt-Salt") << QStringLiteral("Pair-Setup-Encrypt-Info");
        QTest::newRow("session, empty salt") << QString() << QStringLiteral("ClientEncrypt-main");
    }
    void hkdfAgrees()
    {
        QFETCH(QString, salt);
        QFETCH(QString, info);
        if (!m_pythonProblem.isEmpty())
            QSKIP(qPrintable(m_pythonProblem));
        const QByteArray ikm = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
        QString problem;
        const QJsonObject py = runReference(kPython, {peerScript(QStringLiteral("crypto_reference.py"))},
                                            QJsonObject{{QStringLiteral("op"), QStringLiteral("hkdf")},
                                                        {QStringLiteral("salt"), salt},
                                                        {QStringLiteral("info"), info},
                                                        {QStringLiteral("ikm"), QString::fromLatin1(ikm.toHex())}},
                                            &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(SrpAuthHandler::hkdfExpand(info, salt, ikm).toHex(), hexValue(py, "okm").toHex());
    }

    void chachaNoncesAgree_data()
    {
        QTest::addColumn<int>("frame");  // -1: named nonce
        QTest::addColumn<QByteArray>("nonce");
        QTest::newRow("named PV-Msg03") << -1 << QByteArray::fromHex("00000000") + "PV-Msg03";
        QTest::newRow("first frame") << 0 << QByteArray(12, '\0');
        QTest::newRow("second frame") << 1 << QByteArray::fromHex("010000000000000000000000");
    }
    void chachaNoncesAgree()
    {
        QFETCH(int, frame);
        QFETCH(QByteArray, nonce);
        if (!m_pythonProblem.isEmpty())
            QSKIP(qPrintable(m_pythonProblem));
        const QByteArray key(32, '\x42');
        const QByteArray plain("{\"_i\":\"_hidC\"}");
        const QByteArray aad = frame < 0 ? QByteArray() : QByteArray::fromHex("08000020");
        Chacha20Layer layer(key, key);
        QByteArray sealed;
        if (frame < 0) {
            sealed = layer.encryptNamed(plain, QStringLiteral("PV-Msg03"));
        } else {
            for (int i = 0; i <= frame; ++i)
                sealed = layer.encrypt(plain, aad);
        }
        QString problem;
        const QJsonObject py = runReference(kPython, {peerScript(QStringLiteral("crypto_reference.py"))},
                                            QJsonObject{{QStringLiteral("op"), QStringLiteral("chacha")},
                                                        {QStringLiteral("key"), QString::fromLatin1(key.toHex())},
                                                        {QStringLiteral("nonce"), QString::fromLatin1(nonce.toHex())},
                                                        {QStringLiteral("plain"), QString::fromLatin1(plain.toHex())},
                                                        {QStringLiteral("aad"), QString::fromLatin1(aad.toHex())}},
                                            &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(sealed.toHex(), hexValue(py, "sealed").toHex());
    }

    void namedNonces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("nonce");
        QTest::newRow("8 characters") << QStringLiteral("PS-Msg05") << QByteArray(4, '\0') + "PS-Msg05";
        QTest::newRow("12 characters") << QStringLiteral("abcdefghijkl") << QByteArray("abcdefghijkl");
        QTest::newRow("13 characters keep the last 12") << QStringLiteral("abcdefghijklm") << QByteArray("bcdefghijklm");
    }
    void namedNonces()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, nonce);
        QCOMPARE(Chacha20Layer::namedNonce(name), nonce);
    }

    void decryptRefusals()
    {
        Chacha20Layer sender(QByteArray(32, '\1'), QByteArray(32, '\2'));
        Chacha20Layer receiver(QByteArray(32, '\2'), QByteArray(32, '\1'));
        const QByteArray header = QByteArray::fromHex("08000013");
        QByteArray first = sender.encrypt("abc", header);
        const QByteArray second = sender.encrypt("def", header);
        try {
            receiver.decrypt("short", header);
            QFAIL("decrypted");
        } catch (const crypto::CryptoError &error) {
            QCOMPARE(error.message(), QStringLiteral("Ciphertext too short for Poly1305 tag"));
        }
        first[0] = char(first[0] ^ 1);
        QVERIFY_THROWS_EXCEPTION(crypto::CryptoError, receiver.decrypt(first, header));
        // The failed frames used up their nonces.
        QCOMPARE(receiver.receiveCounter(), quint64(2));
        QCOMPARE(receiver.decrypt(second, header, Chacha20Layer::counterNonce(1)), QByteArray("def"));
        // The nonce and the associated data are bound into the tag.
        QVERIFY_THROWS_EXCEPTION(crypto::CryptoError, receiver.decrypt(second, header, Chacha20Layer::counterNonce(0)));
        QVERIFY_THROWS_EXCEPTION(crypto::CryptoError,
                                 receiver.decrypt(second, QByteArray::fromHex("08000014"), Chacha20Layer::counterNonce(1)));
    }
};

QTEST_GUILESS_MAIN(TestAppleTvCrypto)
#include "tst_appletv_crypto.moc"
