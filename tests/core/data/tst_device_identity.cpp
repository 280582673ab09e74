/*
 * Checks how an incoming device record is matched to a stored one by hardware id, by address with
 * tag and model, by tag, or by catalog key. The single matcher takes one record and the locals and
 * returns the match with a label for the rule that found it. The batch matcher is built from the
 * whole incoming list and the locals, then asked record by record, and it may also use the catalog
 * key. The last test runs the lookup on a store's own device list.
 */
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/device_identity.h"
#include "device_test_records.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;

namespace {
// The hardware id is nested as JSON text inside the data field, where the identity code reads it;
// without one, data is an empty string. The model is a Json value so that a test can pass a number
// or text.
Json dev(qint64 id, const char *ip, const char *tag, const Json &modelid, const char *kvid = "719", const char *hw = nullptr)
{
    Json m{{"id", id}, {"ipaddr", ip}, {"tag", tag}, {"modelid", modelid}, {"kvId", kvid}};
    m["data"] = hw ? Json{{"tvHwId", hw}}.dump() : std::string();
    return m;
}
// -1 stands for no match, which is unambiguous because the local ids here start at 0.
qint64 idOf(const std::optional<Json> &m) { return m ? (*m)["id"].get<qint64>() : -1; }
} // namespace

class TestDeviceIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys()
    {
        // A mac: id gives no key, while a ser: id does and keeps its case. The prefix is
        // case-sensitive, so SER: gives no key and ranks -1.
        QCOMPARE(DeviceIdentity::identityHw(dev(0, "", "", 1, "", "mac:AA")), std::nullopt);
        QCOMPARE(DeviceIdentity::identityHw(dev(0, "", "", 1, "", "ser:Ab1")), QStringLiteral("hw:ser:Ab1"));
        QCOMPARE(DeviceIdentity::identityHw(dev(0, "", "", 1, "", "SER:Ab1")), std::nullopt);
        QCOMPARE(DeviceIdentity::hwIdRank(QStringLiteral("SER:x")), -1);
        QCOMPARE(DeviceIdentity::hwIdRank(QStringLiteral("aid:x")), 1);
        Json broken = dev(0, "", "", 1);
        // Data that doesn't parse counts as having no hardware id; it must not throw.
        broken["data"] = "{not json";
        QCOMPARE(DeviceIdentity::identityHw(broken), std::nullopt);
        // Tags are compared trimmed and in lowercase, and the model text is trimmed too. A tag of
        // spaces alone gives no key.
        QCOMPARE(DeviceIdentity::identityTag(dev(0, "", "  Living Room ", " 7")),
                 DeviceIdentity::identityTag(dev(1, "", "living room", "7")));
        QCOMPARE(DeviceIdentity::identityTag(dev(0, "", "  ", 7)), std::nullopt);
        QCOMPARE(DeviceIdentity::syncIdentityKey(dev(0, "10.0.0.1", "A", 7)), QStringLiteral("10.0.0.1|a|7"));
        QCOMPARE(DeviceIdentity::identityKv(dev(0, "", "", 7, "-10")), QStringLiteral("qk|-10|7"));
    }

    void singleMatcher_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("hw");
        QTest::addColumn<qint64>("matchedId");
        QTest::addColumn<QString>("label");
        // Locals: 0 has hardware id ser:1 and tag "TV"; 1 and 2 share the tag "Dup"; 3 is "Solo" without one.
        QTest::newRow("hardware id") << "x" << "other" << "ser:1" << qint64(0) << "identityHw";
        // Address, tag and model together pick record 1, though its tag is shared with record 2.
        QTest::newRow("full key") << "10.0.0.2" << "dup" << "" << qint64(1) << "identityFull";
        QTest::newRow("shared tag never matches") << "9.9.9.9" << "Dup" << "" << qint64(-1) << "";
        // A stored record without a hardware id can't contradict the incoming ser:9, so the tag
        // decides. In the next row ser:1 against ser:2 rules the tag match out.
        QTest::newRow("tag, candidate without hw") << "9.9.9.9" << "Solo" << "ser:9" << qint64(3) << "identityTag";
        QTest::newRow("tag, candidate with other hw") << "9.9.9.9" << "TV" << "ser:2" << qint64(-1) << "";
        // The incoming record has the same kvId and model as all four locals, so any use of the
        // catalog key would show here.
        QTest::newRow("catalog key is not used") << "9.9.9.9" << "new" << "" << qint64(-1) << "";
    }
    void singleMatcher()
    {
        QFETCH(QString, ip);
        QFETCH(QString, tag);
        QFETCH(QString, hw);
        QFETCH(qint64, matchedId);
        QFETCH(QString, label);
        const QList<Json> locals{dev(0, "10.0.0.1", "TV", 10, "719", "ser:1"), dev(1, "10.0.0.2", "Dup", 10),
                                 dev(2, "10.0.0.3", "Dup", 10), dev(3, "10.0.0.4", "Solo", 10)};
        // Named arrays keep the text alive while dev reads the pointers from constData().
        const QByteArray ipText = ip.toUtf8(), tagText = tag.toUtf8(), hwText = hw.toUtf8();
        // The "other" row gets model 1, which no local has, leaving the hardware id alone to find
        // the match.
        const Json incoming = dev(50, ipText.constData(), tagText.constData(), tag == QLatin1String("other") ? 1 : 10,
                                  "719", hw.isEmpty() ? nullptr : hwText.constData());
        const auto match = DeviceData::matchLocalIdentityMapDetailed(incoming, locals);
        QCOMPARE(match ? match->first["id"].get<qint64>() : -1, matchedId);
        QCOMPARE(match ? match->second : QString(), label);
    }

    void batchMatcher()
    {
        const QList<Json> locals{dev(0, "10.0.0.1", "TV", 10, "-10", "ser:1"), dev(1, "10.0.0.2", "Den", 11, "-11"),
                                 dev(2, "10.0.0.3", "Hall", 12, "-12", "ser:5")};
        // The twins share tag and model, so within one batch neither may claim "Den"; their kvIds
        // x1 and x2 rule out the catalog key as well. Alone in a batch, twinA does match record 1.
        const Json twinA = dev(100, "1.1.1.1", "Den", 11, "x1");
        const Json twinB = dev(101, "1.1.1.2", "Den", 11, "x2");
        // "Hall" is stored with another hardware id: neither the tag nor the catalog key may match it.
        const Json hallOther = dev(102, "1.1.1.3", "Hall", 12, "-12", "ser:6");
        // No tag candidate; the catalog key alone finds the TV.
        const Json tvKvOnly = dev(103, "1.1.1.4", "Other", 10, "-10");
        const LocalIdentityMatcher matcher({twinA, twinB, hallOther, tvKvOnly}, locals);
        QCOMPARE(idOf(matcher.matchLocal(twinA)), -1);
        QCOMPARE(idOf(matcher.matchLocal(hallOther)), -1);
        QCOMPARE(idOf(matcher.matchLocal(tvKvOnly)), 0);
        const LocalIdentityMatcher single({twinA}, locals);
        QCOMPARE(idOf(single.matchLocal(twinA)), 1);
        // A tag candidate refused for its hardware id hands over to the catalog key.
        const QList<Json> beds{dev(7, "10.0.1.1", "Bed", 20, "-12", "ser:7"), dev(8, "10.0.1.2", "Shelf", 20, "-16")};
        // The tag points to record 7, refused because ser:7 isn't ser:8; kvId -16 with model 20
        // then finds record 8. The single matcher has no such second step and finds nothing.
        const Json bed = dev(200, "1.1.1.9", "Bed", 20, "-16", "ser:8");
        QCOMPARE(idOf(LocalIdentityMatcher({bed}, beds).matchLocal(bed)), 8);
        QCOMPARE(DeviceData::matchLocalIdentityMapDetailed(bed, beds), std::nullopt);
    }

    void findInTheDeviceList()
    {
        test::Sandbox sandbox;
        DeviceData &store = sandbox.context().devices();
        QCOMPARE(store.findLocalMatchingIdentityDetailed(dev(0, "a", "b", 1)), std::nullopt);
        // Filling the list directly is enough for the lookup; no database is opened.
        store.allDevices = {test::deviceRecord(5, QStringLiteral("Rack"), 0)};
        // The model is given as modelId and there is no address, yet " rack " still finds "Rack"
        // by its tag.
        const auto match = store.findLocalMatchingIdentityDetailed(Json{{"tag", " rack "}, {"modelId", 719}});
        QVERIFY(match);
        QCOMPARE(match->first.id.get(), 5);
        QCOMPARE(match->second, DeviceIdentity::kMatchTag);
    }
};

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_device_identity.moc"
