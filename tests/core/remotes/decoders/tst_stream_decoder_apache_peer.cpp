// The decoder clients against Apache httpd's own Digest and Basic logins, with
// the decoder's CGI reads and writes behind them, and curl's Digest header as
// the reference for ours. (httpd offers Digest only with qop "auth" and MD5;
// the other challenge forms are met by the fake decoder's test.)
#include "core/remotes/decoders/client.h"
#include "peers/apache_peer.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;
using kelzo::test::ApachePeer;
using kelzo::test::readError;
using kelzo::test::waitTask;

namespace {

const QString kUser = QStringLiteral("admin");
const QString kPassword = QStringLiteral("s3cret");

QString digestParam(const QString &header, const char *name)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"?([^\",]*)").arg(QLatin1String(name)));
    return re.match(header).captured(1);
}

// The names of a Digest header's fields, sorted.
QStringList digestFieldNames(const QString &header)
{
    static const QRegularExpression field(QStringLiteral("(\\w+)=(?:\"[^\"]*\"|[^\\s,]+)"));
    QStringList names;
    for (auto it = field.globalMatch(header); it.hasNext();)
        names.append(it.next().captured(1));
    names.sort();
    return names;
}

// The server writes its log line after the reply has gone out.
QStringList accessLog(const ApachePeer &apache, int lines)
{
    [[maybe_unused]] const bool complete = QTest::qWaitFor([&] { return apache.accessLog().size() >= lines; }, 5000);
    return apache.accessLog();
}

QString authorizationOf(const QString &logLine)
{
    return logLine.section(u' ', 1);
}

// The log's granted Digest requests in the order of their nonce count: httpd
// logs each request as it ends, so on a loaded machine a line can come before
// the line of the request sent ahead of it.
QStringList grantedByCount(const QStringList &log)
{
    QStringList granted = log.filter(QRegularExpression(QStringLiteral("^200 Digest ")));
    std::sort(granted.begin(), granted.end(), [](const QString &a, const QString &b) {
        return digestParam(authorizationOf(a), "nc") < digestParam(authorizationOf(b), "nc");
    });
    return granted;
}

} // namespace

class TestStreamDecoderApachePeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (ApachePeer::httpdPath().isEmpty())
            QFAIL("apache2 is not installed (scripts/setup.sh installs it)");
    }

    void digestRetriesOnceThenPreauthorisesLikeCurl()
    {
        ApachePeer apache;
        QVERIFY2(apache.startDecoder(kUser, kPassword, {}), qPrintable(apache.error()));
        Vlm4417Client client(apache.hostAndPort(), kUser, kPassword);

        const VlmStatus status = waitTask(client.getStatus());
        QCOMPARE(status.deviceName, QStringLiteral("Lobby"));
        QCOMPARE(status.wndnum, 2);
        waitTask(client.getVopos());
        const QStringList log = accessLog(apache, 3);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.count(QStringLiteral("401 -")), 1);
        const QStringList granted = grantedByCount(log);
        QCOMPARE(granted.size(), 2);
        const QString first = authorizationOf(granted.at(0));
        QCOMPARE(digestParam(first, "nc"), QStringLiteral("00000001"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(digestParam(first, "cnonce")).hasMatch());
        QCOMPARE(digestParam(first, "realm"), QStringLiteral("decoder"));
        QCOMPARE(digestParam(first, "uri"), QStringLiteral("/get_status"));
        // The next request goes with the same nonce, counted on, and meets no 401.
        QCOMPARE(digestParam(authorizationOf(granted.at(1)), "nc"), QStringLiteral("00000002"));
        QCOMPARE(apache.cgiLog(), QStringList({QStringLiteral("/get_status "), QStringLiteral("/get_vopos ")}));

        // curl's header for the same server carries the same fields.
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("--digest"), QStringLiteral("-u"),
                                            kUser + u':' + kPassword,
                                            QStringLiteral("http://%1/get_status").arg(apache.hostAndPort())});
        QVERIFY(curl.waitForFinished(10000));
        QCOMPARE(curl.exitCode(), 0);
        // curl's two requests follow the three read above, in either order.
        const QStringList curlGranted = accessLog(apache, 5).mid(3).filter(QRegularExpression(QStringLiteral("^200 ")));
        QCOMPARE(curlGranted.size(), 1);
        const QString reference = authorizationOf(curlGranted.at(0));
        QVERIFY2(reference.startsWith(QStringLiteral("Digest ")), qPrintable(reference));
        QCOMPARE(digestFieldNames(first), digestFieldNames(reference));
    }

    void digestChallengeForms_data()
    {
        QTest::addColumn<bool>("alsoBasic");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");   // empty: the read succeeds
        QTest::addColumn<int>("requests");
        QTest::newRow("qop auth") << false << kPassword << "" << 2;
        QTest::newRow("wrong password") << false << "nope" << "Digest auth failed (401)" << 2;
        // Two challenges in one 401 (Qt hands them over joined in one value): no retry.
        QTest::newRow("digest beside basic") << true << kPassword << "Digest auth failed (401)" << 1;
    }
    void digestChallengeForms()
    {
        QFETCH(bool, alsoBasic);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(int, requests);
        ApachePeer apache;
        ApachePeer::DecoderOptions options;
        options.alsoBasic = alsoBasic;
        QVERIFY2(apache.startDecoder(kUser, kPassword, options), qPrintable(apache.error()));
        Vlm4417Client client(apache.hostAndPort(), kUser, password);
        if (error.isEmpty())
            QCOMPARE(waitTask(client.getStatus()).version, QStringLiteral("1.2"));
        else
            QCOMPARE(readError(client.getStatus()), error);
        const QStringList log = accessLog(apache, requests);
        QCOMPARE(log.size(), requests);
        // The request without a login met the challenge. httpd logs each
        // request as it ends, and on a loaded machine the retry's line can
        // come first.
        QCOMPARE(log.count(QStringLiteral("401 -")), 1);
    }

    void setQueriesReachTheCgiAsSent()
    {
        ApachePeer apache;
        QVERIFY2(apache.startDecoder(kUser, kPassword, {}), qPrintable(apache.error()));
        std::unique_ptr<VlmDecoderCgi> client =
            makeDecoderClient(QStringLiteral("-19"), apache.hostAndPort(), kUser, kPassword);
        const VlmCgiResult set = waitTask(client->applyPlaylistUris({QStringLiteral("rtsp://cam one/a~b")}));
        QVERIFY2(set.ok, qPrintable(set.message.value_or(QString())));
        const QStringList cgi = apache.cgiLog();
        QCOMPARE(cgi.size(), 2);
        QCOMPARE(cgi.at(0), QStringLiteral("/get_playlist "));
        QVERIFY2(cgi.at(1).startsWith(QStringLiteral("/set_playlist wnd=4&uri0=rtsp%3A%2F%2Fcam+one%2Fa~b&uri0_cache=")),
                 qPrintable(cgi.at(1)));
        // Every request after the first login went with a valid digest.
        const QStringList log = accessLog(apache, 3);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.count(QStringLiteral("401 -")), 1);
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^200 "))).size(), 2);
    }

    void basicIsSentUpFront()
    {
        ApachePeer apache;
        ApachePeer::DecoderOptions options;
        options.auth = ApachePeer::DecoderOptions::Auth::Basic;
        QVERIFY2(apache.startDecoder(kUser, kPassword, options), qPrintable(apache.error()));
        Vlm581Client client(apache.hostAndPort(), kUser, kPassword);
        QCOMPARE(waitTask(client.getStatus()).deviceName, QStringLiteral("Lobby"));
        QCOMPARE(accessLog(apache, 1), QStringList{QStringLiteral("200 Basic YWRtaW46czNjcmV0")});

        Vlm581Client wrong(apache.hostAndPort(), kUser, QStringLiteral("nope"));
        QCOMPARE(readError(wrong.getStatus()), QStringLiteral("Basic auth failed (401)"));
        QCOMPARE(accessLog(apache, 2).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStreamDecoderApachePeer)
#include "tst_stream_decoder_apache_peer.moc"
