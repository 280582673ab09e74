// What the Macros tab makes of a layout's macros: the search over name, id
// and top-level step count, the card's summary line, the Sync macro look-up
// and the copy that "Duplicate" appends.
#include "core/layout/macros/macro_library_rules.h"
#include "core/layout/model/layout_model.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Builds a macro with as many default-made steps as asked for. Only their number matters to the
// search and the summary, so the steps stay blank; without further arguments the macro is manual
// and has no interval.
LayoutMacro macroWith(const QString &id, const QString &name, int steps, MacroTrigger trigger = MacroTrigger::manual,
                      std::optional<qint64> interval = std::nullopt)
{
    LayoutMacro macro;
    macro.id = id;
    macro.name = name;
    for (int i = 0; i < steps; ++i)
        macro.steps << MacroStep();
    macro.trigger = trigger;
    macro.intervalSeconds = interval;
    return macro;
}

} // namespace

class TestMacrosTabRules : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("passed");
        QTest::newRow("empty passes all") << "" << QStringList{"m_a", "m_b", "m_c", "m_d"};
        // Two calls share the work: macroSearchQuery prepares the typed text and filterMacros
        // compares it. "  POWER " has to lose its spaces and its capitals to find "Power on".
        QTest::newRow("trimmed lower case") << "  POWER " << QStringList{"m_a"};
        QTest::newRow("by id") << "m_c" << QStringList{"m_c"};
        // The count is searched as text, not compared as a number: "2" is found in 12, 20 and 2,
        // but not in the 1 of m_a. No id or name in the list holds a digit, so these hits come
        // from the counts alone.
        QTest::newRow("digit matches step counts as text") << "2" << QStringList{"m_b", "m_c", "m_d"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, passed);
        const QList<LayoutMacro> macros{macroWith("m_a", "Power on", 1), macroWith("m_b", "Lights", 12),
                                        macroWith("m_c", "Scene", 20), macroWith("m_d", "Blinds", 2)};
        QStringList ids;
        for (const LayoutMacro &macro : filterMacros(macros, macroSearchQuery(typed)))
            ids << macro.id;
        QCOMPARE(ids, passed);
    }

    void searchCountsTopLevelStepsOnly()
    {
        // One top-level step holds three more in its body. Id and name have no digit, so "1" can
        // match only the top-level count, and "3" would match only if the body were counted.
        LayoutMacro loop = macroWith("m_loop", "Loop", 1);
        loop.steps[0].loopType = QStringLiteral("for");
        loop.steps[0].bodySteps = QList<MacroStep>{MacroStep(), MacroStep(), MacroStep()};
        QVERIFY(!macroMatchesQuery(loop, QStringLiteral("3")));
        QVERIFY(macroMatchesQuery(loop, QStringLiteral("1")));
    }

    void summary_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("timer");
        // The column holds a plain number, so -1 stands for "no interval"; summary() turns values
        // below 0 into an empty optional.
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QString>("line");
        QTest::newRow("one step") << 1 << false << qint64(-1) << "1 step · manual";
        // Only a count of exactly 1 takes the singular, so zero reads "0 steps".
        QTest::newRow("no steps") << 0 << false << qint64(-1) << "0 steps · manual";
        QTest::newRow("timer with interval") << 3 << true << qint64(30) << "3 steps · timer (30s)";
        QTest::newRow("timer without interval") << 2 << true << qint64(-1) << "2 steps · timer";
        // The macro does carry 30 seconds here; the line leaves them out because the trigger is
        // manual.
        QTest::newRow("manual keeps no interval") << 2 << false << qint64(30) << "2 steps · manual";
    }
    void summary()
    {
        QFETCH(int, steps);
        QFETCH(bool, timer);
        QFETCH(qint64, interval);
        QFETCH(QString, line);
        const LayoutMacro macro = macroWith("m", "M", steps, timer ? MacroTrigger::timer : MacroTrigger::manual,
                                            interval < 0 ? std::nullopt : std::optional<qint64>(interval));
        QCOMPARE(macroSummaryLine(macro), line);
    }

    void syncMacroIdReadsOnlyText()
    {
        LayoutModel layout = LayoutModel::empty();
        QCOMPARE(syncMacroId(layout), std::nullopt);
        // A number under the key counts as no id at all; it is not turned into the text "5".
        layout.metadata = Json{{"syncMacroId", 5}};
        QCOMPARE(syncMacroId(layout), std::nullopt);
        layout.metadata = Json{{"syncMacroId", "m_a"}};
        QCOMPARE(syncMacroId(layout), std::optional<QString>("m_a"));
    }

    void duplicateKeepsAllButIdAndName()
    {
        LayoutModel layout = LayoutModel::empty();
        LayoutMacro source = macroWith("m_a", "Power on", 2, MacroTrigger::timer, 15);
        source.enabled = false;
        source.showOverlay = true;
        const LayoutMacro first = duplicateOfMacro(source, layout.ids());
        // Neither copy is appended to the layout between the two calls, and still their ids must
        // differ.
        const LayoutMacro second = duplicateOfMacro(source, layout.ids());
        QCOMPARE(first.name, QString("Copy of Power on"));
        QVERIFY(first.id != source.id);
        QVERIFY(first.id != second.id);
        // Comparing the written JSON without id and name covers every other key toJson writes, so
        // a field added to the writer is checked here with no change to the test.
        Json a = first.toJson();
        Json b = source.toJson();
        a.erase("id");
        a.erase("name");
        b.erase("id");
        b.erase("name");
        QCOMPARE(QString::fromStdString(a.dump()), QString::fromStdString(b.dump()));
    }
};

QTEST_GUILESS_MAIN(TestMacrosTabRules)
#include "tst_macros_tab_rules.moc"
