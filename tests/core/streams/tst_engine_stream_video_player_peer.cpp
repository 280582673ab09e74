#include "core/streams/engine_stream_video_player.h"
#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_status.h"
#include "peers/streams/fake_rtsp_camera.h"
#include "peers/streams/stalling_stream_source.h"
#include "peers/streams/stream_sources.h"
#include "platform/kelzo_exception.h"
#include "platform/mpv_engine_player.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/loopback.h"
#include "support/log_capture.h"
#include "support/sandbox.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <cerrno>
#include <clocale>
#include <cstring>

using namespace kelzo;
using namespace kelzo::streams;
using kelzo::test::StreamSource;

Q_DECLARE_METATYPE(StreamSource::Kind)

namespace {
constexpr int kFirstFrameWait_ms = 30000;

StreamVideoOptions options()
{
    StreamVideoOptions o;
    o.userAgent = QStringLiteral("kelzo-test");
    return o;
}

// The C library's numeric locale set to another for the life of the object,
// and back to "C", the program's, after it.
class NumericLocale
{
public:
    explicit NumericLocale(const QByteArray &name) : m_taken(std::setlocale(LC_NUMERIC, name.constData()) != nullptr) {}
    ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    NumericLocale(const NumericLocale &) = delete;
    NumericLocale &operator=(const NumericLocale &) = delete;
    bool taken() const { return m_taken; }

private:
    bool m_taken;
};

// The numeric locale that the environment names (LC_ALL, LC_NUMERIC, LANG).
QByteArray environmentNumericLocale()
{
    const NumericLocale environment("");
    return environment.taken() ? QByteArray(std::setlocale(LC_NUMERIC, nullptr)) : QByteArray("C");
}
} // namespace

