#include "core/streams/stream_mpv_options.h"
#include "core/streams/stream_url.h"

#include <QtTest>

using namespace kelzo::streams;

namespace {
QString props(const OrderedTextMap &m)
{
    QStringList out;
    for (const auto &[k, v] : m.items())
        out << k + "=" + v;
    return out.join(';');
}
const QString kBase = "video.decoder=shader_resource=0;avformat.strict=experimental;avformat.safe=0;avio.reconnect=1;"
                      "avio.reconnect_delay_max=7;avformat.extension_picky=0;avformat.allowed_segment_extensions=ALL;"
                      "avformat.rtsp_transport=tcp";
} // namespace

class TestStreamOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");
        QTest::newRow("no- prefix") << "no-cache" << "cache=no";
        QTest::newRow("dashes and no-=yes") << "--no-cache=yes" << "cache=no";
        QTest::newRow("no-=no kept") << "no-cache=no" << "no-cache=no";
        QTest::newRow("flag") << "--untimed" << "untimed=yes";
        QTest::newRow("quoted value with # and blanks") << "title=\"Lobby # cam\" x=1 # comment y=2" << "title=Lobby # cam;x=1";
        QTest::newRow("apostrophes") << "title='a b'" << "title=a b";
        QTest::newRow("empty quotes give nothing") << "\"\" a=1" << "a=1";
        QTest::newRow("unclosed quote kept") << "a='x y" << "a=x y";
        QTest::newRow("later value keeps first place") << "a=1\nb=2\na=3" << "a=3;b=2";
        QTest::newRow("= at start") << "=x" << "=x=yes";
        QTest::newRow("empty value") << "a=" << "a=";
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        QCOMPARE(props(parseMpvOptionFlags(text).properties), parsed);
    }

    void bufferSize()
    {
        QCOMPARE(parseMpvOptionFlags("buffer-size=10 buffer_size=-5").bufferSize, 10);
        const auto m = streamVideoOptionsFromMpvText("buffer-size=-5", StreamPreviewProtocol::http);
        QVERIFY(m.unsupported.isEmpty());
        QVERIFY(parseMpvOptionFlags("  \n ").isEmpty());
    }

    void lowLatencyPresetForRtsp()
    {
        const auto m = streamVideoOptionsFromMpvText(*optionsForStreamMpvMode(StreamMpvModeId::lowLatency),
                                                     StreamPreviewProtocol::rtsp);
        QCOMPARE(m.options.hw, true);
        QVERIFY(m.options.noBuffering);
        QCOMPARE(m.options.maxBufferMs, 500);
        QCOMPARE(m.options.rtsp, QStringLiteral("tcp"));
        QCOMPARE(m.unsupported, (QStringList{"framedrop=decoder", "buffer-size=1048576"}));
        const EnginePlayerSetup setup = engineSetupFor(m.options);
        QCOMPARE(props(setup.properties), kBase + ";buffer=0+500;avio.user_agent=RU-2-Ruroziz/1.0");
        QVERIFY(!setup.decoders);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("unsupported");
        const QString d = "StreamVideoOptions(rtsp=null, lowLatency=false, noBuffering=false, maxBufferMs=%1, drop=false, "
                          "hw=%2, skipLoopFilter=%3, skipFrame=null, threads=%4, timeout=%5, engine={%6})";
        QTest::newRow("timeout zero ignored") << "network-timeout=0" << d.arg("null", "null", "null", "null", "null", "") << "";
        QTest::newRow("timeout text unsupported")
            << "network-timeout=abc" << d.arg("null", "null", "null", "null", "null", "") << "network-timeout=abc";
        QTest::newRow("timeout decimal") << "network-timeout=2.5" << d.arg("null", "null", "null", "null", "2500", "") << "";
        QTest::newRow("smaller read-ahead wins")
            << "demuxer-readahead-secs=2 cache-secs=0.5" << d.arg("500", "null", "null", "null", "null", "") << "";
        QTest::newRow("either order") << "cache-secs=0.5 demuxer-readahead-secs=2" << d.arg("500", "null", "null", "null", "null", "") << "";
        QTest::newRow("hwdec no") << "hwdec=no" << d.arg("null", "false", "null", "null", "null", "") << "";
        QTest::newRow("skip level alias") << "vd-lavc-skiploopfilter=nonref" << d.arg("null", "null", "noref", "null", "null", "") << "";
        QTest::newRow("bad skip level") << "vd-lavc-skiploopfilter=x" << d.arg("null", "null", "null", "null", "null", "")
                                        << "vd-lavc-skiploopfilter=x";
        QTest::newRow("threads") << "vd_lavc_threads=4" << d.arg("null", "null", "null", "4", "null", "") << "";
        QTest::newRow("pass-through") << "avformat.probesize=32" << d.arg("null", "null", "null", "null", "null", "avformat.probesize: 32") << "";
        QTest::newRow("prefix is case-sensitive")
            << "AVFormat.probesize=32" << d.arg("null", "null", "null", "null", "null", "") << "AVFormat.probesize=32";
        // Engine settings outside the allow-list could reach local files or other protocols.
        QTest::newRow("protocol list refused") << "avformat.protocol_whitelist=file,http"
                                               << d.arg("null", "null", "null", "null", "null", "")
                                               << "avformat.protocol_whitelist=file,http";
        QTest::newRow("unknown engine prefix refused") << "demux.buffer=1" << d.arg("null", "null", "null", "null", "null", "")
                                                       << "demux.buffer=1";
        QTest::newRow("unsafe playlists ignored") << "load-unsafe-playlists" << d.arg("null", "null", "null", "null", "null", "") << "";
        QTest::newRow("unknown option") << "script=/tmp/x.lua" << d.arg("null", "null", "null", "null", "null", "") << "script=/tmp/x.lua";
    }
    void rules()
    {
        QFETCH(QString, text);
        QFETCH(QString, options);
        QFETCH(QString, unsupported);
        const auto m = streamVideoOptionsFromMpvText(text, StreamPreviewProtocol::http);
        QCOMPARE(m.options.toString(), options);
        QCOMPARE(m.unsupported.join(';'), unsupported);
    }

    void rtspTransport()
    {
        for (const char *t : {"rtsp-transport=udp", "rtsp_transport=udp"})
            QCOMPARE(streamVideoOptionsFromMpvText(t, StreamPreviewProtocol::rtsp).options.rtsp, QStringLiteral("udp"));
        QCOMPARE(streamVideoOptionsFromMpvText("", StreamPreviewProtocol::rtsp).options.rtsp, QStringLiteral("tcp"));
        QCOMPARE(streamVideoOptionsFromMpvText("", StreamPreviewProtocol::http).options.rtsp, std::nullopt);
    }

    void engineSetup()
    {
        StreamVideoOptions o;
        o.lowLatency = true;
        QCOMPARE(props(engineSetupFor(o).properties),
                 kBase + ";avformat.fflags=+nobuffer;avformat.fpsprobesize=0;avformat.analyzeduration=100000;buffer=0+1000-");
        StreamVideoOptions dropOnly;
        dropOnly.drop = true;
        dropOnly.timeout = 2500;
        dropOnly.userAgent = QString();
        dropOnly.headers.set("User-Agent", "x");
        dropOnly.headers.set("X-Key", "1");
        dropOnly.engine.set("avformat.rtsp_transport", "udp");
        dropOnly.hw = false;
        const auto setup = engineSetupFor(dropOnly);
        QCOMPARE(props(setup.properties),
                 QString(kBase).replace("rtsp_transport=tcp", "rtsp_transport=udp")
                     + ";buffer=1000-;avformat.timeout=2500000;avio.timeout=2500000;avio.headers=X-Key: 1\r\n");
        QCOMPARE(setup.decoders, (QStringList{"FFmpeg", "dav1d"}));
    }

    // A source over a connection that takes it and sends nothing is given
    // up by the engine within seconds, unless the options name a time-out
    // of their own, in either form; a UDP stream keeps the engine's own.
    void networkTimeout_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("timeouts");
        const QString rtsp = "rtsp://10.0.0.5/cam", http = "http://10.0.0.5/live.ts";
        const QString fallback = "avformat.timeout=8000000;avio.timeout=8000000";
        QTest::newRow("RTSP, none named") << rtsp << "" << fallback;
        QTest::newRow("HTTP, none named") << http << "" << fallback;
        QTest::newRow("HLS, none named") << "http://10.0.0.5/hls/index.m3u8" << "" << fallback;
        QTest::newRow("zero is none") << rtsp << "network-timeout=0" << fallback;
        QTest::newRow("its own, longer") << rtsp << "network-timeout=30" << "avformat.timeout=30000000;avio.timeout=30000000";
        QTest::newRow("its own, shorter") << http << "network-timeout=2.5" << "avformat.timeout=2500000;avio.timeout=2500000";
        QTest::newRow("the engine's form") << rtsp << "avformat.timeout=3000000" << "avformat.timeout=3000000";
        QTest::newRow("the stream's read time-out") << http << "avio.rw_timeout=4000000" << "avio.rw_timeout=4000000";
        QTest::newRow("UDP keeps the engine's") << "udp://239.0.0.1:5000" << "" << "";
    }
    void networkTimeout()
    {
        QFETCH(QString, url);
        QFETCH(QString, text);
        QFETCH(QString, timeouts);
        const StreamVideoOptions options = streamVideoOptionsFromMpvText(text, StreamPreviewUrlTypes::classify(url)).options;
        const EnginePlayerSetup setup = engineSetupFor(withNetworkTimeout(options, url));
        QStringList found;
        for (const auto &[name, value] : setup.properties.items())
            if (name.contains(QLatin1String("timeout")))
                found << name + "=" + value;
        QCOMPARE(found.join(';'), timeouts);
    }

    void presets()
    {
        QCOMPARE(detectStreamMpvMode(" "), StreamMpvModeId::auto_);
        QCOMPARE(detectStreamMpvMode("  hwdec=auto\nframedrop=vo  "), StreamMpvModeId::quality);
        QCOMPARE(detectStreamMpvMode("hwdec=auto framedrop=vo"), StreamMpvModeId::custom);
        QCOMPARE(optionsForStreamMpvMode(StreamMpvModeId::lightDecode),
                 QStringLiteral("hwdec=auto\nframedrop=decoder\nvd-lavc-skiploopfilter=all"));
        QCOMPARE(optionsForStreamMpvMode(StreamMpvModeId::auto_), QString());
        QCOMPARE(optionsForStreamMpvMode(StreamMpvModeId::custom), std::nullopt);
        QVERIFY(!streamMpvPresetForMode(StreamMpvModeId::auto_));
        QCOMPARE(streamMpvPresetForMode(StreamMpvModeId::lowLatency)->label, QStringLiteral("Low latency"));
        QCOMPARE(streamMpvModeIdFromString("lightDecode"), StreamMpvModeId::lightDecode);
        QCOMPARE(streamMpvModeIdFromString("Auto"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestStreamOptions)
#include "tst_stream_options.moc"
