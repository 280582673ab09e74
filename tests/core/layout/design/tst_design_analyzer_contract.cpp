// What agents read from the review: the observation record's keys and the
// two design palettes with the colours the review accepts.
#include "core/layout/design/design_palette.h"
#include "core/layout/design/design_review_observation.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// The JSON comparisons are on text, so they fix the order of keys as well as their names and
// values. Renaming, moving or adding a key in the record or a palette fails here.
class TestDesignAnalyzerContract : public QObject
{
    Q_OBJECT

private slots:
    void observationJson_data()
    {
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<bool>("withComponent");
        QTest::addColumn<QString>("json");
        // The fix has b before a, so the row also shows that its members keep the order in which
        // they were put in and are not sorted.
        QTest::newRow("both ids")
            << true << true
            << R"({"rule":"r","severity":"concern","message":"m","pageId":"p","componentId":"c","fix":{"b":1,"a":2}})";
        // An id that is not set leaves its key out of the record; it is not written as null.
        QTest::newRow("page only") << true << false
                                   << R"({"rule":"r","severity":"concern","message":"m","pageId":"p","fix":{"b":1,"a":2}})";
        QTest::newRow("no ids") << false << false
                                << R"({"rule":"r","severity":"concern","message":"m","fix":{"b":1,"a":2}})";
    }

    void observationJson()
    {
        QFETCH(bool, withPage);
        QFETCH(bool, withComponent);
        DesignReviewObservation observation{QStringLiteral("r"), DesignReviewSeverity::concern, QStringLiteral("m"),
                                            withPage ? std::optional<QString>(QStringLiteral("p")) : std::nullopt,
                                            withComponent ? std::optional<QString>(QStringLiteral("c")) : std::nullopt,
                                            Json{{"b", 1}, {"a", 2}}};
        // QTEST compares with the "json" column of the current row by itself, which is why that
        // column has no QFETCH.
        QTEST(toJsonText(observation.toJson()), "json");
    }

    void emptyFix()
    {
        // Json() is a null value, yet the record must still carry a fix object, so it is written
        // as {}.
        DesignReviewObservation observation{QStringLiteral("r"), DesignReviewSeverity::info, QStringLiteral("m"),
                                            std::nullopt, std::nullopt, Json()};
        QCOMPARE(toJsonText(observation.toJson()), QStringLiteral(R"({"rule":"r","severity":"info","message":"m","fix":{}})"));
        QCOMPARE(designReviewSeverityName(DesignReviewSeverity::suggestion), QStringLiteral("suggestion"));
    }

    void palettes()
    {
        // The keys are gathered in iteration order and joined, so one comparison covers names,
        // number and order.
        QStringList runtimeKeys, scaleKeys;
        for (auto it = kDesignRuntimeTheme.begin(); it != kDesignRuntimeTheme.end(); ++it)
            runtimeKeys.append(QString::fromStdString(it.key()));
        for (auto it = kDesignColorScale.begin(); it != kDesignColorScale.end(); ++it)
            scaleKeys.append(QString::fromStdString(it.key()));
        QCOMPARE(runtimeKeys.join(u','), QStringLiteral("mode,note,background,surface,primary,secondary,error,"
                                                        "onBackground,onSurface,onPrimary,onSecondary,onError"));
        QCOMPARE(scaleKeys.join(u','), QStringLiteral("primary,secondary,background,surface,error,onPrimary,"
                                                      "onSecondary,onBackground,onSurface,onError"));
        QCOMPARE(kDesignRuntimeTheme["mode"], Json("dark"));
        // Colours with a high alpha byte do not fit a signed 32-bit integer: 0xDE000000 is above
        // 0x7FFFFFFF. They are read as 64-bit values to stay positive.
        QCOMPARE(kDesignRuntimeTheme["surface"].get<qint64>(), qint64(0xDE000000));
        QCOMPARE(kDesignColorScale["onSurface"].get<qint64>(), qint64(0xFF212121));
    }

    // The allowed set is every integer colour of the two maps plus black,
    // white and 0.
    void allowedColours()
    {
        // The set starts with the three colours allowed apart from the maps. The integer check
        // below skips text entries such as "mode".
        QSet<qint64> fromMaps{0x00000000, 0xFF000000, 0xFFFFFFFF};
        for (const Json *palette : {&kDesignRuntimeTheme, &kDesignColorScale})
            for (const Json &value : *palette)
                if (value.is_number_integer())
                    fromMaps.insert(value.get<qint64>());
        // Colours found in both maps, or equal to one of the three, count once. A new distinct
        // colour in either palette changes this number.
        QCOMPARE(fromMaps.size(), 9);
        for (qint64 colour : fromMaps)
            QVERIFY(isDesignPaletteColor(colour));
        // The last two would pass if the value were cut to 32 bits: -1 would become 0xFFFFFFFF,
        // white, and 0x1FF000000 would become 0xFF000000, black. The check must use all 64 bits.
        for (qint64 colour : {qint64(0xFFFF0000), qint64(0xFF), qint64(-1), qint64(0x1FF000000)})
            QVERIFY(!isDesignPaletteColor(colour));
    }
};

QTEST_GUILESS_MAIN(TestDesignAnalyzerContract)
#include "tst_design_analyzer_contract.moc"
