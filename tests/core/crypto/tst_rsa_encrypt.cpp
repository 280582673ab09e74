/*
 * Encrypts passwords with RSAEncrypt under a fresh 1024-bit key and lets the openssl command
 * decrypt them again. initTestCase finds the command, writes the key into a temporary directory
 * and keeps its modulus, which the later tests depend on. Refused passwords, moduli and exponents
 * must surface as a CryptoError whose message holds the expected text.
 */
#include "core/common/rsa_encrypt.h"
#include "core/crypto/crypto_error.h"

#include <QtTest>

using namespace kelzo;

// Keys come from the openssl command, and every ciphertext is decrypted by it,
// so the encryption is checked against an independent implementation.
class TestRsaEncrypt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_openssl;
    QString m_modulus;

    // Runs the command to its end with the input on stdin and returns its stdout. A failure or a
    // timeout of 30 s is only logged, so it shows up in the caller's comparison of the output.
    QByteArray openssl(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        process.start(m_openssl, arguments);
        process.write(input);
        // Closing the channel gives the command its end of input; without it a command reading
        // stdin would keep waiting.
        process.closeWriteChannel();
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            qWarning() << "openssl" << arguments << process.readAllStandardError();
        return process.readAllStandardOutput();
    }

    // Undoes the layers of encrypt() from the outside in: percent escapes, then base64, then RSA
    // with PKCS#1 padding.
    QString decrypt(const QString &encrypted)
    {
        const QByteArray cipher =
            QByteArray::fromBase64(QUrl::fromPercentEncoding(encrypted.toLatin1()).toLatin1());
        return QString::fromUtf8(openssl({"pkeyutl", "-decrypt", "-inkey", m_dir.filePath("key.pem"), "-pkeyopt",
                                          "rsa_padding_mode:pkcs1"},
                                         cipher));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_openssl = QStandardPaths::findExecutable("openssl");
        // A skip in initTestCase skips the whole class, so no test runs without a key.
        if (m_openssl.isEmpty())
            QSKIP("the openssl command is not installed");
        openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out", m_dir.filePath("key.pem")});
        const QByteArray out = openssl({"rsa", "-in", m_dir.filePath("key.pem"), "-noout", "-modulus"}).trimmed();
        QVERIFY(out.startsWith("Modulus="));
        // The prefix "Modulus=" is 8 characters long. The rest is hex, and 1024 bits are 128 bytes
        // or 256 digits.
        m_modulus = QString::fromLatin1(out.mid(8));
        QCOMPARE(m_modulus.size(), 256);
    }

    void decryptsToThePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "admin123";
        QTest::newRow("utf8") << QString::fromUtf8("pässwörd ✓");
        // PKCS#1 v1.5 padding takes at least 11 bytes of the 128-byte block, which leaves 128 - 11
        // = 117 for the password.
        QTest::newRow("longest that fits") << QString(117, QLatin1Char('x'));
    }
    void decryptsToThePassword()
    {
        QFETCH(QString, password);
        const RSAEncrypt rsa(password, m_modulus, "10001");
        const QString first = rsa.encrypt();
        const QString second = rsa.encrypt();
        // The padding holds random bytes, so the same password encrypts differently each time.
        QVERIFY(first != second);
        const QString base64 = QUrl::fromPercentEncoding(first.toLatin1());
        // 128 bytes make 43 base64 groups, so 43 * 4 = 172 characters; the last group holds only 2
        // bytes and ends in one "=".
        QCOMPARE(base64.size(), 172);
        QVERIFY(base64.endsWith('='));
        // The three base64 characters with a meaning in URLs must leave encrypt() as percent
        // escapes.
        QVERIFY(!first.contains('=') && !first.contains('+') && !first.contains('/'));
        QCOMPARE(decrypt(first), password);
        QCOMPARE(decrypt(second), password);
    }

    void emptyPasswordFillsABlock()
    {
        const QString encrypted = RSAEncrypt(QString(), m_modulus, "10001").encrypt();
        QCOMPARE(QByteArray::fromBase64(QUrl::fromPercentEncoding(encrypted.toLatin1()).toLatin1()).size(), 128);
        QCOMPARE(decrypt(encrypted), QString());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("modulus");
        QTest::addColumn<QString>("exponent");
        QTest::addColumn<QString>("message");
        // A marker that refusals() swaps for the generated modulus, for rows that need a valid
        // one.
        const QString modulus = QStringLiteral("@");
        // One byte more than the 117 that fit.
        QTest::newRow("too long") << QString(118, QLatin1Char('x')) << modulus << "10001" << "Message too long";
        QTest::newRow("empty modulus") << "pw" << QString() << "10001" << "the modulus is empty";
        QTest::newRow("modulus not hex") << "pw" << "12xz" << "10001" << "the modulus is not hexadecimal";
        QTest::newRow("signed modulus") << "pw" << "-ABCD" << "10001" << "the modulus is not hexadecimal";
        // The exponent is bare hex, so even the usual 0x prefix is refused.
        QTest::newRow("exponent not hex") << "pw" << modulus << "0x10001" << "the exponent is not hexadecimal";
    }
    void refusals()
    {
        QFETCH(QString, password);
        QFETCH(QString, modulus);
        QFETCH(QString, exponent);
        QFETCH(QString, message);
        if (modulus == "@")
            modulus = m_modulus;
        try {
            RSAEncrypt(password, modulus, exponent).encrypt();
            QFAIL("no exception");
        } catch (const crypto::CryptoError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRsaEncrypt)
#include "tst_rsa_encrypt.moc"
