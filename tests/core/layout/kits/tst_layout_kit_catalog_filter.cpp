/*
 * Runs LayoutKitCatalogFilter over small in-memory index rows and compares what comes back. Rows
 * are built by kitRow, pass through kitFiltered or a direct call, and are mostly reduced to ids by
 * kitRowIds, so a comparison fixes both which rows pass and their order. Where a slot has a twin
 * ending in _data, Qt Test fills the table from the twin first and then runs the slot once per
 * table row. The slots share no state, so they can run alone or in another order.
 */
#include "core/layout/kits/layout_kit_catalog_filter.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// A row from a compact description: id, title, the optional fields as given.
LayoutKitIndexEntry kitRow(const QString &id, const QString &title = QString(), std::optional<qint64> commands = std::nullopt)
{
    LayoutKitIndexEntry entry;
    entry.id = id;
    // A row without a title shows its id as title, so kitRow("five") alone would also sort under
    // "five".
    entry.title = title.isEmpty() ? id : title;
    // The path has no demos folder, so a plain row gets no bucket from its asset; the table row
    // for rule 6 overrides it.
    entry.asset = QStringLiteral("source/json/-2_layout_kits/") + id + QStringLiteral(".json");
    // A missing count stays distinct from a count of 0, and the sort and density tests rely on
    // that.
    entry.commandCount = commands;
    return entry;
}

