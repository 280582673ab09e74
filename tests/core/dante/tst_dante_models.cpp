/*
 * Checks the Dante value types and the routing rules built on them, purely in memory. Versions,
 * confidence names and JSON are read from text and compared with the expected value, fallback or
 * exception. Devices put together by the two helpers then go through DanteRoutingModel and
 * sampleRateMismatchWarning, which decide what can be routed and when rates clash. The tests share
 * no state, so they can run in any order.
 */
#include "core/dante/dante_models.h"
#include "core/dante/dante_routing_model.h"
#include "core/dante/dante_version.h"
#include "platform/kelzo_exception.h"

#include <QSet>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;

namespace {

// A missing id or rate means unknown, which the endpoint and rate tests treat differently from a
// value.
DanteChannel channel(const QString &name, std::optional<qint64> id, std::optional<qint64> rate = std::nullopt)
{
    return {name, id, rate};
}

// Sets three fields and leaves the others at their defaults, so such a device is not marked manual
// and has no model.
DanteDiscoveredDevice device(const QString &name, std::optional<QString> ip, QList<DanteChannel> channels)
{
    DanteDiscoveredDevice d;
    d.name = name;
    d.ip = std::move(ip);
    d.channels = std::move(channels);
    return d;
}

} // namespace

class TestDanteModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void routerVersions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label"); // empty: none
        QTest::newRow("label with spaces") << " 4.4.1.3 " << "4.4.1.3";
        QTest::newRow("4.2.0.5") << "4.2.0.5" << "4.2.1.3";
        QTest::newRow("4-2") << "4-2" << "4.2.1.3";
        QTest::newRow("4.6.2") << "4.6.2" << "4.4.1.3";
        // The minor part is read as the number 10. Taken as the digit 1 it would give no version,
        // like the "4.1" row.
        QTest::newRow("4_10") << "4_10" << "4.4.1.3";
        QTest::newRow("4.3.1") << "4.3.1" << "";
        QTest::newRow("4.1") << "4.1" << "";
        QTest::newRow("4") << "4" << "";
        QTest::newRow("3.9.0") << "3.9.0" << "";
        QTest::newRow("4.x") << "4.x" << "";
        QTest::newRow("empty") << "" << "";
    }
    void routerVersions()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        const auto version = DanteProtocolVersionX::fromRouterVers(text);
        // A null QString equals an empty one, so an empty label column stands for "no version".
        QCOMPARE(version ? DanteProtocolVersionX::label(*version) : QString(), label);
        QVERIFY(!DanteProtocolVersionX::fromRouterVers(std::nullopt));
    }

    void labelsAndNames()
    {
        using V = DanteProtocolVersion;
        QCOMPARE(DanteProtocolVersionX::fromLabel(QStringLiteral("4.2.1.3")), V::v4_2_1_3);
        // This is the enumerator's spelling, not a label, so it gets the fallback. Unlike
        // fromRouterVers, fromLabel has no empty result: whatever it does not know becomes
        // v4_4_1_3.
        QCOMPARE(DanteProtocolVersionX::fromLabel(QStringLiteral("v4_2_1_3")), V::v4_4_1_3);
        QCOMPARE(DanteProtocolVersionX::fromLabel(QString()), V::v4_4_1_3);
        QCOMPARE(DanteProtocolVersionX::fromLabel(std::nullopt), V::v4_4_1_3);
        QCOMPARE(DanteSubConfidenceX::fromName(QStringLiteral("verified")), DanteSubConfidence::verified);
        // Names are matched with their case, and an unknown or absent one becomes unknown instead
        // of an error.
        QCOMPARE(DanteSubConfidenceX::fromName(QStringLiteral("Verified")), DanteSubConfidence::unknown);
        QCOMPARE(DanteSubConfidenceX::fromName(std::nullopt), DanteSubConfidence::unknown);
    }

    void subscriptionJson()
    {
        // Absent members take their defaults, which leaves an empty device and channel 0, hence
        // the key "|0".
        const DanteSubscription empty = DanteSubscription::fromJson(Json::object());
        QCOMPARE(empty, (DanteSubscription{}));
        QCOMPARE(empty.key(), QStringLiteral("|0"));

        const DanteSubscription s{"Stage-Box", 3, "MIC", "CH1", DanteSubConfidence::mismatch};
        // Comparing the text rather than the object also fixes the order of the members.
        QCOMPARE(toJsonText(s.toJson()),
                 QStringLiteral(R"({"rxDevice":"Stage-Box","rxChannelId":3,"txDevice":"MIC","txChannel":"CH1","confidence":"mismatch"})"));
        QCOMPARE(DanteSubscription::fromJson(s.toJson()), s);
        QCOMPARE(s.label(), QStringLiteral("MIC / CH1"));

        // A member that is present with the wrong type throws and does not fall back to its
        // default: a number for text, text for a number, and a fraction for a whole number.
        for (const char *bad : {R"({"rxDevice":5})", R"({"rxChannelId":"3"})", R"({"rxChannelId":3.5})"})
            QVERIFY_THROWS_EXCEPTION(KelzoException, DanteSubscription::fromJson(parseJson(bad)));
    }

    void manualDevices()
    {
        const DanteDiscoveredDevice noAddress = device(QStringLiteral("Desk"), std::nullopt, {});
        QCOMPARE(toJsonText(noAddress.toManualJson()), QStringLiteral(R"({"name":"Desk","ip":""})"));
        const DanteDiscoveredDevice read = DanteDiscoveredDevice::fromManualJson(noAddress.toManualJson());
        // The trip through JSON is not exact for a device without an address: none is written as
        // "" and comes back as an empty string, not as std::nullopt. Code that asks whether a
        // device has an address must handle both. Reading also sets the manual flag, which the
        // original did not have.
        QCOMPARE(read.ip, std::optional<QString>(QString()));
        QVERIFY(read.manual);
        QVERIFY_THROWS_EXCEPTION(KelzoException, DanteDiscoveredDevice::fromManualJson(parseJson(R"({"ip":1})")));

        DanteDiscoveredDevice original = device(QStringLiteral("Amp"), QStringLiteral("10.0.0.2"), {channel("In 1", 1)});
        original.model = QStringLiteral("X");
        const DanteDiscoveredDevice copy = original.copyWith();
        QCOMPARE(copy, original);
        // A plain copy of a QList shares its storage until one side is written to. Different data
        // pointers show that copyWith gives the copy a channel list of its own.
        QVERIFY(copy.channels.constData() != original.channels.constData());
        // Names just the field to change; the model set above must survive.
        const DanteDiscoveredDevice moved = original.copyWith({.ip = QStringLiteral("10.0.0.3")});
        QCOMPARE(moved.ip, QStringLiteral("10.0.0.3"));
        QCOMPARE(moved.model, QStringLiteral("X"));
    }

    // The four devices cover the ways an endpoint can fall out. TX needs a channel name, so the
    // unnamed channel of b goes, but neither id nor address matters. RX needs an address, a name
    // and an id above 0: A and c have no usable address, z has no id and w has id 0, which leaves
    // b|1.
    void endpoints()
    {
        const DanteRoutingModel model({
            device("b", QStringLiteral("10.0.0.1"), {channel("X", 1), channel("", 2)}),
            device("A", std::nullopt, {channel("y", 1)}),
            device("a", QStringLiteral("10.0.0.3"), {channel("z", std::nullopt), channel("w", 0)}),
            device("c", QString(), {channel("q", 1)}),
        });
        QStringList tx;
        // TX keys end in the channel name, RX keys in the channel id.
        for (const DanteTxEndpoint &e : model.txEndpoints())
            tx << e.key();
        // "a / w" and "a / y" ... sorted ignoring case: a/w, A/y, a/z, b/X, c/q
        QCOMPARE(tx, (QStringList{"a|w", "A|y", "a|z", "b|X", "c|q"}));

        const QList<DanteRxEndpoint> rx = model.rxEndpoints();
        QCOMPARE(rx.size(), 1);
        QCOMPARE(rx.first().key(), QStringLiteral("b|1"));
        QCOMPARE(rx.first().title(), QStringLiteral("b \u00B7 X"));
        // Reports devices that have an address but no channel usable for RX. That is a alone: b
        // has one, and A and c have no address.
        QCOMPARE(model.devicesMissingRxChannels().size(), 1);
        QCOMPARE(model.devicesMissingRxChannels().first().name, QStringLiteral("a"));
    }

    void sampleRateWarning_data()
    {
        QTest::addColumn<qint64>("rxRate"); // 0: unknown
        QTest::addColumn<qint64>("txRate");
        QTest::addColumn<QString>("warning");
        QTest::newRow("differ") << qint64(48000) << qint64(96000) << "Sample rate mismatch: RX 48000 Hz vs TX 96000 Hz";
        QTest::newRow("equal") << qint64(48000) << qint64(48000) << "";
        QTest::newRow("rx unknown") << qint64(0) << qint64(96000) << "";
        QTest::newRow("tx unknown") << qint64(48000) << qint64(0) << "";
    }
    void sampleRateWarning()
    {
        QFETCH(qint64, rxRate);
        QFETCH(qint64, txRate);
        QFETCH(QString, warning);
        // Turns the 0 of the data rows into a missing rate.
        const auto rate = [](qint64 r) { return r ? std::optional<qint64>(r) : std::nullopt; };
        // A matching channel without a rate does not end the search.
        const DanteDiscoveredDevice amp =
            device("Amp", QStringLiteral("10.0.0.2"), {channel("In 1", 1), channel("In 1", 7, rate(rxRate))});
        // A later device of the same name decides the TX rate.
        const QList<DanteDiscoveredDevice> devices{
            device("Mic", QStringLiteral("10.0.0.4"), {channel("CH1", std::nullopt, 44100)}),
            device("Mic", QStringLiteral("10.0.0.5"), {channel("CH1", std::nullopt, rate(txRate))}),
            amp,
        };
        // Channel 1 is asked for, yet the rate sits on the entry with id 7, so the search must go
        // by the name "In 1". The first Mic's 44100 must not be used: in the row "equal" it would
        // give a warning of 48000 against 44100, and in "tx unknown" it would fill in for the
        // missing rate.
        const DanteRxEndpoint rx{amp, 1, QStringLiteral("In 1")};
        QCOMPARE(sampleRateMismatchWarning(devices, rx, {"Mic", "CH1"}).value_or(QString()), warning);
    }
};

QTEST_GUILESS_MAIN(TestDanteModels)
#include "tst_dante_models.moc"
