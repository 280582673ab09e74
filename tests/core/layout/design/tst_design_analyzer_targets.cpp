// The built-in design targets: lookup by id, the nearest target to a canvas
// size, their dimensions text, and identity by id and size.
#include "core/layout/design/design_targets.h"

#include <QSet>
#include <QtTest>
#include <limits>

using namespace kelzo::layout;

// Checks the fixed table of design targets and the two ways into it, by exact id and by nearest
// canvas size. Both lookups return an optional, and an empty expected id in a data row stands for
// no result. The order of the table matters, since a tie in distance goes to the earlier row. The
// last slots cover the text of a target's size and the equality and hash that let targets live in
// a QSet.
class TestDesignAnalyzerTargets : public QObject
{
    Q_OBJECT

private slots:
    void catalogue()
    {
        const QList<DesignTarget> &targets = builtInDesignTargets();
        QCOMPARE(targets.size(), 13);
        // The first and last ids pin both ends of the table, so a reordering there shows up here.
        QCOMPARE(targets.front().id, QStringLiteral("ipad_9_7"));
        QCOMPARE(targets.back().id, QStringLiteral("pc_1440"));
        QSet<QString> ids;
        for (const DesignTarget &target : targets)
            ids.insert(target.id);
        // As many distinct ids as rows means no id occurs twice; a duplicate would shrink the set
        // below 13.
        QCOMPARE(ids.size(), 13);
    }

    void byId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("found");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("safeMargin");
        QTest::addColumn<double>("minTouchTarget");
        QTest::newRow("pc_1080") << "pc_1080" << "pc_1080" << 1920.0 << 1080.0 << 32.0 << 44.0;
        QTest::newRow("phone portrait") << "phone_portrait" << "phone_portrait" << 390.0 << 844.0 << 16.0 << 48.0;
        QTest::newRow("pc_720") << "pc_720" << "pc_720" << 1280.0 << 720.0 << 32.0 << 44.0;
        // Ids match exactly: neither letter case nor surrounding blanks are forgiven, and an empty
        // or null id finds nothing.
        QTest::newRow("capital letters") << "PC_1080" << "" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("padded") << " pc_1080" << "" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << "" << "" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("null") << QString() << "" << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void byId()
    {
        QFETCH(QString, id);
        QFETCH(QString, found);
        const std::optional<DesignTarget> target = designTargetById(id);
        // An empty "found" column means the lookup has to fail; the numbers in such rows are
        // fillers.
        QCOMPARE(target.has_value(), !found.isEmpty());
        // Leaves before the optional is dereferenced, since the remaining columns hold no real
        // expectation.
        if (!target)
            return;
        QCOMPARE(target->id, found);
        QTEST(target->width, "width");
        QTEST(target->height, "height");
        QTEST(target->safeMargin, "safeMargin");
        QTEST(target->minTouchTarget, "minTouchTarget");
    }

    void nearest_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1920x1080") << 1920.0 << 1080.0 << "pc_1080";
        QTest::newRow("1366x1024") << 1366.0 << 1024.0 << "ipad_pro_12_9";
        // Two targets lie equally far from this size, and the one listed first wins.
        QTest::newRow("tie goes to the earlier row") << 1052.0 << 789.0 << "ipad_9_7";
        // A canvas of no size is still a valid point and gets the nearest target rather than none.
        QTest::newRow("0x0") << 0.0 << 0.0 << "phone_portrait_small";
        QTest::newRow("800x1280") << 800.0 << 1280.0 << "tablet_portrait";
        // Comparisons with NaN are false, so no row can count as nearest and the result is empty.
        QTest::newRow("NaN width") << nan << 1080.0 << "";
        QTest::newRow("NaN height") << 1920.0 << nan << "";
        // 1e200 squared is 1e400, past the largest double (about 1.8e308), so the distance becomes
        // infinite and no target is returned.
        QTest::newRow("square overflows") << 1e200 << 1e200 << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 10.0 << "";
    }

    void nearest()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, expected);
        const std::optional<DesignTarget> target = nearestDesignTarget(width, height);
        // No target is turned into a null QString, which compares equal to the empty text in the
        // row.
        QCOMPARE(target ? target->id : QString(), expected);
    }

    void dimensions_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("dimensions");
        QTest::newRow("ipad_mini") << "ipad_mini" << QStringLiteral("1133×744");
        QTest::newRow("pc_1080") << "pc_1080" << QStringLiteral("1920×1080");
    }

    void dimensions()
    {
        QFETCH(QString, id);
        // Dereferences the lookup unchecked, so each id in the data rows has to exist in the
        // table.
        QTEST(designTargetById(id)->dimensions(), "dimensions");
        DesignTarget cut = *designTargetById(id);
        // Fractions are cut, not rounded: 1920.9 still reads 1920. The change is made on a local
        // copy.
        cut.width += 0.9;
        QTEST(cut.dimensions(), "dimensions");
    }

    // Equal targets are the same id and size; the descriptive fields do not count.
    void identity()
    {
        const DesignTarget pc = *designTargetById(QStringLiteral("pc_1080"));
        DesignTarget relabelled = pc;
        relabelled.label = QStringLiteral("Studio wall");
        relabelled.safeMargin = 0;
        relabelled.minTouchTarget = 10;
        relabelled.targetClass = DesignTargetClass::tablet;
        QVERIFY(relabelled == pc);
        // Equal targets need equal hashes, or a QSet could keep both of them.
        QCOMPARE(qHash(relabelled), qHash(pc));
        DesignTarget resized = pc;
        resized.height = 1200;
        QVERIFY(!(resized == pc));
        DesignTarget renamed = pc;
        renamed.id = QStringLiteral("pc_1080b");
        QVERIFY(!(renamed == pc));
        const QSet<DesignTarget> set{pc, relabelled, resized};
        // Three targets go in and two remain: relabelled equals pc and collapses into it, while
        // resized has another height and stays.
        QCOMPARE(set.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDesignAnalyzerTargets)
#include "tst_design_analyzer_targets.moc"