class TestEngineStreamVideoPlayer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    StreamEngineRegistry &engines() { return m_sandbox.context().streamEngines(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_sandbox.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                                  std::make_shared<MpvVideoEngine>());
        engines().init();
    }

    // libmpv makes an instance only under the numeric locales "C" and
    // "C.UTF-8". Under the environment's own, when that is another (a user's
    // "de_DE.UTF-8"), the engine's error names it.
    void numericLocaleOfTheEngine_data()
    {
        QTest::addColumn<QByteArray>("numeric");
        QTest::addColumn<bool>("taken");
        QTest::newRow("C") << QByteArray("C") << true;
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << true;
        if (const QByteArray own = environmentNumericLocale(); own != "C" && own != "C.UTF-8")
            QTest::newRow("the environment's") << own << false;
    }
    void numericLocaleOfTheEngine()
    {
        QFETCH(QByteArray, numeric);
        QFETCH(bool, taken);
        QString error;
        {
            const NumericLocale scope(numeric);
            QVERIFY2(scope.taken(), numeric.constData());
            try {
                MpvEnginePlayer player;
            } catch (const KelzoException &e) {
                error = e.message();
            }
        }
        if (taken) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            QCOMPARE(error, QStringLiteral("The video engine libmpv works only under the numeric locale \"C\", and the "
                                           "program's is \"%1\"")
                                .arg(QString::fromLatin1(numeric)));
        }
    }

    void firstFrameFromLoopbackSources_data()
    {
        QTest::addColumn<StreamSource::Kind>("kind");
        QTest::newRow("mpeg-ts over http") << StreamSource::Kind::httpTs;
        QTest::newRow("mpeg-ts over udp") << StreamSource::Kind::udpTs;
        QTest::newRow("mjpeg over http") << StreamSource::Kind::mjpeg;
        QTest::newRow("hls") << StreamSource::Kind::hls;
        QTest::newRow("rtsp") << StreamSource::Kind::rtsp;
    }
    void firstFrameFromLoopbackSources()
    {
        QFETCH(StreamSource::Kind, kind);
        QString why;
        auto source = StreamSource::start(kind, &why);
        if (!source)
            QSKIP(qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        EngineStreamVideoPlayer player(engines());
        QSignalSpy first(&player, &StreamVideoPlayer::firstFrame);
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        QSignalSpy playing(&player, &StreamVideoPlayer::playingChanged);
        player.open(source->url(), options());
        QTRY_VERIFY_WITH_TIMEOUT(first.count() == 1 || !errors.isEmpty(), kFirstFrameWait_ms);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(first.first().first().toInt(), 320);
        QCOMPARE(player.state().width, 320);
        QCOMPARE(player.state().height, 240);
        QVERIFY(player.frame().has_value());
        QTRY_VERIFY(!player.picture().isNull());
        QTRY_VERIFY(player.state().playing);
        QCOMPARE(playing.first().first().toBool(), true);
        player.dispose();
        QVERIFY(!player.frame());
    }

    // A source that takes longer to start than the player gives one by
    // default, within the time-out its options name, plays.
    void slowStartWithinItsOwnTimeout()
    {
        QString why;
        auto camera = StreamSource::start(StreamSource::Kind::httpTs, &why);
        if (!camera)
            QSKIP(qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(camera->ready(), 15000);
        const QUrl upstream(camera->url());
        test::StallingStreamSource slow(test::StallingStreamSource::delayed,
                                        upstream.host() + QLatin1Char(':') + QString::number(upstream.port()), 17000);
        QVERIFY(slow.isListening());
        EngineStreamVideoPlayer player(engines());
        QSignalSpy first(&player, &StreamVideoPlayer::firstFrame);
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        StreamVideoOptions ownTimeout = options();
        ownTimeout.timeout = 30000;
        player.open(slow.url(QStringLiteral("http"), upstream.path().mid(1)), ownTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(first.count() == 1 || !errors.isEmpty(), 17000 + kFirstFrameWait_ms);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        player.dispose();
    }

    void sourceGoneEndsTheStream()
    {
        QString why;
        auto source = StreamSource::start(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        EngineStreamVideoPlayer player(engines());
        QSignalSpy first(&player, &StreamVideoPlayer::firstFrame);
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        QSignalSpy completed(&player, &StreamVideoPlayer::completedChanged);
        player.open(source->url(), options());
        QTRY_VERIFY_WITH_TIMEOUT(first.count() == 1, kFirstFrameWait_ms);
        source->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        QVERIFY2(errors.first().first().toString().startsWith("Stream ended"), qPrintable(errors.first().first().toString()));
        QCOMPARE(completed.last().first().toBool(), true);
        QVERIFY(!player.state().playing);
    }

    void openFailuresCarryEngineDetail()
    {
        const test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        const int port = closed.port();
        test::LogCapture log;
        EngineStreamVideoPlayer player(engines());
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        player.open(QStringLiteral("rtsp://admin:s3cret@127.0.0.1:%1/ch1").arg(port), options());
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        const QString message = errors.first().first().toString();
        QVERIFY2(message.startsWith("Could not open stream: "), qPrintable(message));
        // The decoder library's words for the refusal are the system's, in the user's language.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))), qPrintable(message));
        QVERIFY(!message.contains("s3cret"));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains("s3cret"), qPrintable(line));
    }

    void loginRejectedByCameraIsTerminal()
    {
        test::RejectingRtspCamera camera;
        EngineStreamVideoPlayer player(engines());
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        player.open(camera.url(), options());
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        const QString message = errors.first().first().toString();
        QCOMPARE(terminalStatusForStreamOpenError(message).value_or(message), StreamStatus::loginFailed);
    }

    void supersededOpenReportsNothing()
    {
        QString why;
        auto source = StreamSource::start(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        // A server that accepts and never answers keeps the first open preparing.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        EngineStreamVideoPlayer player(engines());
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        QSignalSpy first(&player, &StreamVideoPlayer::firstFrame);
        player.open(QStringLiteral("http://127.0.0.1:%1/never").arg(silent.serverPort()), options());
        QTRY_VERIFY(silent.hasPendingConnections());
        player.open(source->url(), options());
        silent.close();
        QTRY_VERIFY_WITH_TIMEOUT(first.count() == 1, kFirstFrameWait_ms);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));

        // A stop right after an open: nothing is reported and the picture is gone.
        player.open(source->url(), options());
        player.stop();
        QTest::qWait(300);
        QVERIFY(errors.isEmpty());
        QVERIFY(!player.frame());
        player.dispose();
        player.dispose();
        player.open(source->url(), options());
        QVERIFY(!player.frame());
    }

    void localAddressesNeverReachTheEngine_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("file") << "file:///etc/hostname" << "Unsupported stream URL";
        QTest::newRow("bare path") << "/etc/hostname" << "Invalid stream URL";
        QTest::newRow("engine protocol") << "memory://abc" << "Unsupported stream URL";
    }
    void localAddressesNeverReachTheEngine()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        EngineStreamVideoPlayer player(engines());
        QSignalSpy errors(&player, &StreamVideoPlayer::errorOccurred);
        player.open(url, options());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), message);
    }

    void engineOptionMapping()
    {
        QCOMPARE(MpvEnginePlayer::mpvOptionFor("avformat.rtsp_transport"), QStringLiteral("rtsp-transport"));
        QCOMPARE(MpvEnginePlayer::mpvOptionFor("avformat.fflags"), QStringLiteral("demuxer-lavf-o fflags"));
        QCOMPARE(MpvEnginePlayer::mpvOptionFor("avio.reconnect"), QStringLiteral("stream-lavf-o reconnect"));
        QCOMPARE(MpvEnginePlayer::mpvOptionFor("avformat.safe"), QString());
        QCOMPARE(MpvEnginePlayer::hwdecFor({"VAAPI", "CUDA", "VDPAU", "hap", "FFmpeg", "dav1d"}),
                 QStringLiteral("vaapi-copy,nvdec-copy,vdpau-copy"));
        QCOMPARE(MpvEnginePlayer::hwdecFor({"FFmpeg", "dav1d"}), QStringLiteral("no"));
    }

    void ffmpegFailureLines()
    {
        QVERIFY(EngineStreamVideoPlayer::isFfmpegFailureLine("[ffmpeg] tcp: Connection refused"));
        QVERIFY(EngineStreamVideoPlayer::isFfmpegFailureLine("[FFmpeg] http: HTTP error 404 Not Found"));
        QVERIFY(!EngineStreamVideoPlayer::isFfmpegFailureLine("[ffmpeg] stream 0: probing"));
        QVERIFY(!EngineStreamVideoPlayer::isFfmpegFailureLine("[cplayer] Connection refused"));
    }
};

QTEST_GUILESS_MAIN(TestEngineStreamVideoPlayer)
#include "tst_engine_stream_video_player_peer.moc"
