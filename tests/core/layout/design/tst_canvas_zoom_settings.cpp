// The "canvasZoom" entry of a layout's metadata: what reading makes of
// missing, odd and out-of-range values, the written form and its round
// trip, copies, and the percent text.
#include "core/layout/design/canvas_zoom_settings.h"
#include "support/quoted_json.h"

#include <QtTest>
#include <limits>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;
using kelzo::test::q;

// The rows pin down the rules for a default zoom: it lies between 0.5 and 1.5, has two decimals
// and falls back to 1.0 when it cannot be used. Reading, copyWith and normalizeDefaultCanvasZoom
// must agree on them.
class TestCanvasZoomSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QString>("metadata"); // empty for none
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<double>("zoom");
        QTest::newRow("no metadata") << "" << false << 1.0;
        QTest::newRow("metadata not an object") << "[1]" << false << 1.0;
        QTest::newRow("no canvasZoom") << "{'other':1}" << false << 1.0;
        QTest::newRow("canvasZoom a list") << "{'canvasZoom':[1.2,true]}" << false << 1.0;
        QTest::newRow("canvasZoom a number") << "{'canvasZoom':0.8}" << false << 1.0;
        QTest::newRow("both set") << "{'canvasZoom':{'wheelZoomEnabled':true,'defaultZoom':0.75}}" << true << 0.75;
        // A JSON integer is accepted as a zoom. 3 is above the upper bound, so it becomes 1.5 and
        // not the default 1.0.
        QTest::newRow("an integer zoom is clamped") << "{'canvasZoom':{'defaultZoom':3}}" << false << 1.5;
        QTest::newRow("rounded to two decimals") << "{'canvasZoom':{'defaultZoom':1.257}}" << false << 1.26;
        // Clamped before it is rounded.
        QTest::newRow("0.257 is below the least") << "{'canvasZoom':{'defaultZoom':0.257}}" << false << 0.5;
        QTest::newRow("below the least") << "{'canvasZoom':{'defaultZoom':0.3}}" << false << 0.5;
        // Text is not converted to a number, even when it looks like one: the result is the
        // default 1.0, not 1.2.
        QTest::newRow("a text zoom") << "{'canvasZoom':{'defaultZoom':'1.2'}}" << false << 1.0;
        QTest::newRow("null members") << "{'canvasZoom':{'wheelZoomEnabled':null,'defaultZoom':null}}" << false << 1.0;
        QTest::newRow("a text switch") << "{'canvasZoom':{'wheelZoomEnabled':'true'}}" << false << 1.0;
        // Only a JSON boolean turns the switch on; 1 and 'true' both leave it off.
        QTest::newRow("a number switch") << "{'canvasZoom':{'wheelZoomEnabled':1}}" << false << 1.0;
        // An unknown member between the two known ones must not stop either from being read.
        QTest::newRow("other members ignored")
            << "{'canvasZoom':{'wheelZoomEnabled':true,'extra':5,'defaultZoom':1.1}}" << true << 1.1;
    }
    void reading()
    {
        QFETCH(QString, metadata);
        QFETCH(bool, wheel);
        QFETCH(double, zoom);
        // An empty text stands for a layout with no metadata at all, which is a different argument
        // from an empty JSON object.
        const std::optional<Json> stored = metadata.isEmpty() ? std::nullopt : std::optional<Json>(jq(metadata));
        const CanvasZoomSettings settings = CanvasZoomSettings::fromMetadata(stored);
        QCOMPARE(settings.wheelZoomEnabled, wheel);
        QCOMPARE(settings.defaultZoom, zoom);
    }

    void writtenFormRoundTrips_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("text");
        // The zoom is written as a floating-point number, so a whole value keeps its decimal: 1.0,
        // not 1.
        QTest::newRow("default") << false << 1.0 << q("{'wheelZoomEnabled':false,'defaultZoom':1.0}");
        QTest::newRow("set") << true << 0.73 << q("{'wheelZoomEnabled':true,'defaultZoom':0.73}");
    }
    void writtenFormRoundTrips()
    {
        QFETCH(bool, wheel);
        QFETCH(double, zoom);
        QFETCH(QString, text);
        // Both rows use zooms already in range with two decimals. Reading normalises, so another
        // value, such as 0.257, would not come back equal.
        const CanvasZoomSettings settings{wheel, zoom};
        QCOMPARE(toJsonText(settings.toMetadataJson()), text);

        // The entry is replaced whole; the rest of the metadata stays.
        Json metadata = jq("{'canvasGuides':{'showRuler':true},'canvasZoom':{'extra':1,'defaultZoom':0.6}}");
        settings.writeToMetadata(metadata);
        QCOMPARE(toJsonText(metadata),
                 q("{'canvasGuides':{'showRuler':true},'canvasZoom':%1}").arg(text));
        QCOMPARE(CanvasZoomSettings::fromMetadata(metadata), settings);
        QCOMPARE(qHash(CanvasZoomSettings::fromMetadata(metadata)), qHash(settings));

        // Metadata that is not a map becomes one.
        Json odd = Json::array();
        settings.writeToMetadata(odd);
        QCOMPARE(toJsonText(odd), q("{'canvasZoom':%1}").arg(text));
    }

    void copies()
    {
        const CanvasZoomSettings settings{true, 0.8};
        QCOMPARE(settings.copyWith(), settings);
        // copyWith normalises a zoom it is given: 0.2 is raised to 0.5, and 1.234 on the next line
        // is rounded to 1.23.
        QCOMPARE(settings.copyWith({.defaultZoom = 0.2}), (CanvasZoomSettings{true, 0.5}));
        QCOMPARE(settings.copyWith({.defaultZoom = 1.234}), (CanvasZoomSettings{true, 1.23}));
        QCOMPARE(settings.copyWith({.wheelZoomEnabled = false}), (CanvasZoomSettings{false, 0.8}));
        // 0.80 and 0.81 are one step apart at two decimals and must count as different.
        QVERIFY(settings != (CanvasZoomSettings{true, 0.81}));
    }

    void normalising_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("normalised");
        QTest::newRow("0.3") << 0.3 << 0.5;
        QTest::newRow("2.0") << 2.0 << 1.5;
        QTest::newRow("0.756") << 0.756 << 0.76;
        // 0.755 is 75.5 hundredths, which goes up to 76. It is within the bounds, so rounding
        // alone decides the result.
        QTest::newRow("0.755, half away from zero") << 0.755 << 0.76;
        QTest::newRow("0.456, clamped first") << 0.456 << 0.5;
        QTest::newRow("1.25 stays") << 1.25 << 1.25;
        // NaN compares false with both bounds, so an ordinary clamp would let it through. It gets
        // the default instead.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
    }
    void normalising()
    {
        QFETCH(double, zoom);
        QFETCH(double, normalised);
        // QCOMPARE on doubles allows a tiny relative difference, so a rounded value need not match
        // the literal to the last bit.
        QCOMPARE(normalizeDefaultCanvasZoom(zoom), normalised);
    }

    void percent_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.0") << 1.0 << "100%";
        QTest::newRow("0.256") << 0.256 << "26%";
        QTest::newRow("0.1") << 0.1 << "10%";
        // 0.125 is exact in binary, so this is a true tie at 12.5 percent. Rounding half to even
        // would give 12%.
        QTest::newRow("0.125, half away from zero") << 0.125 << "13%";
        // The text shows the value it is given: neither 5.0 nor 0.1 is brought into the range of
        // the default zoom.
        QTest::newRow("5.0") << 5.0 << "500%";
    }
    void percent()
    {
        QFETCH(double, zoom);
        QFETCH(QString, text);
        QCOMPARE(formatCanvasZoomPercent(zoom), text);
    }
};

QTEST_GUILESS_MAIN(TestCanvasZoomSettings)
#include "tst_canvas_zoom_settings.moc"
