/*
 * Checks the digest, HMAC, constant-time compare, base64url and random-byte helpers against fixed
 * vectors and size rules. The digest and HMAC tests are table-driven: each _data method fills rows
 * that the method of the same base name fetches and compares as lower-case hex. The other tests
 * call the helpers directly and share no state.
 */
#include "core/crypto/base64url.h"
#include "core/crypto/digest.h"
#include "core/crypto/secure_random.h"

#include <QtTest>

using namespace kelzo::crypto;

class TestCryptoBasics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digests_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("hex");
        // The enum travels as an int, so the column needs no metatype for DigestAlgorithm;
        // digests() casts it back.
        QTest::newRow("md5 abc") << int(DigestAlgorithm::md5) << QByteArray("abc")
                                 << QByteArray("900150983cd24fb0d6963f7d28e17f72");
        QTest::newRow("sha1 abc") << int(DigestAlgorithm::sha1) << QByteArray("abc")
                                  << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
        QTest::newRow("sha256 empty") << int(DigestAlgorithm::sha256) << QByteArray()
                                      << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("sha512 abc")
            << int(DigestAlgorithm::sha512) << QByteArray("abc")
            << QByteArray("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
                          "454d4423643ce80e2a9ac94fa54ca49f");
    }
    void digests()
    {
        QFETCH(int, algorithm);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, hex);
        QCOMPARE(digest(DigestAlgorithm(algorithm), input).toHex(), hex);
    }

    void hmacVectors_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("hex");
        // RFC 4231 test case 2, and an empty key.
        QTest::newRow("sha256 jefe") << int(DigestAlgorithm::sha256) << QByteArray("Jefe")
                                     << QByteArray("what do ya want for nothing?")
                                     << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("sha256 empty key") << int(DigestAlgorithm::sha256) << QByteArray() << QByteArray()
                                          << QByteArray("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    }
    void hmacVectors()
    {
        QFETCH(int, algorithm);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, hex);
        QCOMPARE(hmac(DigestAlgorithm(algorithm), key, data).toHex(), hex);
    }

    void constantTimeCompare()
    {
        QVERIFY(constantTimeEquals("secret", "secret"));
        // Two empty inputs count as equal.
        QVERIFY(constantTimeEquals(QByteArray(), QByteArray()));
        QVERIFY(!constantTimeEquals("secret", "secreT"));
        // The shorter input is a full prefix of the longer one, so the length has to count as well
        // as the bytes.
        QVERIFY(!constantTimeEquals("secret", "secret1"));
        QVERIFY(!constantTimeEquals("", "a"));
    }

    void base64Url()
    {
        // The bytes fb ff 3e split into the 6-bit values 62, 63, 60 and 62, which give "-_8-", so
        // both characters that differ from plain base64 appear. The last byte 00 gives "AA".
        const QByteArray data = QByteArray::fromHex("fbff3e00");
        QCOMPARE(toBase64Url(data), QByteArray("-_8-AA"));
        QCOMPARE(fromBase64Url("-_8-AA").value(), data);
        // Encoding leaves the padding out, but decoding takes the text with or without it.
        QCOMPARE(fromBase64Url("-_8-AA==").value(), data);
        // The plain base64 characters + and / are refused, not read as - and _.
        QVERIFY(!fromBase64Url("+/8-AA"));
        QVERIFY(!fromBase64Url("ab$d"));
    }

    void randomBytes()
    {
        QCOMPARE(secureRandomBytes(0).size(), 0);
        const QByteArray a = secureRandomBytes(24);
        QCOMPARE(a.size(), 24);
        // Two independent draws of 24 bytes agree with a chance of 1 in 2^192, so this does not
        // fail by luck.
        QVERIFY(a != secureRandomBytes(24));
        // 24 bytes are 8 groups of 3, which give 8 * 4 = 32 characters with no padding needed.
        QCOMPARE(toBase64Url(a).size(), 32);
    }
};

QTEST_GUILESS_MAIN(TestCryptoBasics)
#include "tst_crypto_basics.moc"
