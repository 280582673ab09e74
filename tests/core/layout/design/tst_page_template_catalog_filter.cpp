// What the page-template catalog lists: category labels and the category
// bar, the search and target filters over the built-in index, row texts and
// preview aspects.
#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/design/templates/page_template_catalog_filter.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Runs the filter over the built-in index only, so the counts expected in filters_data rest on the
// six entries that index holds.
QStringList filteredIds(const PageTemplateCatalogFilter &filter)
{
    QStringList ids;
    for (const PageTemplateIndexEntry &entry : filter.apply(builtinPageTemplateIndex()))
        ids << entry.id;
    return ids;
}

} // namespace

class TestPageTemplateCatalogFilter : public QObject
{
    Q_OBJECT

private slots:
    // "All" is put in front by the test, while the rest comes from pageTemplateCategories in the
    // expected order. Two entries are in "video" (see filters_data), yet Video is listed once.
    void categories()
    {
        QStringList labels{QStringLiteral("All")};
        for (const QString &category : pageTemplateCategories(builtinPageTemplateIndex()))
            labels << pageTemplateCategoryLabel(category);
        QCOMPARE(labels, QStringList({"All", "Audio", "IPTV", "Room", "Security", "Video"}));
        // An empty category gets a label of its own, and one without a built-in template, "lobby",
        // still gets a readable label with a capital.
        QCOMPARE(pageTemplateCategoryLabel(QString()), QStringLiteral("General"));
        QCOMPARE(pageTemplateCategoryLabel(QStringLiteral("lobby")), QStringLiteral("Lobby"));
    }

    // -1 and the empty string stand for "not set", because a data column cannot leave a value out.
    // The tablet, landscape row has to keep all six entries, and phone or portrait alone none.
    void filters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("targetClass");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("count");
        QTest::newRow("nothing set") << "" << -1 << -1 << "" << 6;
        QTest::newRow("phone") << "" << int(DesignTargetClass::phone) << -1 << "" << 0;
        QTest::newRow("tablet and landscape") << "" << int(DesignTargetClass::tablet)
                                              << int(DesignOrientation::landscape) << "" << 6;
        QTest::newRow("portrait") << "" << -1 << int(DesignOrientation::portrait) << "" << 0;
        // The spaces around the word and its capitals must not count: "  CrossPoint " still finds
        // its one entry.
        QTest::newRow("crosspoint") << "  CrossPoint " << -1 << -1 << "" << 1;
        QTest::newRow("ipad_air") << "ipad_air" << -1 << -1 << "" << 6;
        QTest::newRow("video category") << "" << -1 << -1 << "video" << 2;
        QTest::newRow("a tag") << "rtsp" << -1 << -1 << "" << 1;
    }

    void filters()
    {
        QFETCH(QString, search);
        QFETCH(int, targetClass);
        QFETCH(int, orientation);
        QFETCH(QString, category);
        QFETCH(int, count);
        PageTemplateCatalogFilter filter;
        filter.search = search;
        // Only a value from zero up is cast to the enum; -1 leaves the optional empty, which is
        // how the filter knows not to look at the class.
        if (targetClass >= 0)
            filter.targetClass = DesignTargetClass(targetClass);
        if (orientation >= 0)
            filter.orientation = DesignOrientation(orientation);
        if (!category.isEmpty())
            filter.category = category;
        QCOMPARE(filteredIds(filter).size(), count);
    }

    // Toggling the value already set clears it, while toggling another value replaces it:
    // portrait, then landscape, leaves landscape and not an empty filter.
    void togglingTwiceClears()
    {
        PageTemplateCatalogFilter filter;
        filter.toggleClass(DesignTargetClass::tablet);
        QCOMPARE(filter.targetClass, std::optional<DesignTargetClass>(DesignTargetClass::tablet));
        filter.toggleClass(DesignTargetClass::tablet);
        QVERIFY(!filter.targetClass);
        filter.toggleOrientation(DesignOrientation::portrait);
        filter.toggleOrientation(DesignOrientation::landscape);
        QCOMPARE(filter.orientation, std::optional<DesignOrientation>(DesignOrientation::landscape));
    }

    void unknownTarget()
    {
        PageTemplateIndexEntry entry;
        entry.id = QStringLiteral("odd");
        entry.designTargetId = QStringLiteral("fridge_door");
        entry.canvasWidth = 0;
        // A target id with no known name is shown as it stands. The height of 820 is the entry's
        // default, and the width of 0 is printed, not replaced.
        QCOMPARE(pageTemplateRowSubtitle(entry), QStringLiteral("General \u00B7 fridge_door \u00B7 0\u00D7820"));
        // With a width of 0 the ratio would be 0 / 820 = 0, so the preview falls back to 16:9.
        QCOMPARE(pageTemplatePreviewAspect(entry), 16.0 / 9.0);
        PageTemplateCatalogFilter filter;
        // An unset filter lets an unknown target through, but as soon as an orientation is asked
        // for the entry drops out.
        QVERIFY(filter.matches(entry));
        filter.toggleOrientation(DesignOrientation::landscape);
        QVERIFY(!filter.matches(entry));

        const PageTemplateIndexEntry builtin = builtinPageTemplateIndex().first();
        // For a known target the subtitle shows its display name in place of the id, and the
        // aspect comes from the canvas itself, 1180 / 820.
        QCOMPARE(pageTemplateRowSubtitle(builtin), QStringLiteral("Video \u00B7 iPad Air 10.9\" \u00B7 1180\u00D7820"));
        QCOMPARE(pageTemplatePreviewAspect(builtin), 1180.0 / 820.0);
    }
};

QTEST_GUILESS_MAIN(TestPageTemplateCatalogFilter)
#include "tst_page_template_catalog_filter.moc"