QStringList kitRowIds(const QList<LayoutKitIndexEntry> &entries)
{
    // Order and repeats are kept, because the callers compare whole lists.
    QStringList ids;
    for (const LayoutKitIndexEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

QList<LayoutKitIndexEntry> kitFiltered(const QList<LayoutKitIndexEntry> &rows, LayoutKitDensityFilter density,
                                       const QString &query = QString(), std::optional<QString> vendor = std::nullopt,
                                       std::optional<QString> source = std::nullopt, const QString &family = QString())
{
    // The empty id set, the false flag and the missing category switch those three conditions off;
    // categoryAndMembership calls the filter directly to cover them. Mind the argument order:
    // vendor comes before source in this helper, but source before vendor in the filter.
    return LayoutKitCatalogFilter::filter(density, family, rows, {}, false, std::nullopt, query, source, vendor);
}

} // namespace

// The test table keeps its cells as QVariant, so addColumn and QFETCH need the row type
// registered. The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(LayoutKitIndexEntry)

class TestLayoutKitCatalogFilter : public QObject
{
    Q_OBJECT

private slots:
    // The number in a row name is the rank of the rule it covers. Where a row satisfies two rules,
    // the lower number wins: in row 4 the tag "Demo" beats the category "matrix".
    void buckets_data()
    {
        QTest::addColumn<LayoutKitIndexEntry>("row");
        QTest::addColumn<QString>("bucket");
        // The change works on a fresh row that is returned by value, so one table row can't leak
        // fields into the next.
        const auto with = [](auto change) {
            LayoutKitIndexEntry row = kitRow(QStringLiteral("x"));
            change(row);
            return row;
        };
        QTest::newRow("1 source local over hdmi") << with([](auto &r) { r.source = "Local"; r.category = "hdmi"; }) << "Local";
        // Blanks around the category and its letter case don't count: " LOCAL " still gives Local.
        QTest::newRow("2 category local") << with([](auto &r) { r.category = " LOCAL "; }) << "Local";
        QTest::newRow("3 id demo_ with tag hdmi") << with([](auto &r) { r.id = "demo_x"; r.tags = {"hdmi"}; }) << "Demo";
        QTest::newRow("4 tag demo") << with([](auto &r) { r.tags = {"Demo"}; r.category = "matrix"; }) << "Demo";
        QTest::newRow("5 category demo") << with([](auto &r) { r.category = "demo"; }) << "Demo";
        QTest::newRow("6 asset in demos") << with([](auto &r) { r.asset = "source/json/-2_layout_kits/Demos/x.json"; }) << "Demo";
        QTest::newRow("7 category remote") << with([](auto &r) { r.category = "remote"; r.tags = {"analog"}; }) << "Remote";
        QTest::newRow("8 tag remote") << with([](auto &r) { r.tags = {"remote"}; }) << "Remote";
        QTest::newRow("9 vendor Roku alone") << with([](auto &r) { r.vendor = "Roku"; }) << "Remote";
        QTest::newRow("9 vendor xfinity") << with([](auto &r) { r.vendor = "xfinity"; }) << "Remote";
        QTest::newRow("10 tag ecp") << with([](auto &r) { r.tags = {"ecp"}; }) << "Remote";
        // The category is looked at before the tags here, so "hdmi" in the tags doesn't move the
        // row to HDMI.
        QTest::newRow("11 category analog") << with([](auto &r) { r.category = "analog"; r.tags = {"hdmi"}; }) << "Analog";
        QTest::newRow("12 tag analog") << with([](auto &r) { r.tags = {"analog"}; }) << "Analog";
        QTest::newRow("13 category switch with blanks") << with([](auto &r) { r.category = " Switch "; }) << "AV over IP";
        // The opposite case: this tag outranks the category "hdmi".
        QTest::newRow("14 tag av-over-ip-extender") << with([](auto &r) { r.tags = {"av-over-ip-extender"}; r.category = "hdmi"; }) << "AV over IP";
        QTest::newRow("15 category dsp") << with([](auto &r) { r.category = "dsp"; }) << "HDMI";
        QTest::newRow("16 tag video-matrix") << with([](auto &r) { r.tags = {"video-matrix"}; }) << "HDMI";
        QTest::newRow("17 category web") << with([](auto &r) { r.category = "web"; }) << "Other";
        QTest::newRow("17 nothing") << kitRow("plain") << "Other";
    }
    void buckets()
    {
        QFETCH(LayoutKitIndexEntry, row);
        QFETCH(QString, bucket);
        QCOMPARE(LayoutKitCatalogFilter::productCategoryBucket(row), bucket);
    }

    void groupOrder()
    {
        // Known buckets have a fixed order with Other last among them, and an unknown name such as
        // "Zeta" comes after Other. Two unknown names compare without case: by raw character codes
        // "Beta" (66) would come before "alpha" (97).
        QVERIFY(LayoutKitCatalogFilter::compareGroupKeys("Other", "Local") > 0);
        QVERIFY(LayoutKitCatalogFilter::compareGroupKeys("Zeta", "Other") > 0);
        QVERIFY(LayoutKitCatalogFilter::compareGroupKeys("alpha", "Beta") < 0);
        QCOMPARE(LayoutKitCatalogFilter::compareGroupKeys("HDMI", "HDMI"), 0);

        LayoutKitIndexEntry local = kitRow("l", "b local");
        local.source = "local";
        LayoutKitIndexEntry local2 = kitRow("l2", "A local");
        local2.source = "local";
        LayoutKitIndexEntry hdmi = kitRow("h");
        hdmi.category = "hdmi";
        // Groups appear in the order their first row is met: Other from "o", then Local, then
        // HDMI. Inside Local the rows are sorted by title, so "A local" (l2) comes before "b
        // local" (l) although it was passed later.
        const LayoutKitCatalogGroups groups = LayoutKitCatalogFilter::group({kitRow("o"), local, hdmi, local2});
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].first, QString("Other"));
        QCOMPARE(kitRowIds(groups[1].second), (QStringList{"l2", "l"}));
        // Sorting the keys uses the fixed bucket order instead of the order of appearance.
        QCOMPARE(LayoutKitCatalogFilter::sortedGroupKeys(groups), (QStringList{"HDMI", "Local", "Other"}));
        // Order of appearance again, with Local listed once although two rows have it.
        QCOMPARE(LayoutKitCatalogFilter::presentProductCategories({kitRow("o"), local, hdmi, local2}),
                 (QStringList{"Other", "Local", "HDMI"}));
    }

    void sorts()
    {
        // Ids and titles differ on purpose, and two rows share the count 10, so the tie rule shows
        // in the result.
        const QList<LayoutKitIndexEntry> rows{kitRow("none", "b"), kitRow("ten", "c", 10), kitRow("five", "a", 5),
                                              kitRow("ten2", "B", 10)};
        // Equal counts are ordered by title, "B" before "c", and a row without a count comes last.
        QCOMPARE(kitRowIds(LayoutKitCatalogFilter::sortEntries(rows, LayoutKitCatalogSort::commandsDesc)),
                 (QStringList{"ten2", "ten", "five", "none"}));
        // A missing count ranks below 5 and so comes first. The tie is still ordered by title
        // going up, so this list is not the reverse of the descending one.
        QCOMPARE(kitRowIds(LayoutKitCatalogFilter::sortEntries(rows, LayoutKitCatalogSort::commandsAsc)),
                 (QStringList{"none", "five", "ten2", "ten"}));
        // Titles compare without case; by character codes "B" would come before "a". Just the
        // first id is checked, which leaves the order of "b" and "B" open.
        QCOMPARE(kitRowIds(LayoutKitCatalogFilter::sortEntries(rows, LayoutKitCatalogSort::title)).first(), QString("five"));
        QCOMPARE(kitRowIds(rows).first(), QString("none")); // the input stays
    }

    void density_data()
    {
        QTest::addColumn<LayoutKitDensityFilter>("density");
        QTest::addColumn<QStringList>("passing");
        // The bounds are tested from both sides: light is 1 to 39, medium 40 to 79, heavy from 80.
        // A count of 0 or no count passes under no setting but this one.
        QTest::newRow("all") << LayoutKitDensityFilter::all << QStringList{"none", "zero", "1", "39", "40", "79", "80"};
        QTest::newRow("light") << LayoutKitDensityFilter::light << QStringList{"1", "39"};
        QTest::newRow("medium") << LayoutKitDensityFilter::medium << QStringList{"40", "79"};
        QTest::newRow("heavy") << LayoutKitDensityFilter::heavy << QStringList{"80"};
    }
    void density()
    {
        QFETCH(LayoutKitDensityFilter, density);
        QFETCH(QStringList, passing);
        QList<LayoutKitIndexEntry> rows{kitRow("none"), kitRow("zero", {}, 0)};
        // The id is the count as text, so the expected lists read as numbers.
        for (const int count : {1, 39, 40, 79, 80})
            rows.append(kitRow(QString::number(count), {}, count));
        QCOMPARE(kitRowIds(kitFiltered(rows, density)), passing);
    }

    void vendorSourceAndFamily()
    {
        LayoutKitIndexEntry upper = kitRow("upper");
        upper.vendor = "ACME";
        upper.deviceFamily = "KV-719 Matrix";
        LayoutKitIndexEntry blank = kitRow("blank");
        blank.vendor = "acme ";
        blank.source = "Generated";
        LayoutKitIndexEntry other = kitRow("other");
        other.vendor = "  ";
        const QList<LayoutKitIndexEntry> rows{upper, blank, other, kitRow("none")};
        // Letter case is ignored but the row's vendor is not trimmed: "ACME" matches, "acme " with
        // its trailing blank doesn't.
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, {}, QString("acme"))), QStringList{"upper"});
        // An empty vendor string filters nothing, just like no vendor at all.
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, {}, QString())), kitRowIds(rows));
        // A row without a source counts as "hand", so only the "Generated" row drops out.
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, {}, {}, QString("hand"))),
                 (QStringList{"upper", "other", "none"}));
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, {}, {}, QString("ALL"))), kitRowIds(rows));
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, {}, {}, QString("generated"))), QStringList{"blank"});
        // The family matches as a part of the device family, without case: "kv-719" is found in
        // "KV-719 Matrix".
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, {}, {}, {}, "kv-719")), QStringList{"upper"});

        LayoutKitIndexEntry lower = kitRow("lower");
        lower.vendor = "acme";
        // Unlike the filter above, the vendor list trims: "acme " merges with "acme", and blank or
        // missing vendors are left out. Spellings that differ in case stay separate entries.
        QCOMPARE(LayoutKitCatalogFilter::allVendors({upper, lower, other, kitRow("none"), blank}),
                 (QStringList{"ACME", "acme"}));
    }

    void categoryAndMembership()
    {
        LayoutKitIndexEntry hdmi = kitRow("h");
        hdmi.category = "hdmi";
        const QList<LayoutKitIndexEntry> rows{hdmi, kitRow("o")};
        // The category is given as a bucket name, not as the raw category field of the row.
        QCOMPARE(kitRowIds(LayoutKitCatalogFilter::filter(LayoutKitDensityFilter::all, {}, rows, {}, false, QString("HDMI"),
                                                       {}, std::nullopt, std::nullopt)),
                 QStringList{"h"});
        // With the flag set, rows whose id is not in the set are dropped.
        QCOMPARE(kitRowIds(LayoutKitCatalogFilter::filter(LayoutKitDensityFilter::all, {}, rows, {"o"}, true, std::nullopt,
                                                       {}, std::nullopt, std::nullopt)),
                 QStringList{"o"});
        // The same set has no effect while the flag is false, and an empty category string lets
        // both rows pass.
        QCOMPARE(kitRowIds(LayoutKitCatalogFilter::filter(LayoutKitDensityFilter::all, {}, rows, {"o"}, false, QString(),
                                                       {}, std::nullopt, std::nullopt)),
                 (QStringList{"h", "o"}));
    }

    void search()
    {
        LayoutKitIndexEntry avip = kitRow("enc", "Encoder");
        // Nothing in the row's own text says "av over"; the category "switch" puts it in the
        // bucket AV over IP, and the search finds it by that name.
        avip.category = "switch";
        LayoutKitIndexEntry tagged = kitRow("t", "Tagged");
        tagged.tags = {"Presets"};
        tagged.description = "Recall scenes";
        const QList<LayoutKitIndexEntry> rows{avip, tagged, kitRow("plain")};
        // A query of blanks counts as no query.
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, "   ")), kitRowIds(rows));
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, "av over")), QStringList{"enc"});
        // The query is trimmed, ignores case and may match part of a tag: "PRESET" is found in
        // "Presets".
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, " PRESET ")), QStringList{"t"});
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, "scenes")), QStringList{"t"});
        QCOMPARE(kitRowIds(kitFiltered(rows, LayoutKitDensityFilter::all, "nothing")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitCatalogFilter)
#include "tst_layout_kit_catalog_filter.moc"
