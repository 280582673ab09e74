// The LG tables and messages: which socket each key takes, the power-state
// words, the registration with its keys in order, and the text of error frames.
#include "core/remotes/lg/lg_app_table.h"
#include "core/remotes/lg/lg_key_map.h"
#include "core/remotes/lg/lg_ssap_messages.h"
#include "core/remotes/lg/lg_web_os_dump_parsers.h"
#include "core/remotes/remote_key_support.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::lg;

namespace {

QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

class TestLgMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyMapCoversEveryKeyOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("target");
        QTest::newRow("playPause") << "playPause" << "ssap://media.controls/play";
        QTest::newRow("rev") << "rev" << "ssap://media.controls/rewind";
        QTest::newRow("fwd") << "fwd" << "ssap://media.controls/fastForward";
        QTest::newRow("volUp") << "volUp" << "ssap://audio/volumeUp";
        QTest::newRow("volDown") << "volDown" << "ssap://audio/volumeDown";
        QTest::newRow("mute") << "mute" << "ssap://audio/setMute";
        QTest::newRow("powerOn") << "powerOn" << "ssap://system/turnOn";
        QTest::newRow("powerOff") << "powerOff" << "ssap://system/turnOff";
        QTest::newRow("up") << "up" << "UP";
        QTest::newRow("down") << "down" << "DOWN";
        QTest::newRow("left") << "left" << "LEFT";
        QTest::newRow("right") << "right" << "RIGHT";
        QTest::newRow("select") << "select" << "ENTER";
        QTest::newRow("back") << "back" << "BACK";
        QTest::newRow("home") << "home" << "HOME";
        QTest::newRow("info") << "info" << "INFO";
        QTest::newRow("instantReplay") << "instantReplay" << "EXIT";
    }
    void keyMapCoversEveryKeyOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, target);
        const RemoteKey parsed = *parseRemoteKey(key);
        const bool request = target.startsWith(QLatin1String("ssap://"));
        QCOMPARE(LgKeyMap::usesSsap(parsed), request);
        QCOMPARE(LgKeyMap::ssapUri(parsed), request ? std::optional<QString>(target) : std::nullopt);
        QCOMPARE(LgKeyMap::buttonName(parsed), request ? std::nullopt : std::optional<QString>(target));
    }

    void keySetIsWhatTheKindReports()
    {
        QCOMPARE(LgKeyMap::supportedKeys().size(), kRemoteKeyCount);
        QCOMPARE(LgKeyMap::supportedKeys(), RemoteKeySupport::keysForKvId(QStringLiteral("-12")));
        QCOMPARE(pointerButtonPayload(QStringLiteral("GUIDE")), QByteArray("type:button\nname:GUIDE\n\n"));
    }

    void powerStateWords_data()
    {
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<int>("power");
        QTest::newRow("Active") << std::optional<QString>("Active") << int(LgPower::on);
        for (const char *off : {"Suspend", "Standby", "Power Off", "Screen Off"})
            QTest::newRow(off) << std::optional<QString>(QString::fromLatin1(off)) << int(LgPower::off);
        QTest::newRow("other case") << std::optional<QString>("active") << int(LgPower::unknown);
        QTest::newRow("other word") << std::optional<QString>("Active Standby") << int(LgPower::unknown);
        QTest::newRow("none") << std::optional<QString>() << int(LgPower::unknown);
    }
    void powerStateWords()
    {
        QFETCH(std::optional<QString>, state);
        QFETCH(int, power);
        QCOMPARE(int(LgWebOsDumpParsers::powerOnFromState(state)), power);
    }

    void registrationKeepsItsKeyOrder()
    {
        const Json first = parseJson(LgSsapMessages::registrationMessage(QStringLiteral("req_1"), QString()));
        QCOMPARE(keysOf(first), (QStringList{"type", "id", "payload"}));
        QCOMPARE(keysOf(first["payload"]), (QStringList{"forcePairing", "pairingType", "manifest"}));
        const Json &manifest = first["payload"]["manifest"];
        QCOMPARE(keysOf(manifest), (QStringList{"manifestVersion", "appVersion", "signed", "permissions", "signatures"}));
        QCOMPARE(keysOf(manifest["signed"]), (QStringList{"created", "appId", "vendorId", "localizedAppNames",
                                                          "localizedVendorNames", "permissions", "serial"}));
        QCOMPARE(keysOf(manifest["signed"]["localizedAppNames"]), (QStringList{"", "en-US"}));
        QCOMPARE(manifest["signed"]["permissions"], manifest["permissions"]);
        QCOMPARE(manifest["permissions"].size(), size_t(16));
        QCOMPARE(manifest["permissions"].front(), Json("LAUNCH"));
        QCOMPARE(manifest["permissions"].back(), Json("CONTROL_TV_SCREEN"));
        QCOMPARE(keysOf(manifest["signatures"][0]), (QStringList{"signatureVersion", "signature"}));
        QCOMPARE(first["payload"]["forcePairing"], Json(false));

        const Json keyed = parseJson(LgSsapMessages::registrationMessage(QStringLiteral("req_9"), QStringLiteral("k1")));
        QCOMPARE(keysOf(keyed["payload"]), (QStringList{"forcePairing", "pairingType", "manifest", "client-key"}));
        QCOMPARE(keyed["payload"]["client-key"], Json("k1"));
        QCOMPARE(LgSsapMessages::requestMessage(QStringLiteral("req_2"), QStringLiteral("ssap://audio/setMute"),
                                                Json{{"mute", true}}),
                 QByteArray("{\"type\":\"request\",\"id\":\"req_2\",\"uri\":\"ssap://audio/setMute\",\"payload\":{\"mute\":true}}"));
    }

    void errorFrameTexts_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("errorText") << QByteArray("{\"type\":\"error\",\"payload\":{\"errorText\":\"no such app\"}}")
                                   << "no such app";
        QTest::newRow("empty payload") << QByteArray("{\"type\":\"error\",\"payload\":{}}") << "{}";
        QTest::newRow("payload written out")
            << QByteArray("{\"type\":\"error\",\"payload\":{\"returnValue\":false,\"codes\":[1,\"x\"],\"more\":{\"a\":null}}}")
            << "{returnValue: false, codes: [1, x], more: {a: null}}";
        QTest::newRow("no payload") << QByteArray("{\"type\":\"error\"}") << "LG error";
        QTest::newRow("the frame's own reason")
            << QByteArray("{\"type\":\"error\",\"error\":\"403 User denied access\",\"payload\":{}}") << "403 User denied access";
    }
    void errorFrameTexts()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, text);
        QCOMPARE(LgSsapMessages::frameErrorText(parseJson(frame)), text);
    }

    void appTable()
    {
        QCOMPARE(LgAppTable::appIdFor(QStringLiteral("prime")), std::optional<QString>("amazon"));
        QCOMPARE(LgAppTable::appIdFor(QStringLiteral("watchfree")),
                 std::optional<QString>("com.webos.app.lgchannels"));
        QCOMPARE(LgAppTable::appIdFor(QStringLiteral("netflix")), std::nullopt);
        QCOMPARE(LgAppTable::apps().size(), 6);
    }
};

QTEST_GUILESS_MAIN(TestLgMessages)
#include "tst_lg_messages.moc"
