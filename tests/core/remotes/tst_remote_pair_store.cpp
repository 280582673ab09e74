// The pairing entries of a remote device record: every read and write rule,
// and that other entries of the same data object are left alone.
#include "core/data/remote_pair_store.h"

#include <QtTest>
#include <functional>

using namespace kelzo;
using Store = RemotePairStore;

namespace {

// The text goes into the record just as given, with no parsing, so a row can start from empty,
// broken or oddly spaced data. Id and kind are the same for all rows; only the data differs.
DeviceItem pairRecord(const QString &data)
{
    DeviceItem record;
    record.id = 3;
    record.kvId = QStringLiteral("-12");
    record.data = data;
    return record;
}

using Write = std::function<void(DeviceItem &)>;

// Names each write so that a row can pick it by a plain string column. The table is built at the
// first call and kept for the run, which is why a reference to it can be returned.
const QHash<QString, Write> &pairWrites()
{
    static const QHash<QString, Write> writes{
        {"token", [](DeviceItem &r) { Store::writePairToken(r, QStringLiteral("t1")); }},
        {"empty token", [](DeviceItem &r) { Store::writePairToken(r, QString()); }},
        {"client key", [](DeviceItem &r) { Store::writeClientKey(r, QStringLiteral("k1")); }},
        {"apple credentials", [](DeviceItem &r) { Store::writeAppleTvCredentials(r, QStringLiteral("c1")); }},
        {"apple port 0", [](DeviceItem &r) { Store::writeAppleTvPort(r, 0); }},
        {"apple port 49153", [](DeviceItem &r) { Store::writeAppleTvPort(r, 49153); }},
        {"hw ser", [](DeviceItem &r) { Store::writeTvHwId(r, QStringLiteral("ser:9")); }},
        {"hw aid", [](DeviceItem &r) { Store::writeTvHwId(r, QStringLiteral("aid:9")); }},
        {"hw empty", [](DeviceItem &r) { Store::writeTvHwId(r, QString()); }},
        {"mac", [](DeviceItem &r) { Store::writeMacAddress(r, QStringLiteral("  AA:BB:CC:DD:EE:FF ")); }},
        {"mac blank", [](DeviceItem &r) { Store::writeMacAddress(r, QStringLiteral("  ")); }},
        {"wol off", [](DeviceItem &r) { Store::writeWolEnabled(r, false); }},
        {"transport lan", [](DeviceItem &r) { Store::writeTransport(r, QStringLiteral("lan")); }},
        {"transport wifi", [](DeviceItem &r) { Store::writeTransport(r, QStringLiteral("wifi")); }},
        {"adb key n1", [](DeviceItem &r) {
             // A key is written with all five members, since a key that lacks one reads back as
             // none.
             Store::writeAdbKey(r, {{"n", "n1"}, {"e", "3"}, {"d", "d"}, {"p", "p"}, {"q", "q"}});
         }},
        {"adb key n2", [](DeviceItem &r) {
             // Differs from the key above in n alone, so the rows show that the approval hangs on
             // the modulus and on no other member.
             Store::writeAdbKey(r, {{"n", "n2"}, {"e", "3"}, {"d", "d"}, {"p", "p"}, {"q", "q"}});
         }},
        {"adb key none", [](DeviceItem &r) { Store::writeAdbKey(r, {}); }},
        {"adb approved", [](DeviceItem &r) { Store::writeAdbKeyApproved(r); }},
        {"atv identity unpaired", [](DeviceItem &r) {
             // The last argument false takes the stored paired flag away. Left out, as in the next
             // entry, it leaves that flag as it was.
             Store::writeAtvIdentity(r, QStringLiteral("C"), QStringLiteral("K"), false);
         }},
        {"atv identity kept", [](DeviceItem &r) { Store::writeAtvIdentity(r, QStringLiteral("C"), QStringLiteral("K")); }},
        {"samsung off", [](DeviceItem &r) { Store::writeSamsungPowerOn(r, false); }},
        {"tcl unknown", [](DeviceItem &r) { Store::writeTclPowerOn(r, std::nullopt); }},
        {"pin", [](DeviceItem &r) { Store::writeTlsCertFp(r, QStringLiteral("ab")); }},
        {"clear pin", [](DeviceItem &r) { Store::clearTlsCertFp(r); }},
        {"clear pairing", [](DeviceItem &r) { Store::clearPairing(r); }},
    };
    return writes;
}

} // namespace

class TestRemotePairStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the data text before, the write and the text after. The texts are compared
    // character by character, so spacing and the order of entries count: entries keep their place,
    // new ones go to the end, and the members inside adbKey come out sorted by name.
    void writes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("after");
        QTest::newRow("token into empty data") << "" << "token" << R"({"pairToken":"t1"})";
        QTest::newRow("token keeps other entries, drops the forgotten mark")
            << R"({"webUrl":"x","pairingForgotten":true})" << "token" << R"({"webUrl":"x","pairToken":"t1"})";
        // An array cannot hold named entries, so its content is dropped and a new object started.
        // Unreadable text in the next row is treated alike.
        QTest::newRow("array data becomes an object") << "[1,2]" << "token" << R"({"pairToken":"t1"})";
        QTest::newRow("unreadable data becomes an object") << "{oops" << "client key" << R"({"clientKey":"k1"})";
        // Only a write that stores a token lifts the forgotten mark. Removing one is no new
        // pairing, so the mark stays.
        QTest::newRow("empty token removes, forgotten mark stays")
            << R"({"pairToken":"t0","pairingForgotten":true})" << "empty token" << R"({"pairingForgotten":true})";
        QTest::newRow("apple credentials") << "{}" << "apple credentials" << R"({"appleTvCredentials":"c1"})";
        // This removal leaves an empty object as the text, "{}", unlike the clearing calls further
        // down, which leave no text at all.
        QTest::newRow("port below 1 removes") << R"({"appleTvPort":5})" << "apple port 0" << "{}";
        QTest::newRow("port stored as a number") << "" << "apple port 49153" << R"({"appleTvPort":49153})";
        // Hardware ids are ranked by prefix: ser above aid above mac. A new id replaces the stored
        // one only if it ranks strictly higher, so aid:9 replaces mac:aa but neither ser:1 nor
        // aid:1.
        QTest::newRow("ser beats aid") << R"({"tvHwId":"aid:1"})" << "hw ser" << R"({"tvHwId":"ser:9"})";
        QTest::newRow("aid does not beat ser") << R"({"tvHwId":"ser:1"})" << "hw aid" << R"({"tvHwId":"ser:1"})";
        QTest::newRow("aid beats mac") << R"({"tvHwId":"mac:aa"})" << "hw aid" << R"({"tvHwId":"aid:9"})";
        QTest::newRow("equal rank keeps the stored one") << R"({"tvHwId":"aid:1"})" << "hw aid" << R"({"tvHwId":"aid:1"})";
        // The odd spacing is the point: parsing and writing the text again would give
        // {"tvHwId":"mac:aa"}, so the row fails if an empty id causes any write.
        QTest::newRow("empty id leaves the text untouched") << R"({ "tvHwId" : "mac:aa" })" << "hw empty"
                                                            << R"({ "tvHwId" : "mac:aa" })";
        QTest::newRow("mac trimmed, lower case") << "" << "mac" << R"({"macAddress":"aa:bb:cc:dd:ee:ff"})";
        QTest::newRow("blank mac removes") << R"({"macAddress":"aa"})" << "mac blank" << "{}";
        QTest::newRow("wol flag") << "" << "wol off" << R"({"wolEnabled":false})";
        QTest::newRow("known transport, forgotten mark goes")
            << R"({"pairingForgotten":true})" << "transport lan" << R"({"transport":"lan"})";
        // An unknown transport is not ignored: it removes the one stored before, here adb.
        QTest::newRow("unknown transport removes") << R"({"transport":"adb"})" << "transport wifi" << "{}";
        // The stored key has just n, and the written one has all five members. As n is n1 in both,
        // the key is replaced and the approval kept.
        QTest::newRow("same modulus keeps the approval")
            << R"({"adbKey":{"n":"n1"},"adbKeyApproved":true})" << "adb key n1"
            << R"({"adbKey":{"d":"d","e":"3","n":"n1","p":"p","q":"q"},"adbKeyApproved":true})";
        // Here n goes from n1 to n2, so the approval given to the old key must not carry over to
        // the new one.
        QTest::newRow("new modulus needs a new approval")
            << R"({"adbKey":{"n":"n1"},"adbKeyApproved":true})" << "adb key n2"
            << R"({"adbKey":{"d":"d","e":"3","n":"n2","p":"p","q":"q"}})";
        // An approval has no meaning without its key, so both go together, while the unrelated
        // hardware id stays.
        QTest::newRow("empty key removes key and approval")
            << R"({"adbKey":{"n":"n1"},"adbKeyApproved":true,"tvHwId":"ser:1"})" << "adb key none" << R"({"tvHwId":"ser:1"})";
        QTest::newRow("approval drops the forgotten mark") << R"({"pairingForgotten":true})" << "adb approved"
                                                           << R"({"adbKeyApproved":true})";
        QTest::newRow("identity marked not paired") << R"({"atvPaired":true})" << "atv identity unpaired"
                                                    << R"({"atvCertPem":"C","atvKeyPem":"K"})";
        QTest::newRow("identity leaves the paired flag") << R"({"atvPaired":true})" << "atv identity kept"
                                                         << R"({"atvPaired":true,"atvCertPem":"C","atvKeyPem":"K"})";
        QTest::newRow("power off") << "" << "samsung off" << R"({"samsungPower":"off"})";
        QTest::newRow("unknown power removes") << R"({"tclPower":"on"})" << "tcl unknown" << "{}";
        QTest::newRow("pin stored as given") << "" << "pin" << R"({"tlsCertFp":"ab"})";
        // When clearing removes the last entry the data becomes an empty string, not "{}".
        QTest::newRow("clearing the only pin leaves no text") << R"({"tlsCertFp":"ab"})" << "clear pin" << "";
        // The spaces survive because nothing is written when there is no pin to clear.
        QTest::newRow("clearing an absent pin writes nothing") << R"({ "a" : 1 })" << "clear pin" << R"({ "a" : 1 })";
        QTest::newRow("clear pairing of a token alone leaves no text") << R"({"pairToken":"t"})" << "clear pairing" << "";
        // Clearing removes what the pairing itself made: tokens, credentials, adb key and
        // approval, transport, phone id, power states, the paired flag and the forgotten mark.
        // What was learned about the set stays, and so do the pin and the certificate with its
        // key, though the flag that called them paired goes. The seven entries left keep their
        // order.
        QTest::newRow("clear pairing keeps learned facts")
            << R"({"wolEnabled":true,"pairToken":"t","clientKey":"k","transport":"adb","adbKey":{"n":"1"},)"
               R"("adbKeyApproved":true,"tclPhoneId":"p","tclPower":"on","samsungPower":"off","atvPaired":true,)"
               R"("appleTvCredentials":"c","pairingForgotten":true,"tlsCertFp":"ab","atvCertPem":"C","atvKeyPem":"K",)"
               R"("tvHwId":"ser:1","macAddress":"aa","appleTvPort":7})"
            << "clear pairing"
            << R"({"wolEnabled":true,"tlsCertFp":"ab","atvCertPem":"C","atvKeyPem":"K","tvHwId":"ser:1","macAddress":"aa","appleTvPort":7})";
    }
    void writes()
    {
        QFETCH(QString, before);
        QFETCH(QString, write);
        QFETCH(QString, after);
        // Guards against a mistyped name in a row: looking it up in the const table would give an
        // empty function, and calling that throws.
        QVERIFY2(pairWrites().contains(write), qPrintable(write));
        DeviceItem record = pairRecord(before);
        pairWrites()[write](record);
        QCOMPARE(record.data.get(), after);
    }

    // Each row gives a data text, the name of a read and the expected result as text. Values of a
    // wrong type or out of range must read as no value or as the default, never as an error.
    void reads_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("value"); // "<none>" for no value
        const QString none = QStringLiteral("<none>");
        QTest::newRow("wol on empty data") << "" << "wol" << "true";
        // Only a real false turns this flag off. The text "false" is no boolean, so the default,
        // true, holds.
        QTest::newRow("wol as text reads true") << R"({"wolEnabled":"false"})" << "wol" << "true";
        QTest::newRow("wol false") << R"({"wolEnabled":false})" << "wol" << "false";
        // Without a macAddress entry the address is taken from the hardware id, with the mac:
        // prefix cut off. An id with another prefix gives none.
        QTest::newRow("mac from the hardware id") << R"({"tvHwId":"mac:aa:bb:cc:dd:ee:ff"})" << "mac" << "aa:bb:cc:dd:ee:ff";
        QTest::newRow("mac entry first") << R"({"macAddress":"11","tvHwId":"mac:22"})" << "mac" << "11";
        QTest::newRow("no mac from a serial id") << R"({"tvHwId":"ser:22"})" << "mac" << none;
        QTest::newRow("port number") << R"({"appleTvPort":49153})" << "port" << "49153";
        // The fraction is cut off, not rounded: 49153.7 gives 49153.
        QTest::newRow("port with a fraction") << R"({"appleTvPort":49153.7})" << "port" << "49153";
        QTest::newRow("port as text") << R"({"appleTvPort":"49153"})" << "port" << "49153";
        // Ports below 1 count as absent, whether stored as a number or as text.
        QTest::newRow("port 0") << R"({"appleTvPort":0})" << "port" << none;
        QTest::newRow("port -1") << R"({"appleTvPort":-1})" << "port" << none;
        QTest::newRow("port text 0") << R"({"appleTvPort":"0"})" << "port" << none;
        QTest::newRow("port not a number") << R"({"appleTvPort":"abc"})" << "port" << none;
        // The number 65537 comes back as the text 65537. The members are expected in the order of
        // their names, not in that of the data.
        QTest::newRow("adb key with numbers") << R"({"adbKey":{"n":"1","e":65537,"d":"2","p":"3","q":"4"}})" << "adb"
                                              << "d=2 e=65537 n=1 p=3 q=4";
        // A key is read whole or not at all: one member missing, empty or null makes all of it
        // none.
        QTest::newRow("adb key missing a member") << R"({"adbKey":{"n":"1","e":"3","d":"2","p":"3"}})" << "adb" << none;
        QTest::newRow("adb key with an empty member") << R"({"adbKey":{"n":""}})" << "adb" << none;
        QTest::newRow("adb key with null") << R"({"adbKey":{"n":null,"e":"3","d":"2","p":"3","q":"4"}})" << "adb" << none;
        QTest::newRow("empty token is none") << R"({"pairToken":""})" << "token" << none;
        QTest::newRow("token of the wrong type is none") << R"({"pairToken":5})" << "token" << none;
        QTest::newRow("empty pin is none") << R"({"tlsCertFp":""})" << "pin" << none;
        QTest::newRow("transport outside the three") << R"({"transport":"wifi"})" << "transport" << none;
        QTest::newRow("transport") << R"({"transport":"atv"})" << "transport" << "atv";
        QTest::newRow("power on") << R"({"samsungPower":"on"})" << "samsung power" << "true";
        // The word must match exactly, capitals included. Any other word means the power state is
        // unknown, which is not the same as off.
        QTest::newRow("power of another word") << R"({"samsungPower":"ON"})" << "samsung power" << none;
        // The opposite default to the wol flag: whatever is not a real true counts as not
        // approved.
        QTest::newRow("approved only when literally true") << R"({"adbKeyApproved":"true"})" << "approved" << "false";
        QTest::newRow("paired") << R"({"atvPaired":true})" << "paired" << "true";
    }
    void reads()
    {
        QFETCH(QString, data);
        QFETCH(QString, read);
        QFETCH(QString, value);
        // The record is const, so none of these reads can change what is stored.
        const DeviceItem record = pairRecord(data);
        const auto text = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("<none>")); };
        const auto flag = [](std::optional<bool> v) {
            return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("<none>");
        };
        QString got;
        if (read == QLatin1String("wol")) {
            got = flag(Store::readWolEnabled(record));
        } else if (read == QLatin1String("mac")) {
            got = text(Store::readMacAddress(record));
        } else if (read == QLatin1String("port")) {
            const auto port = Store::readAppleTvPort(record);
            got = port ? QString::number(*port) : QStringLiteral("<none>");
        } else if (read == QLatin1String("adb")) {
            const auto key = Store::readAdbKey(record);
            // Joins the members in the order the map hands them out, which the expected text of
            // the adb row relies on.
            QStringList parts;
            if (key)
                for (auto it = key->begin(); it != key->end(); ++it)
                    parts << it.key() + QLatin1Char('=') + it.value();
            got = key ? parts.join(QLatin1Char(' ')) : QStringLiteral("<none>");
        } else if (read == QLatin1String("token")) {
            got = text(Store::readPairToken(record));
        } else if (read == QLatin1String("pin")) {
            got = text(Store::readTlsCertFp(record));
        } else if (read == QLatin1String("transport")) {
            got = text(Store::readTransport(record));
            // A session exists exactly when a known transport is stored: true for atv, false for
            // wifi, which reads as none.
            QCOMPARE(Store::hasTclSession(record), got != QLatin1String("<none>"));
        } else if (read == QLatin1String("samsung power")) {
            got = flag(Store::readSamsungPowerOn(record));
        } else if (read == QLatin1String("approved")) {
            got = flag(Store::readAdbKeyApproved(record));
        } else if (read == QLatin1String("paired")) {
            got = flag(Store::readAtvPaired(record));
        } else {
            // A mistyped read name fails here with its name and returns, so it never reaches the
            // comparison with an empty result.
            QFAIL(qPrintable("unknown read " + read));
        }
        QCOMPARE(got, value);
    }

    // Needs several writes in a row, which the table cannot express. The token goes, and because
    // the flag is still there the text stays an object instead of becoming empty.
    void wolThenClearPairingKeepsOnlyTheFlag()
    {
        DeviceItem record = pairRecord(QString());
        Store::writeWolEnabled(record, true);
        Store::writePairToken(record, QStringLiteral("t"));
        Store::clearPairing(record);
        QCOMPARE(record.data.get(), QStringLiteral(R"({"wolEnabled":true})"));
    }
};

// The guiless main runs without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestRemotePairStore)
#include "tst_remote_pair_store.moc"
