/*
 * Checks the parts of device sync that need no store: reading and writing the request JSON, the
 * discovery datagrams, the sync token, the merge of a device's data text and the content
 * fingerprint. Most tests are tables in which a _data() slot feeds the slot of the same name, one
 * row per case. Many compare exact JSON text, so the order of keys counts as well as their values.
 * The tests share no state and can run in any order.
 */
#include "core/sync/sync_merge.h"
#include "core/sync/sync_discovery.h"
#include "core/sync/sync_payload.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::sync;

class TestSyncPayload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readRequest_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("operation");  // wire name, or the error text
        QTest::addColumn<int>("devices");
        // A devices value of -1 marks a body that must be refused; the operation column then holds
        // the message. Entries that are not objects are dropped silently, so [1, {"id": 3}, "x"]
        // leaves one device.
        QTest::newRow("bare array is a replace") << "[]" << "replace_all" << 0;
        QTest::newRow("array keeps objects only") << R"([1, {"id": 3}, "x"])" << "replace_all" << 1;
        QTest::newRow("object keeps objects only") << R"({"devices": [1, {"id": 3}], "operation": "insert_only"})" << "insert_only" << 1;
        // Names are matched by exact case, and one that is not known falls back to the upsert,
        // which removes nothing. Only a bare array or the exact name replaces the list.
        QTest::newRow("upper-case name is an upsert") << R"({"operation": "REPLACE_ALL", "devices": []})" << "upsert_keep_others" << 0;
        QTest::newRow("missing operation is an upsert") << R"({"devices": []})" << "upsert_keep_others" << 0;
        QTest::newRow("devices not a list") << R"({"devices": {}})" << "Invalid sync payload: `devices` must be a JSON list." << -1;
        QTest::newRow("number") << "5" << "Invalid sync payload: expected JSON map/list." << -1;
        QTest::newRow("operation not text") << R"({"operation": 3, "devices": []})" << "Invalid sync payload: `operation` must be text." << -1;
        QTest::newRow("sender not text") << R"({"senderName": null, "devices": []})" << "Invalid sync payload: `senderName` must be text." << -1;
    }
    void readRequest()
    {
        QFETCH(QString, body);
        QFETCH(QString, operation);
        QFETCH(int, devices);
        // Both outcomes meet here: a body wrongly accepted fails the compare with the error text
        // or with -1, and one wrongly refused fails because its message is not a wire name.
        try {
            const auto payload = SyncRequestPayload::fromUnknownJson(parseJson(body.toUtf8()));
            QCOMPARE(wireName(payload.operation), operation);
            QCOMPARE(payload.devices.size(), devices);
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), operation);
            QCOMPARE(devices, -1);
        }
    }

    void writeRequest()
    {
        SyncRequestPayload p;
        p.operation = SyncReceiveOperation::insertOnly;
        p.devices = {Json{{"id", 1}}};
        p.imageAssets = Json::object();
        // Without a sender name or images those keys are left out, and an empty imageAssets object
        // counts as none. deviceCount is worked out from the list.
        QCOMPARE(toJsonText(p.toMap()), R"({"version":1,"operation":"insert_only","devices":[{"id":1}],"deviceCount":1})");
        p.senderName = "Desk";
        p.sentAt = sentAtNow();
        p.imageAssets = Json{{"a.png", "AAA="}};
        const Json j = p.toMap();
        QCOMPARE(QString::fromStdString(j.dump()).count("\"imageAssets\""), 1);
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(jsonText(j, "sentAt")).hasMatch());
        const auto back = SyncRequestPayload::fromUnknownJson(j);
        QCOMPARE(back.senderName.value(), QString("Desk"));
        QCOMPARE(back.imageAssets->size(), 1u);
    }

    void discoveryDatagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("isRequest");
        QTest::addColumn<QString>("recipient");
        QTest::newRow("request") << QByteArray("KELZO_SYNC_DISCOVER\n") << true << "";
        QTest::newRow("request with spaces and CRLF") << QByteArray("  KELZO_SYNC_DISCOVER\r\n") << true << "";
        QTest::newRow("request with more words") << QByteArray("KELZO_SYNC_DISCOVER now\n") << false << "";
        QTest::newRow("reply") << QByteArray("KELZO_SYNC_RECEIVE\t10.0.0.5\t9000\n") << false << "10.0.0.5:9000";
        // A port that is not a number becomes 8081, while a reply that lacks the port field is no
        // reply at all.
        QTest::newRow("reply with bad port") << QByteArray("KELZO_SYNC_RECEIVE\t10.0.0.5\tabc\n") << false << "10.0.0.5:8081";
        QTest::newRow("reply without port") << QByteArray("KELZO_SYNC_RECEIVE\t10.0.0.5\n") << false << "";
        QTest::newRow("reply without tab") << QByteArray("KELZO_SYNC_RECEIVE 10.0.0.5 9000") << false << "";
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfeKELZO") << false << "";
    }
    void discoveryDatagrams()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, isRequest);
        QFETCH(QString, recipient);
        QCOMPARE(isDiscoveryRequest(datagram), isRequest);
        const auto parsed = parseDiscoveryReply(datagram);
        QCOMPARE(parsed ? parsed->toString() : QString(), recipient);
        QCOMPARE(discoveryReplyDatagram("10.0.0.5", 9000), QByteArray("KELZO_SYNC_RECEIVE\t10.0.0.5\t9000\n"));
        // KELZO_SYNC_DISCOVER has 19 characters and the closing line feed makes 20.
        QCOMPARE(discoveryRequestDatagram().size(), 20);
    }

    void broadcastTargetsAndInterfaces()
    {
        QCOMPARE(broadcastTargets("192.168.5.7"), QStringList({"255.255.255.255", "192.168.5.255"}));
        QCOMPARE(broadcastTargets("172.20.1.2"), QStringList({"255.255.255.255", "172.20.1.255"}));
        QCOMPARE(broadcastTargets("172.32.0.1"), QStringList({"255.255.255.255"}));
        QCOMPARE(broadcastTargets("8.8.8.8"), QStringList({"255.255.255.255"}));
        for (const char *name : {"docker0", "virbr0", "veth12ab", "VMware Network Adapter", "vEthernet (WSL)"})
            QVERIFY2(isVirtualInterfaceName(name), name);
        for (const char *name : {"eth0", "wlan0", "enp3s0", "docker_fake"})
            QVERIFY2(!isVirtualInterfaceName(name), name);
        // The addresses depend on the machine; with no network the list may be empty and nothing
        // is checked.
        for (const QString &ip : localBroadcastIps())
            QVERIFY(!ip.startsWith("127.") && !ip.startsWith("169.254."));
    }

    void tokenAndCompare()
    {
        const QString a = makeSyncToken();
        // The set below has 10 digits and 22 letters, 32 characters in all, so each can carry 5
        // bits and a token up to 160.
        QCOMPARE(a.size(), 32);
        // No look-alikes (I, L, O, U) and still base64url characters, as peers expect.
        QVERIFY(QRegularExpression("^[0-9A-HJKMNP-TV-Z]{32}$").match(a).hasMatch());
        QVERIFY(a != makeSyncToken());
        QVERIFY(constantTimeEquals(a, a));
        QString oneWrong = a;
        // Swaps in a character that differs from the one there, so the change is real whatever
        // token was drawn.
        oneWrong[5] = oneWrong[5] == 'A' ? 'B' : 'A';
        QVERIFY(!constantTimeEquals(a, oneWrong));
        QVERIFY(!constantTimeEquals(a, a + "x"));
        QVERIFY(!constantTimeEquals(a, ""));
        QVERIFY(constantTimeEquals("", ""));
    }

    // A token as a person types what the screen shows: groups with or without
    // hyphens or blanks, any case, and the look-alikes read as what they resemble.
    void typedTokenIsTheTokenShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("token");
        const QString token = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
        QTest::newRow("as made") << token << token;
        QTest::newRow("as shown") << groupedSyncToken(token) << token;
        QTest::newRow("lower case in blank-separated groups")
            << QStringLiteral(" 0123 4567 89ab cdef ghjk mnpq rstv wxyz ") << token;
        // Oli3 is read as 0113: O gives 0, l and i give 1.
        QTest::newRow("O for 0, l and i for 1") << QStringLiteral("Oli3-4567-89AB-CDEF-GHJK-MNPQ-RSTV-WXYZ")
                                                << QStringLiteral("0113456789ABCDEFGHJKMNPQRSTVWXYZ");
    }
    void typedTokenIsTheTokenShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, token);
        QCOMPARE(normalizeSyncToken(typed), token);
    }

    void tokenShownInGroups()
    {
        QCOMPARE(groupedSyncToken(QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ")),
                 QStringLiteral("0123-4567-89AB-CDEF-GHJK-MNPQ-RSTV-WXYZ"));
    }

    void mergeLocalData_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("merged");
        // The kind of id before the colon has a rank, and ser stands above aid. The peer's id wins
        // only with a higher rank; on a tie the local one stays.
        QTest::newRow("serial id beats android id") << R"({"tvHwId":"aid:1"})" << R"({"tvHwId":"ser:9"})" << R"({"tvHwId":"ser:9"})";
        QTest::newRow("equal grade keeps local") << R"({"tvHwId":"ser:1"})" << R"({"tvHwId":"ser:9"})" << R"({"tvHwId":"ser:1"})";
        QTest::newRow("local id fills a missing one") << R"({"tvHwId":"mac:1"})" << R"({"a":1})" << R"({"a":1,"tvHwId":"mac:1"})";
        // A null local clientKey counts as missing, so the peer's fills it, while the local
        // pairToken stands.
        QTest::newRow("pairing kept, other keys from peer")
            << R"({"pairToken":"L","clientKey":null,"label":"old"})" << R"({"pairToken":"P","clientKey":"P","label":"new"})"
            << R"({"pairToken":"L","clientKey":"P","label":"new"})";
        // Once pairing is forgotten here, a peer must not bring it back: its adbKey, pairToken and
        // transport are dropped, the local transport goes too, and x still comes through.
        QTest::newRow("forgotten pairing drops keys")
            << R"({"pairingForgotten":true,"transport":"tcp"})" << R"({"adbKey":"K","pairToken":"P","transport":"ws","x":1})"
            << R"({"x":1,"pairingForgotten":true})";
        QTest::newRow("not forgotten removes the flag") << R"({"pairingForgotten":false})" << R"({"pairingForgotten":true})" << R"({})";
        // The key and its approval move as a pair. The peer's pair wins when it is approved and
        // the local one is not; otherwise the local key stays with its own flag.
        QTest::newRow("adb incoming approved wins over local unapproved")
            << R"({"adbKey":"L"})" << R"({"adbKey":"I","adbKeyApproved":true})" << R"({"adbKey":"I","adbKeyApproved":true})";
        QTest::newRow("adb both unapproved keeps local") << R"({"adbKey":"L"})" << R"({"adbKey":"I","adbKeyApproved":false})" << R"({"adbKey":"L"})";
        QTest::newRow("adb local approved") << R"({"adbKey":"L","adbKeyApproved":true})" << R"({"adbKey":"I"})" << R"({"adbKey":"L","adbKeyApproved":true})";
        QTest::newRow("adb only local") << R"({"adbKey":"L"})" << R"({})" << R"({"adbKey":"L"})";
        QTest::newRow("transport from local when missing") << R"({"transport":"tcp"})" << R"({})" << R"({"transport":"tcp"})";
        QTest::newRow("transport null everywhere removed") << R"({})" << R"({"transport":null})" << R"({})";
        QTest::newRow("dante settings kept") << R"({"favorites":[1]})" << R"({"favorites":[2]})" << R"({"favorites":[1]})";
        // The local text comes back character for character, even with its stray comma, so it is
        // not parsed and written anew.
        QTest::newRow("incoming not JSON keeps local text") << "{\"a\":1, }" << "not json" << "{\"a\":1, }";
        QTest::newRow("blank incoming") << R"({"pairToken":"L"})" << "  " << R"({"pairToken":"L"})";
    }
    void mergeLocalData()
    {
        QFETCH(QString, local);
        QFETCH(QString, incoming);
        QFETCH(QString, merged);
        // The qualifier is needed because this slot has the same name and would hide the function.
        QCOMPARE(kelzo::mergeLocalData(local, incoming), merged);
    }

    void fingerprintAndSanitize()
    {
        const Json a = {{"id", 1}, {"tag", "TV"}, {"data", R"({"b":1,"a":2})"}};
        // Differs from a in the id, the key order inside data and the stored fingerprint, none of
        // which may change the hash; c differs in the tag, which must.
        const Json b = {{"id", 7}, {"tag", "TV"}, {"data", R"({"a":2,"b":1,"__syncFingerprint":"x"})"}};
        const Json c = {{"id", 1}, {"tag", "TV2"}, {"data", R"({"a":2,"b":1})"}};
        QCOMPARE(syncContentFingerprint(a), syncContentFingerprint(b));
        QVERIFY(syncContentFingerprint(a) != syncContentFingerprint(c));
        QCOMPARE(syncContentFingerprint(a).size(), 64);
        QCOMPARE(jsonText(sanitizeDeviceMapForSync(b), "data"), QString(R"({"a":2,"b":1})"));
        // Text that is not JSON is returned untouched, even when it contains the key's name.
        QCOMPARE(stripSyncFingerprintFromData("not json __syncFingerprint"), QString("not json __syncFingerprint"));
        SyncApplyResult r;
        r.inserted = 1;
        r.updated = 2;
        r.skipped = 3;
        r.failed = 4;
        QCOMPARE(r.toUserMessage(), QString("Sync applied (upsert_keep_others): inserted=1, updated=2, skipped=3, failed=4"));
        // Cancelling takes precedence over the counts, since what they counted was rolled back.
        r.cancelled = true;
        QCOMPARE(r.toUserMessage(), QString("Sync cancelled (upsert_keep_others): rolled back"));
    }
};

QTEST_GUILESS_MAIN(TestSyncPayload)
#include "tst_sync_payload.moc"
