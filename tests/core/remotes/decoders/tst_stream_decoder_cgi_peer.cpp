/*
 * Drives the decoder clients against a fake decoder and checks both ends: what a client returns or
 * throws, and which requests the fake recorded. A test chooses the login kind, sets nonce, qop,
 * algorithm or failing paths on the fake, and builds a client on its address once it listens. The
 * recorded requests stay in order of arrival, so retries and stopped sequences are found by index
 * and count, and one extra request shifts the numbers after it. Set queries also change the fake's
 * state, which later reads confirm. The demo test at the end needs no fake.
 */
#include "core/remotes/decoders/client.h"
#include "peers/decoders/fake_decoder.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;
using kelzo::test::FakeDecoder;
using kelzo::test::readError;
using kelzo::test::waitTask;

namespace {

// Takes one field out of a Digest header, quoted or bare: the value runs up to the next quote or
// comma. The \b keeps a name from matching the tail of a longer one, as nonce would in cnonce. A
// missing field gives an empty string, so a comparison with a real value fails.
QString digestParam(const QByteArray &header, const char *name)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"?([^\",]*)").arg(QLatin1String(name)));
    return re.match(QString::fromUtf8(header)).captured(1);
}

} // namespace

class TestStreamDecoderCgiPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digestLoginRetriesOnceThenPreauthorises()
    {
        FakeDecoder decoder(FakeDecoder::Auth::Digest);
        QVERIFY(decoder.listen());
        Vlm4417Client client(QStringLiteral(" ") + decoder.address(), decoder.user, decoder.password);
        QCOMPARE(client.baseUrl(), QStringLiteral("http://") + decoder.address());

        const VlmStatus status = waitTask(client.getStatus());
        QCOMPARE(status.deviceName, QStringLiteral("Lobby"));
        QCOMPARE(status.wndnum, 2);
        // One read takes two requests: the first goes out bare and draws the 401 with the nonce,
        // the second repeats it with the login.
        QCOMPARE(decoder.requests().size(), 2);
        QVERIFY(!decoder.requests().at(0).hasHeader("Authorization"));
        const QByteArray first = decoder.requests().at(1).header("Authorization");
        QCOMPARE(digestParam(first, "nc"), QStringLiteral("00000001"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(digestParam(first, "cnonce")).hasMatch());
        QCOMPARE(digestParam(first, "opaque"), QStringLiteral("op4que"));

        waitTask(client.getVopos());
        QCOMPARE(decoder.requests().size(), 3);
        // The nonce is still good, so this read costs one request and carries count 2.
        QCOMPARE(digestParam(decoder.requests().at(2).header("Authorization"), "nc"), QStringLiteral("00000002"));

        // A new nonce: one 401, one retry, and the count runs on.
        decoder.nonce = QStringLiteral("n0nce-2");
        // Request 4 still uses the old nonce, with count 3, and is refused; request 5 answers the
        // new nonce with count 4. The count does not start again at 1.
        waitTask(client.getPlaylist());
        QCOMPARE(decoder.requests().size(), 5);
        QCOMPARE(digestParam(decoder.requests().at(4).header("Authorization"), "nc"), QStringLiteral("00000004"));
    }

    // The empty cells matter: without a qop in the challenge the answer must leave qop out, and
    // without an algorithm it must name MD5.
    void digestChallengeForms_data()
    {
        QTest::addColumn<QString>("qop");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");   // empty: the read succeeds
        QTest::newRow("qop auth") << "auth" << "" << "s3cret" << "";
        QTest::newRow("no qop") << "" << "" << "s3cret" << "";
        QTest::newRow("MD5-sess named") << "auth" << "MD5-sess" << "s3cret" << "";
        QTest::newRow("auth and auth-int offered") << "auth,auth-int" << "MD5" << "s3cret" << "";
        QTest::newRow("wrong password") << "auth" << "" << "nope" << "Digest auth failed (401)";
    }
    void digestChallengeForms()
    {
        QFETCH(QString, qop);
        QFETCH(QString, algorithm);
        QFETCH(QString, password);
        QFETCH(QString, error);
        FakeDecoder decoder(FakeDecoder::Auth::Digest);
        decoder.qop = qop;
        decoder.algorithm = algorithm;
        QVERIFY(decoder.listen());
        Vlm4417Client client(decoder.address(), decoder.user, password);
        if (error.isEmpty()) {
            QCOMPARE(waitTask(client.getStatus()).version, QStringLiteral("1.2"));
        } else {
            QCOMPARE(readError(client.getStatus()), error);
            QCOMPARE(decoder.requests().size(), 2);   // one retry only
        }
        // Index 1 is the retry. It exists in both branches, so the header's form is checked for
        // the refused password too.
        const QByteArray header = decoder.requests().at(1).header("Authorization");
        QCOMPARE(header.contains("qop=auth"), !qop.isEmpty());
        QCOMPARE(digestParam(header, "algorithm"), algorithm.isEmpty() ? QStringLiteral("MD5") : algorithm);
    }

    void basicLoginIsSentUpFront()
    {
        FakeDecoder decoder(FakeDecoder::Auth::Basic);
        QVERIFY(decoder.listen());
        Vlm581Client client(decoder.address(), decoder.user, decoder.password);
        QCOMPARE(waitTask(client.getStatus()).deviceName, QStringLiteral("Lobby"));
        // Basic needs nothing from the server beforehand, so the login goes with the first request
        // and no 401 comes before it.
        QCOMPARE(decoder.requests().size(), 1);
        QCOMPARE(decoder.requests().at(0).header("Authorization"), "Basic YWRtaW46czNjcmV0");

        // The three clients share one fake and its growing request list, which is why the newest
        // header is read with last().
        Vlm581Client wrong(decoder.address(), decoder.user, QStringLiteral("nope"));
        QCOMPARE(readError(wrong.getStatus()), QStringLiteral("Basic auth failed (401)"));
        // An empty password is sent empty, never replaced by a built-in one.
        Vlm581Client empty(decoder.address(), QString(), QString());
        QCOMPARE(readError(empty.getVopos()), QStringLiteral("Basic auth failed (401)"));
        QCOMPARE(decoder.requests().last().header("Authorization"), "Basic Og==");
    }

    void setQueriesArriveInOrderAndChangeTheDecoder()
    {
        for (const bool digest : {true, false}) {
            FakeDecoder decoder(digest ? FakeDecoder::Auth::Digest : FakeDecoder::Auth::Basic);
            QVERIFY(decoder.listen());
            std::unique_ptr<VlmDecoderCgi> client = makeDecoderClient(digest ? QStringLiteral("-19") : QStringLiteral("-20"),
                                                                      decoder.address(), decoder.user, decoder.password);
            // The empty second entry must still be sent, as uri1= with its own cache field. In the
            // first, the space becomes a plus, the colon and slashes are percent-encoded and the
            // tilde stays.
            const VlmCgiResult set = waitTask(client->applyPlaylistUris({QStringLiteral("rtsp://cam one/a~b"), QString()}));
            QVERIFY2(set.ok, qPrintable(set.message.value_or(QString())));
            const QByteArray target = decoder.targets().last();
            QVERIFY2(target.startsWith("/set_playlist?wnd=4&uri0=rtsp%3A%2F%2Fcam+one%2Fa~b&uri0_cache=500&uri0_audio=1"
                                       "&uri0_pindex=0&uri1=&uri1_cache=500"),
                     target.constData());
            QCOMPARE(waitTask(client->getPlaylist()).uris.at(0).uri, QStringLiteral("rtsp://cam one/a~b"));

            const VlmVopos vopos = waitTask(client->getVopos());
            QVERIFY(waitTask(client->setVopos(vopos)).ok);
            const QByteArray voposTarget = decoder.targets().last();
            // The first field follows the question mark and each further one an ampersand, so 23
            // ampersands make the 24 fields of the Digest client and 27 make the 28 of the Basic
            // one.
            QCOMPARE(voposTarget.count('&') + 1, digest ? 24 : 28);
            QVERIFY(voposTarget.startsWith(digest ? "/set_vopos?enable=0&screewidth=1920&screeheight=1080&wnd=4&voposx0=0"
                                                  : "/set_vopos?enable=0&screewidth=1920&screeheight=1080&wndnum=4&voposx0=0"));
        }
    }

    // The requests column counts the failing request too: a refused set_playlist comes second, so
    // the geometry is neither read nor written. A refused set_vopos comes fourth, after the
    // playlist write has gone through, and its message says so with "after wnd=4". An empty
    // message means success.
    void layoutPresetTakesFourRequestsAndStopsAtFirstFailure_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        QTest::newRow("all pass") << "" << 0 << 4 << "";
        QTest::newRow("playlist read") << "/get_playlist" << 404 << 1
                                       << "applyLayoutPreset failed: HTTP 404 for /get_playlist";
        QTest::newRow("playlist write") << "/set_playlist" << 403 << 2 << "set_playlist failed: HTTP 403 for /set_playlist";
        QTest::newRow("geometry write") << "/set_vopos" << 404 << 4
                                        << "set_vopos failed after wnd=4: set_vopos failed: HTTP 404 for /set_vopos";
        // A redirect counts as a failure and is not followed, so the count stays at 2.
        QTest::newRow("redirect to a login page") << "/set_playlist" << 302 << 2
                                                  << "set_playlist failed: HTTP 302 for /set_playlist";
    }
    void layoutPresetTakesFourRequestsAndStopsAtFirstFailure()
    {
        QFETCH(QString, failing);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QString, message);
        FakeDecoder decoder(FakeDecoder::Auth::Basic);
        if (!failing.isEmpty())
            decoder.failPath.insert(failing, status);
        QVERIFY(decoder.listen());
        Vlm581Client client(decoder.address(), decoder.user, decoder.password);
        const VlmCgiResult result = waitTask(client.applyLayoutPreset(VlmDecoderLayouts::builtInPresets().at(1)));
        QCOMPARE(result.ok, message.isEmpty());
        QCOMPARE(result.message.value_or(QString()), message);
        QStringList paths;
        // Cuts the query off. A target without a question mark gives -1 and is kept whole.
        for (const QByteArray &t : decoder.targets())
            paths.append(QString::fromUtf8(t.left(t.indexOf('?') < 0 ? t.size() : t.indexOf('?'))));
        QCOMPARE(paths, (QStringList{"/get_playlist", "/set_playlist", "/get_vopos", "/set_vopos"}.mid(0, requests)));
        if (message.isEmpty()) {
            // On a 1920 wide screen the second of two columns starts at 1920 / 2 = 960. The names
            // count from 0, so show3 belongs to the fourth window.
            QCOMPARE(decoder.vopos.value("voposx1"), QStringLiteral("960"));
            QCOMPARE(decoder.vopos.value("show3"), QStringLiteral("1"));
        }
    }

    void transportFailures()
    {
        FakeDecoder decoder(FakeDecoder::Auth::Basic);
        QVERIFY(decoder.listen());
        decoder.failPath.insert(QStringLiteral("/get_status"), 500);
        Vlm581Client client(decoder.address(), decoder.user, decoder.password);
        // A plain read throws its failure, unlike applyLayoutPreset, which returns it in the
        // result.
        try {
            waitTask(client.getStatus());
            QFAIL("a 500 reply must fail");
        } catch (const HttpError &e) {
            QCOMPARE(e.kind(), HttpErrorKind::badResponse);
            QVERIFY(!e.message().startsWith(QLatin1String("HTTP 500 for")));
        }
        // With the handler emptied, this default reply takes the place of the 500 set above. Its
        // status is 200, so what fails now is the parsing.
        decoder.peer().setDefaultReply(kelzo::test::HttpPeerReply::text(200, "not xml"));
        decoder.peer().setHandler({});
        QVERIFY(readError(client.getStatus()).startsWith(QLatin1String("Unreadable XML reply")));
    }

    void demoClientKeepsItsState()
    {
        // No part of an IPv4 address can exceed 255, so this one reaches no device; with it the
        // factory hands out a demo client.
        std::unique_ptr<VlmDecoderCgi> demo =
            makeDecoderClient(QStringLiteral("-20"), QStringLiteral("999.999.999.999"), QString(), QString());
        QCOMPARE(waitTask(demo->getStatus()).deviceName, QStringLiteral("VLM-581 QT4NDI (demo)"));
        QCOMPARE(waitTask(demo->getVopos()).windows.at(1).show, 0);
        // The preset must last inside the client object: the reads after it find four windows, the
        // fourth at x 960, and the playlist's wnd at 4 as well.
        QVERIFY(waitTask(demo->applyLayoutPreset(VlmDecoderLayouts::builtInPresets().at(1))).ok);
        const VlmVopos after = waitTask(demo->getVopos());
        QCOMPARE(after.wndnum, 4);
        QCOMPARE(after.windows.at(3).x, 960);
        QCOMPARE(waitTask(demo->getPlaylist()).wnd, 4);
    }
};

QTEST_GUILESS_MAIN(TestStreamDecoderCgiPeer)
#include "tst_stream_decoder_cgi_peer.moc"
