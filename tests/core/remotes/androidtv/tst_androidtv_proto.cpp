// The Android TV remote messages: byte vectors of the builders, the decoder's
// errors, the frame reader over split and joined chunks, our frames read by
// protoc's raw decoder, and the client certificate as openssl prints it.
#include "core/crypto/self_signed_identity.h"
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/remotes/androidtv/atv_remote_proto.h"
#include "support/wait_task.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::androidtv;

Q_DECLARE_METATYPE(std::function<QByteArray()>)

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// protoc --decode_raw of a message; empty when protoc is missing.
QString decodeRaw(const QByteArray &message, QString *error)
{
    const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
    if (protoc.isEmpty())
        return QString();
    QProcess process;
    process.start(protoc, {QStringLiteral("--decode_raw")});
    process.write(message);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        *error = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestAndroidTvProto : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void vectors_data()
    {
        QTest::addColumn<std::function<QByteArray()>>("build");
        QTest::addColumn<QByteArray>("expected");
        using P = AtvRemoteProto;
        QTest::newRow("varint 0") << std::function([] { return P::varint(0); }) << bytes({0x00});
        QTest::newRow("varint 127") << std::function([] { return P::varint(127); }) << bytes({0x7F});
        QTest::newRow("varint 128") << std::function([] { return P::varint(128); }) << bytes({0x80, 0x01});
        QTest::newRow("varint 300") << std::function([] { return P::varint(300); }) << bytes({0xAC, 0x02});
        QTest::newRow("key inject") << std::function([] { return P::frame(P::remoteKeyInject(19)); })
                                    << bytes({0x06, 0x52, 0x04, 0x08, 0x13, 0x10, 0x03});
        QTest::newRow("ping response") << std::function([] { return P::frame(P::remotePingResponse(0)); })
                                       << bytes({0x04, 0x4A, 0x02, 0x08, 0x00});
        QTest::newRow("pairing outer") << std::function([] { return P::pairingOuter(40, {}).left(5); })
                                       << bytes({0x08, 0x02, 0x10, 0xC8, 0x01});
        QTest::newRow("set active") << std::function([] { return P::remoteSetActive(615); })
                                    << bytes({0x12, 0x03, 0x08, 0xE7, 0x04});
        // One code point outside the basic plane: start and end are 0.
        QTest::newRow("text emoji") << std::function([] { return P::remoteText(QStringLiteral("\U0001F600"), 5, 9); })
                                    << (bytes({0xAA, 0x01, 0x14, 0x08, 0x09, 0x10, 0x05, 0x1A, 0x0E, 0x08, 0x01, 0x12,
                                               0x0A, 0x08, 0x00, 0x10, 0x00, 0x1A, 0x04})
                                        + QStringLiteral("\U0001F600").toUtf8());
    }
    void vectors()
    {
        QFETCH(std::function<QByteArray()>, build);
        QFETCH(QByteArray, expected);
        QCOMPARE(build().toHex(' '), expected.toHex(' '));
    }

    void argumentErrors()
    {
        QVERIFY_THROWS_EXCEPTION(AtvArgumentError, AtvRemoteProto::varint(-1));
        QVERIFY_THROWS_EXCEPTION(AtvArgumentError, AtvRemoteProto::remoteText(QString(), 0, 0));
    }

    void decodeErrors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("tag alone") << bytes({0x08}) << "Truncated or oversized varint";
        QTest::newRow("field 0") << bytes({0x00}) << "Invalid protobuf field 0";
        QTest::newRow("wire type 3") << bytes({0x0B}) << "Unsupported protobuf wire type 3";
        QTest::newRow("short 64-bit") << bytes({0x09, 1, 2, 3}) << "Truncated 64-bit protobuf field";
        QTest::newRow("short 32-bit") << bytes({0x0D, 1, 2}) << "Truncated 32-bit protobuf field";
        QTest::newRow("short bytes") << bytes({0x0A, 0x05, 1}) << "Truncated protobuf field";
        QTest::newRow("huge length") << bytes({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})
                                     << "Truncated protobuf field";
        QTest::newRow("varint past 64 bits") << (bytes({0x08}) + QByteArray(10, char(0x80)) + bytes({0x01}))
                                             << "Truncated or oversized varint";
    }
    void decodeErrors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, error);
        try {
            AtvRemoteProto::decode(input);
            QFAIL("decoded");
        } catch (const AtvFormatError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void decodeKeepsWireOrder()
    {
        QVERIFY(AtvRemoteProto::decode({}).isEmpty());
        const QByteArray message = AtvRemoteProto::message(
            {AtvRemoteProto::uintField(3, 7), AtvRemoteProto::stringField(1, QStringLiteral("é")),
             AtvRemoteProto::uintField(3, 8), bytes({0x0D, 1, 2, 3, 4})});
        const QList<AtvProtoField> fields = AtvRemoteProto::decode(message);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0].number, 3);
        QCOMPARE(*fields[0].varint, 7u);
        QCOMPARE(QString::fromUtf8(*fields[1].bytes), QStringLiteral("é"));
        QCOMPARE(*fields[2].varint, 8u);
        QCOMPARE(*fields[3].bytes, bytes({1, 2, 3, 4}));
        QCOMPARE(AtvRemoteProto::firstVarint(fields, 3), 7u);
    }

    void frameReader()
    {
        using P = AtvRemoteProto;
        const QList<QByteArray> messages{P::remoteKeyInject(19), QByteArray(), P::remoteText(QStringLiteral("it's"), 1, 2),
                                         QByteArray(300, 'x')};
        QByteArray stream;
        for (const QByteArray &m : messages)
            stream += P::frame(m);
        // One byte at a time, then everything in one chunk.
        AtvFrameReader split;
        QList<QByteArray> got;
        for (char c : stream)
            got += split.feed(QByteArray(1, c));
        QCOMPARE(got, messages);
        split.finish();
        AtvFrameReader joined;
        QCOMPARE(joined.feed(stream), messages);

        AtvFrameReader partial;
        QVERIFY(partial.feed(stream.left(4)).isEmpty());
        QVERIFY_THROWS_EXCEPTION(AtvFormatError, partial.finish());
    }

    void frameReaderLimits()
    {
        AtvFrameReader atLimit;
        QVERIFY(atLimit.feed(AtvRemoteProto::varint(16777216)).isEmpty());
        const auto failure = [](const QByteArray &chunk) {
            AtvFrameReader reader;
            try {
                reader.feed(chunk);
            } catch (const AtvFormatError &e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(failure(AtvRemoteProto::varint(16777217)), QStringLiteral("ATV protobuf frame is too large"));
        // A prefix that never ends fails instead of waiting for ever.
        QVERIFY(!failure(QByteArray(11, char(0x80))).isEmpty());
        AtvFrameReader nineBytes;
        QVERIFY(nineBytes.feed(QByteArray(9, char(0x80))).isEmpty());
    }

    void protocReadsOurMessages()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("protoc")).isEmpty())
            QSKIP("protoc is not installed (package protobuf-compiler)");
        using P = AtvRemoteProto;
        const struct {
            QByteArray message;
            QStringList lines;
        } cases[] = {
            // protoc reads "atvremote" as a nested message of its own; the client
            // name shows that field 10 holds the request.
            {P::pairingRequest(), {"1: 2", "2: 200", "10 {", "2: \"Kelzo Control\""}},
            {P::pairingOptions(), {"20 {", "1 {", "1: 3", "2: 6", "3: 1"}},
            {P::pairingConfiguration(), {"30 {", "2: 1"}},
            {P::pairingSecret(QByteArray(32, '\x01')), {"40 {", "1: \"\\001\\001"}},
            {P::remoteConfigure(615), {"1 {", "1: 615", "2 {", "3: 1", "4: \"1\"", "5 {", "6: \"1.0.0\""}},
            {P::remoteKeyInject(224), {"10 {", "1: 224", "2: 3"}},
            {P::remoteAppLink(QStringLiteral("https://www.youtube.com")), {"90 {", "1: \"https://www.youtube.com\""}},
            {P::remoteText(QStringLiteral("abc"), 4, 6), {"21 {", "1: 6", "2: 4", "3 {", "1: 1", "2 {", "1: 2", "3: \"abc\""}},
        };
        for (const auto &c : cases) {
            QString error;
            const QString text = decodeRaw(c.message, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            for (const QString &line : c.lines)
                QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in\n") + text));
        }
    }

    void identityAsOpensslPrintsIt()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is not installed");
        const AtvIdentity identity = test::waitTask(AtvRemoteCert::generateIdentity());
        QVERIFY(identity.certPem.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\n")));
        QVERIFY(identity.keyPem.startsWith(QStringLiteral("-----BEGIN PRIVATE KEY-----\n")));
        QProcess x509;
        x509.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-text"),
                                               QStringLiteral("-dates")});
        x509.write(identity.certPem.toLatin1());
        x509.closeWriteChannel();
        QVERIFY(x509.waitForFinished(10000));
        const QString text = QString::fromUtf8(x509.readAllStandardOutput());
        for (const char *line : {"Version: 3 (0x2)", "Signature Algorithm: sha256WithRSAEncryption",
                                 "Issuer: CN = Kelzo Control", "Subject: CN = Kelzo Control", "Public-Key: (2048 bit)",
                                 "Exponent: 65537", "X509v3 Subject Alternative Name", "DNS:kelzo-control"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        const QRegularExpression dates(QStringLiteral("notBefore=(.+)\nnotAfter=(.+)\n"));
        const QRegularExpressionMatch m = dates.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        const auto parse = [](QString s) {
            s = s.simplified().remove(QStringLiteral(" GMT"));
            return QDateTime::fromString(s, QStringLiteral("MMM d HH:mm:ss yyyy"));
        };
        QCOMPARE(parse(m.captured(1)).daysTo(parse(m.captured(2))), 3650);

        // The numbers read back: 65537 and a 2048-bit modulus with its top bit
        // set, written without a sign byte.
        const AtvRsaNumbers numbers = AtvRemoteCert::rsaPublicNumbers(identity.certPem);
        QCOMPARE(numbers.exponent, bytes({0x01, 0x00, 0x01}));
        QCOMPARE(numbers.modulus.size(), 256);
        QVERIFY(quint8(numbers.modulus.at(0)) & 0x80);
        // DER back to PEM gives the same certificate.
        const QSslCertificate cert(identity.certPem.toLatin1());
        QCOMPARE(AtvRemoteCert::derToPem(cert.toDer()) + QLatin1Char('\n'), identity.certPem);
        QVERIFY_THROWS_EXCEPTION(AtvFormatError, AtvRemoteCert::rsaPublicNumbers(QStringLiteral("nonsense")));
    }
};

QTEST_GUILESS_MAIN(TestAndroidTvProto)
#include "tst_androidtv_proto.moc"
