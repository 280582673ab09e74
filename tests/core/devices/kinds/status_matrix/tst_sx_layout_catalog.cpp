// The factory layouts the multiview matrices share: their order by category
// and the reading of their input/output patterns.
#include "core/devices/kinds/status_matrix/layout_catalog.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::sxmatrix;

using SxLayoutInputs = std::array<std::optional<int>, 4>;
// The alias also serves the macro: written out, the comma in the array's template arguments would
// split it into two macro arguments.
Q_DECLARE_METATYPE(SxLayoutInputs)

class TestSxLayoutCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The three ranges join without a gap: 0 to 4, 5 to 24 and 25 to 29.
    void categories_data()
    {
        QTest::addColumn<LayoutCategory>("category");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("Matrix") << LayoutCategory::matrix << 0 << 5;
        QTest::newRow("Video Wall") << LayoutCategory::videoWall << 5 << 20;
        QTest::newRow("MultiView") << LayoutCategory::multiView << 25 << 5;
    }
    void categories()
    {
        QFETCH(LayoutCategory, category);
        QFETCH(int, first);
        QFETCH(int, count);
        const QList<LayoutEntry> entries = layoutsOf(category);
        QCOMPARE(entries.size(), count);
        for (int p = 0; p < count; ++p)
            QCOMPARE(entries[p].number, first + p);
        QCOMPARE(layoutCategoryOf(layoutCategoryName(category)), std::optional(category));
        // The video wall row also fixes the key order: its first key must be 5, while keys sorted
        // as text would put 10 first.
        const Json json = layoutCatalogJson()[layoutCategoryName(category).toStdString()];
        QCOMPARE(int(json.size()), count);
        QCOMPARE(json.begin().key(), std::to_string(first));
        QCOMPARE(json.begin().value()["preset"], Json(std::to_string(first)));
    }

    // Inputs count from 0, so input 2 is stored as 1. An empty optional is a place the layout
    // leaves alone, and {} is four of those, not four zeros.
    void patterns_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<SxLayoutInputs>("inputs");
        QTest::newRow("0 spreads") << 0 << SxLayoutInputs{0, 1, 2, 3};
        QTest::newRow("2 all on input 2") << 2 << SxLayoutInputs{1, 1, 1, 1};
        QTest::newRow("7 leaves two alone") << 7 << SxLayoutInputs{0, std::nullopt, 0, std::nullopt};
        QTest::newRow("25 has none") << 25 << SxLayoutInputs{};
    }
    void patterns()
    {
        QFETCH(int, number);
        QFETCH(SxLayoutInputs, inputs);
        QCOMPARE(patternInputs(layoutEntry(number)->pattern), inputs);
    }

    void flipped()
    {
        // A flipped layout shares the pattern of the one ten below it, 15 that of 5 and 24 that of
        // 14, so the pattern alone cannot tell the two apart.
        for (const LayoutEntry &entry : layoutCatalog()) {
            QCOMPARE(isFlipped(entry), entry.number >= 15 && entry.number <= 24);
            if (isFlipped(entry))
                QCOMPARE(entry.pattern, layoutEntry(entry.number - 10)->pattern);
        }
        // The numbers just outside 0 to 29 give no entry.
        QVERIFY(!layoutEntry(30));
        QVERIFY(!layoutEntry(-1));
    }
};

QTEST_GUILESS_MAIN(TestSxLayoutCatalog)
#include "tst_sx_layout_catalog.moc"
