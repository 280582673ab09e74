#include "core/remotes/decoders/digest_auth.h"
#include "core/remotes/decoders/layouts.h"
#include "core/remotes/decoders/records.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;

namespace {

QStringList keysOf(const QueryEntries &q)
{
    QStringList keys;
    for (const auto &entry : q)
        keys.append(entry.first);
    return keys;
}

QString valueOf(const QueryEntries &q, const QString &key)
{
    for (const auto &entry : q) {
        if (entry.first == key)
            return entry.second;
    }
    return QStringLiteral("<missing>");
}

// "x,y,w,h,priority,show" of each window, joined by "|".
QString windowsText(const QList<VlmWindowGeom> &windows)
{
    QStringList out;
    for (const VlmWindowGeom &g : windows)
        out.append(QStringLiteral("%1,%2,%3,%4,%5,%6").arg(g.x).arg(g.y).arg(g.w).arg(g.h).arg(g.priority).arg(g.show));
    return out.join(u'|');
}

} // namespace

class TestStreamDecoderReplies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void voposReplies_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("wndnum");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<int>("screenWidth");

        const QString quad = QStringLiteral("0,0,960,540,0,1|960,0,960,540,1,1|0,540,960,540,2,0|0,0,0,0,3,0");
        QTest::newRow("child elements")
            << QStringLiteral("<vopos><screewidth>3840</screewidth><wndnum>2</wndnum>"
                              "<voposx0>0</voposx0><voposy0>0</voposy0><voposw0>960</voposw0><voposh0>540</voposh0>"
                              "<voposx1>960</voposx1><voposy1>0</voposy1><voposw1>960</voposw1><voposh1>540</voposh1>"
                              "<voposy2>540</voposy2><voposw2>960</voposw2><voposh2> 540 </voposh2></vopos>")
            << 2 << quad << 3840;
        QTest::newRow("attributes only, same values")
            << QStringLiteral("<vopos screewidth=\"3840\" wndnum=\"2\" voposx0=\"0\" voposy0=\"0\" voposw0=\"960\""
                              " voposh0=\"540\" voposx1=\"960\" voposy1=\"0\" voposw1=\"960\" voposh1=\"540\""
                              " voposy2=\"540\" voposw2=\"960\" voposh2=\"540\"/>")
            << 2 << quad << 3840;
        QTest::newRow("wnd alone sets the count")
            << QStringLiteral("<vopos><wnd>3</wnd></vopos>") << 3
            << QStringLiteral("0,0,0,0,0,1|0,0,0,0,1,1|0,0,0,0,2,1|0,0,0,0,3,0") << 1920;
        QTest::newRow("wndnum wins over wnd")
            << QStringLiteral("<vopos><wnd>3</wnd><wndnum>1</wndnum></vopos>") << 1
            << QStringLiteral("0,0,0,0,0,1|0,0,0,0,1,0|0,0,0,0,2,0|0,0,0,0,3,0") << 1920;
        QTest::newRow("bad child text is not replaced by the attribute")
            << QStringLiteral("<vopos voposx1=\"77\"><voposx1>left</voposx1><voposy1>0x10</voposy1>"
                              "<priority1>-2</priority1><show1>no</show1><show2>1</show2></vopos>")
            << 4 << QStringLiteral("0,0,0,0,0,1|0,16,0,0,-2,1|0,0,0,0,2,1|0,0,0,0,3,1") << 1920;
        QTest::newRow("empty show element falls to the attribute")
            << QStringLiteral("<vopos show0=\"0\" wndnum=\"4\"><show0> </show0></vopos>") << 4
            << QStringLiteral("0,0,0,0,0,0|0,0,0,0,1,1|0,0,0,0,2,1|0,0,0,0,3,1") << 1920;
    }
    void voposReplies()
    {
        QFETCH(QString, xml);
        const auto vopos = VlmDecoderXml::parseVopos(xml);
        QVERIFY(vopos);
        QFETCH(int, wndnum);
        QCOMPARE(vopos->wndnum, wndnum);
        QFETCH(QString, windows);
        QCOMPARE(windowsText(vopos->windows), windows);
        QFETCH(int, screenWidth);
        QCOMPARE(vopos->screenWidth, screenWidth);
        QCOMPARE(vopos->screenHeight, 1080);
    }

    void statusAndPlaylistReplies()
    {
        const auto status = VlmDecoderXml::parseStatus(QStringLiteral(
            "<status><s0>a</s0><s1>b</s1><status>up</status><version> 2.1 <b>x</b></version>"
            "<devicename><![CDATA[Hall]]></devicename><wndnum>four</wndnum></status>"));
        QVERIFY(status);
        QCOMPARE(status->raw.keys(), (QStringList{"devicename", "status", "version", "wndnum"}));
        QCOMPARE(status->version, QStringLiteral("2.1 x"));
        QCOMPARE(status->deviceName, QStringLiteral("Hall"));
        QVERIFY(!status->wndnum);
        QVERIFY(!status->module);

        const auto playlist = VlmDecoderXml::parsePlaylist(
            QStringLiteral("<playlist><uri2 cache=\"800\" codec=\"h264\">rtsp://cam/2</uri2><uri5>x</uri5></playlist>"));
        QVERIFY(playlist);
        QCOMPARE(playlist->wnd, 4);
        QCOMPARE(playlist->uris.size(), 4);
        QCOMPARE(playlist->uris.at(0), VlmPlaylistUri{});
        QCOMPARE(playlist->uris.at(2).uri, QStringLiteral("rtsp://cam/2"));
        QCOMPARE(playlist->uris.at(2).cache, QStringLiteral("800"));
        QVERIFY(!playlist->uris.at(2).audio);
        QCOMPARE(playlist->uris.at(2).extra, (QMap<QString, QString>{{"codec", "h264"}}));
    }

    void unreadableRepliesFail_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("empty") << QString();
        QTest::newRow("not xml") << QStringLiteral("OK");
        QTest::newRow("unclosed") << QStringLiteral("<status><version>1</status>");
        QTest::newRow("external entity")
            << QStringLiteral("<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><status><version>&x;</version></status>");
    }
    void unreadableRepliesFail()
    {
        QFETCH(QString, xml);
        QString error;
        const auto status = VlmDecoderXml::parseStatus(xml, &error);
        // An external entity is never fetched: it reads as nothing or fails.
        if (status) {
            QVERIFY(QTest::currentDataTag() == QByteArray("external entity"));
            QVERIFY(!status->version.value_or(QString()).contains(QLatin1String("root")));
            return;
        }
        QVERIFY(!error.isEmpty());
    }

    void setQueries()
    {
        VlmVopos vopos{1920, 1080, 0, 1, {{10, 20, 300, 400, 1, 1}, {-5, 0, 960, 540, 0, 0}}, {{"note", "kept"}}};
        const QueryEntries q4417 = VlmDecoderRmw::toSetVoposQuery(vopos, VlmDecoderCapabilities::vlm4417());
        const QueryEntries q581 = VlmDecoderRmw::toSetVoposQuery(vopos, VlmDecoderCapabilities::vlm581());
        QCOMPARE(q4417.size(), 24);
        QCOMPARE(q581.size(), 28);
        QCOMPARE(keysOf(q4417).mid(0, 10), (QStringList{"enable", "screewidth", "screeheight", "wnd", "voposx0", "voposy0",
                                                          "voposw0", "voposh0", "priority0", "voposx1"}));
        QCOMPARE(keysOf(q581).mid(3, 7),
                 (QStringList{"wndnum", "voposx0", "voposy0", "voposw0", "voposh0", "priority0", "show0"}));
        QCOMPARE(valueOf(q4417, "wnd"), QStringLiteral("4"));
        QCOMPARE(valueOf(q4417, "voposx1"), QStringLiteral("-5"));
        // Padded windows: full output, hidden, stacked by their number.
        QCOMPARE(valueOf(q581, "voposw3"), QStringLiteral("1920"));
        QCOMPARE(valueOf(q581, "priority2"), QStringLiteral("2"));
        QCOMPARE(valueOf(q581, "show3"), QStringLiteral("0"));

        const QueryEntries pl = VlmDecoderRmw::toSetPlaylistQuery(VlmPlaylist{0, {}});
        QCOMPARE(pl.size(), 17);
        QCOMPARE(keysOf(pl).mid(0, 6), (QStringList{"wnd", "uri0", "uri0_cache", "uri0_audio", "uri0_pindex", "uri1"}));
        QCOMPARE(valueOf(pl, "wnd"), QStringLiteral("4"));
        QCOMPARE(valueOf(pl, "uri0_cache"), QStringLiteral("500"));
        QCOMPARE(valueOf(pl, "uri0_audio"), QStringLiteral("1"));
        QCOMPARE(valueOf(pl, "uri3_audio"), QStringLiteral("0"));
        QCOMPARE(valueOf(pl, "uri2_pindex"), QStringLiteral("0"));

        QCOMPARE(VlmDecoderRmw::encodeQuery({{"uri0", "rtsp://u:p@cam/a b~é"}, {"k&=", ""}}),
                 QStringLiteral("uri0=rtsp%3A%2F%2Fu%3Ap%40cam%2Fa+b~%C3%A9&k%26%3D="));
        QCOMPARE(VlmDecoderRmw::pathWithQuery("/set?x=1", {{"a", "1"}}), QStringLiteral("/set?x=1&a=1"));
        QCOMPARE(VlmDecoderRmw::pathWithQuery("/get_status", {}), QStringLiteral("/get_status"));
    }

    void playlistTransforms()
    {
        VlmPlaylist current{2, {VlmPlaylistUri{"a", "900", "0", "3", {{"z", "1"}}}}};
        const VlmPlaylist six = VlmDecoderRmw::replaceAllUris(current, {"1", "2", "3", "4", "5", "6"});
        QCOMPARE(six.uris.size(), 4);
        QCOMPARE(six.uris.at(3).uri, QStringLiteral("4"));
        QCOMPARE(six.uris.at(0).cache, QStringLiteral("900"));
        const VlmPlaylist one = VlmDecoderRmw::replaceAllUris(six, {""});
        QCOMPARE(one.uris.at(0).uri, QString());
        QCOMPARE(one.uris.at(0).extra.value("z"), QStringLiteral("1"));
        QCOMPARE(one.uris.at(1).uri, QStringLiteral("2"));
        QCOMPARE(VlmDecoderRmw::withPlaylistWnd(current, 9).wnd, 4);
        QCOMPARE(VlmDecoderRmw::withPlaylistWnd(current, 0).wnd, 1);
        QCOMPARE(VlmDecoderRmw::defaultRoster("rtsp://h/"),
                 (QStringList{"rtsp://h/0", "rtsp://h/1", "rtsp://h/2", "rtsp://h/3"}));
    }

    void presetJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("wndnum");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QStringList>("uris");   // empty: no playlist

        QTest::newRow("two windows, defaults")
            << QByteArray("{\"wndnum\":0,\"windows\":[{\"x\":1.9,\"w\":5},7,{\"show\":0}]}") << "custom" << 1
            << QStringLiteral("1,0,5,0,0,1|0,0,0,0,1,0|0,0,1920,1080,2,0|0,0,1920,1080,3,0") << QStringList();
        QTest::newRow("older uris form")
            << QByteArray("{\"id\":\"custom_7\",\"wndnum\":9,\"uris\":[\"a\",\"b\",null]}") << "custom_7" << 4
            << QStringLiteral("0,0,1920,1080,0,0|0,0,1920,1080,1,0|0,0,1920,1080,2,0|0,0,1920,1080,3,0")
            << QStringList{"a", "b", "", ""};
        QTest::newRow("playlist wins over uris")
            << QByteArray("{\"playlist\":[null,{\"uri\":\"x\",\"cache\":500},\"y\"],\"uris\":[\"no\"]}") << "custom" << 4
            << QStringLiteral("0,0,1920,1080,0,0|0,0,1920,1080,1,0|0,0,1920,1080,2,0|0,0,1920,1080,3,0")
            << QStringList{"x", "y", "", ""};
    }
    void presetJson()
    {
        QFETCH(QByteArray, json);
        const VlmLayoutPreset p = VlmLayoutPreset::fromJson(parseJson(json));
        QFETCH(QString, id);
        QCOMPARE(p.id, id);
        QFETCH(int, wndnum);
        QCOMPARE(p.wndnum, wndnum);
        QFETCH(QString, windows);
        QCOMPARE(windowsText(p.windows), windows);
        QFETCH(QStringList, uris);
        QCOMPARE(p.playlistUris().value_or(QStringList()), uris);
        QVERIFY(!p.isBuiltIn);
        // The written form reads back to the same preset.
        const VlmLayoutPreset again = VlmLayoutPreset::fromJson(p.toJson());
        QCOMPARE(windowsText(again.windows), windowsText(p.windows));
        QCOMPARE(again.playlistSlots(), p.playlistSlots());
    }

    void presetWrittenForm()
    {
        VlmLayoutPreset p = VlmDecoderLayouts::builtInPresets().at(1);
        p.playlist = QList<VlmPlaylistUri>{VlmPlaylistUri{"rtsp://a", "500", {}, {}, {{"skip", "me"}}}};
        QCOMPARE(toJsonText(p.toJson()).left(40), QStringLiteral("{\"id\":\"builtin_2x2\",\"label\":\"2×2\",\"wndnu"));
        const Json written = p.toJson()["playlist"];
        QCOMPARE(written.size(), 4u);
        QCOMPARE(toJsonText(written[0]), QStringLiteral("{\"uri\":\"rtsp://a\",\"cache\":\"500\"}"));
        QCOMPARE(toJsonText(written[3]), QStringLiteral("{\"uri\":\"\"}"));
    }

    void matchRecipe()
    {
        const auto &builtIns = VlmDecoderLayouts::builtInPresets();
        VlmVopos live{1920, 1080, 4, 0, builtIns.at(1).windows, {}};
        QCOMPARE(VlmDecoderLayouts::matchRecipe(live, VlmDecoderLayouts::allPresets({}))->id, QStringLiteral("builtin_2x2"));

        VlmLayoutPreset mine = builtIns.at(1);
        mine.id = QStringLiteral("custom_1");
        mine.isBuiltIn = false;
        mine.windows[0].priority = 3;   // stacking order is not compared
        QCOMPARE(VlmDecoderLayouts::matchRecipe(live, VlmDecoderLayouts::allPresets({mine}))->id, QStringLiteral("custom_1"));

        // Hidden windows match whatever their geometry.
        VlmVopos single{1920, 1080, 1, 0, builtIns.at(0).windows, {}};
        single.windows[2] = VlmWindowGeom{5, 5, 5, 5, 9, 0};
        QCOMPARE(VlmDecoderLayouts::matchRecipe(single, builtIns)->id, QStringLiteral("builtin_1x1"));

        VlmVopos three = live;
        three.windows.removeLast();
        QVERIFY(!VlmDecoderLayouts::matchRecipe(three, VlmDecoderLayouts::allPresets({mine})));
        QVERIFY(!VlmDecoderLayouts::matchRecipe(std::nullopt, builtIns));
    }

    void applyPresetTransforms()
    {
        const VlmLayoutPreset quad = VlmDecoderLayouts::builtInPresets().at(1);
        const VlmVopos reported{3840, 2160, 1, 1, {}, {{"x", "kept"}}};
        const VlmVopos sent = VlmDecoderRmw::applyPreset(reported, quad);
        QCOMPARE(sent.screenWidth, 1920);
        QCOMPARE(sent.screenHeight, 1080);
        QCOMPARE(sent.enable, 0);
        QCOMPARE(sent.wndnum, 4);
        QCOMPARE(sent.extra.value("x"), QStringLiteral("kept"));

        const VlmPlaylist current{1, {VlmPlaylistUri{"a", {}, {}, {}, {}}, VlmPlaylistUri{"b", {}, {}, {}, {}}}};
        const VlmPlaylist kept = VlmDecoderRmw::applyPresetPlaylist(current, quad);
        QCOMPARE(kept.wnd, 4);
        QCOMPARE(kept.uris.at(1).uri, QStringLiteral("b"));
        VlmLayoutPreset withStreams = quad;
        withStreams.playlist = VlmLayoutPreset::stockDefaultSlots({"x"});
        const VlmPlaylist replaced = VlmDecoderRmw::applyPresetPlaylist(current, withStreams);
        QCOMPARE(replaced.uris.at(0).uri, QStringLiteral("x"));
        QCOMPARE(replaced.uris.at(1).uri, QString());
        QCOMPARE(replaced.uris.at(1).cache, QStringLiteral("500"));
    }

    void digestHeaders_data()
    {
        QTest::addColumn<QString>("qop");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QString>("opaque");
        QTest::addColumn<QString>("expected");
        // The worked example of the Digest standard (RFC 2617, section 3.5).
        QTest::newRow("qop auth")
            << "auth" << "MD5" << "5ccc069c403ebaf9f0171e9517f40e41"
            << "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
               "uri=\"/dir/index.html\", response=\"6629fae49393a05397450978507c4ef1\", "
               "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", algorithm=MD5, qop=auth, nc=00000001, cnonce=\"0a4f113b\"";
        QTest::newRow("no qop, MD5-sess echoed, empty opaque left out")
            << "" << "MD5-sess" << ""
            << "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
               "uri=\"/dir/index.html\", response=\"670fd8c2df070c60b045671b8b24ff02\", algorithm=MD5-sess";
    }
    void digestHeaders()
    {
        DigestAuth::Header h;
        h.username = QStringLiteral("Mufasa");
        h.realm = QStringLiteral("testrealm@host.com");
        h.password = QStringLiteral("Circle Of Life");
        h.nonce = QStringLiteral("dcd98b7102dd2f0e8b11d0f600bfb0c093");
        h.digestUri = QStringLiteral("/dir/index.html");
        h.method = QStringLiteral("GET");
        h.nonceCount = 1;
        h.cnonce = QStringLiteral("0a4f113b");
        QFETCH(QString, qop);
        h.qop = qop;
        QFETCH(QString, algorithm);
        h.algorithm = algorithm;
        QFETCH(QString, opaque);
        h.opaque = opaque;
        QFETCH(QString, expected);
        QCOMPARE(DigestAuth::buildAuthorization(h), expected);
    }

    void digestChallengeAndUri()
    {
        const auto c = DigestAuth::parseChallenge(
            QStringLiteral("DIGEST realm=\"a, b\", nonce=xyz, qop=\"auth,auth-int\", realm=\"last\""));
        QCOMPARE(c.value("realm"), QStringLiteral("last"));
        QCOMPARE(c.value("nonce"), QStringLiteral("xyz"));
        QCOMPARE(DigestAuth::digestUri(""), QStringLiteral("/"));
        QCOMPARE(DigestAuth::digestUri("/get_status"), QStringLiteral("/get_status"));
        QCOMPARE(DigestAuth::digestUri("/set?"), QStringLiteral("/set"));
        QCOMPARE(DigestAuth::digestUri("/set?a=%3A+%7E"), QStringLiteral("/set?a=%3A+%7E"));

        DigestAuth auth(QStringLiteral("u"), QStringLiteral("p"));
        QVERIFY(!auth.authorizationFor("GET", "/x"));
        auth.applyChallenge(QStringLiteral("Digest realm=\"r\", nonce=\"n1\", qop=\"auth-int\""));
        const QString first = QString::fromLatin1(*auth.authorizationFor("GET", "/x"));
        QVERIFY2(first.contains(QLatin1String("qop=auth, nc=00000001, cnonce=\"")), qPrintable(first));
        QVERIFY(QRegularExpression(QStringLiteral("cnonce=\"[0-9a-f]{8}\"$")).match(first).hasMatch());
        // A new nonce keeps counting.
        auth.applyChallenge(QStringLiteral("Digest realm=\"r\", nonce=\"n2\", qop=auth"));
        QVERIFY(auth.authorizationFor("GET", "/x")->contains("nc=00000002"));
        auth.applyChallenge(QStringLiteral("Digest nonce=\"n3\""));
        QVERIFY(!auth.authorizationFor("GET", "/x"));
        // A quoted value holding a line break or a NUL would split our header: not answered.
        for (const QString &bad : {QStringLiteral("Digest realm=\"r\", nonce=\"n4\r\nX-Injected: 1\""),
                                   QStringLiteral("Digest realm=\"r\", nonce=\"n5\", opaque=\"o") + QChar(0) + u'"'}) {
            auth.applyChallenge(QStringLiteral("Digest realm=\"r\", nonce=\"ok\""));
            QVERIFY(auth.hasChallenge());
            auth.applyChallenge(bad);
            QVERIFY2(!auth.hasChallenge(), qPrintable(bad));
            QVERIFY(!auth.authorizationFor("GET", "/x"));
        }
    }

    void challengeCount_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("count");
        QTest::newRow("one digest") << "Digest realm=\"a, b\", nonce=xyz, qop=\"auth,auth-int\"" << 1;
        QTest::newRow("basic alone") << "Basic realm=\"x\"" << 1;
        // Two headers as Qt hands them over: one value joined with ", ".
        QTest::newRow("digest and basic joined") << "Digest realm=\"x\", nonce=\"n\", Basic realm=\"x\"" << 2;
        QTest::newRow("scheme without parameters") << "Negotiate, Digest realm=\"x\", nonce=n" << 2;
        QTest::newRow("comma and scheme word inside quotes") << "Digest realm=\"Basic, x\", nonce=n" << 1;
        QTest::newRow("empty") << "" << 0;
    }
    void challengeCount()
    {
        QFETCH(QString, header);
        QFETCH(int, count);
        QCOMPARE(DigestAuth::challengeCount(header), count);
    }
};

QTEST_GUILESS_MAIN(TestStreamDecoderReplies)
#include "tst_stream_decoder_replies.moc"
