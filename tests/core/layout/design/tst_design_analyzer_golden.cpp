// The design review of small layouts against their exact observation lists.
// Each file in golden/ holds a layout, the arguments of the run ("pageId",
// "target" as an id or as a whole target, "knownCommandIds") and the
// expected "observations"; both sides are compared as ordered JSON text.
#include "core/common/json.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Turns the "target" member of a golden file into the argument for analyze: nothing if it is
// missing, a known target for an id, or a target built from the members of an object.
std::optional<DesignTarget> goldenTarget(const Json &row)
{
    // On a const Json, operator[] requires the key to exist, so contains() has to come first.
    if (!row.contains("target"))
        return std::nullopt;
    const Json &target = row["target"];
    if (target.is_string()) {
        const std::optional<DesignTarget> known = designTargetById(target.get<QString>());
        // Returning nullopt here would mean a run without a target, and a misspelt id would be
        // compared under the wrong conditions. qFatal stops the program instead.
        if (!known)
            qFatal("unknown target %s", target.dump().c_str());
        return known;
    }
    DesignTarget own;
    own.id = target.value("id", QString());
    own.label = target.value("label", QString());
    // value() returns the type of its default, so 0.0 keeps fractions where a plain 0 would cut
    // them off. Missing members become 0 or empty text.
    own.width = target.value("width", 0.0);
    own.height = target.value("height", 0.0);
    own.safeMargin = target.value("safeMargin", 0.0);
    own.minTouchTarget = target.value("minTouchTarget", 0.0);
    return own;
}

} // namespace

class TestDesignAnalyzerGolden : public QObject
{
    Q_OBJECT

private slots:
    void review_data()
    {
        QTest::addColumn<QString>("path");
        const QString folder = test::TestRoot::sourceDir() + QStringLiteral("/tests/core/layout/design/golden");
        QVERIFY2(QDir(folder).exists(), qPrintable(folder + QStringLiteral(" not found")));
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        // Guards against a folder that is empty or only partly there, which would otherwise pass
        // with few rows or none.
        QVERIFY(files.size() >= 20);
        // Each file becomes a row named after it without the five characters of ".json", so a new
        // case needs a file and no code.
        for (const QString &file : files)
            QTest::newRow(qPrintable(file.chopped(5))) << QDir(folder).filePath(file);
    }

    void review()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json row = parseJson(file.readAll());
        std::optional<QString> pageId;
        // A null pageId is treated like a missing one: the run has no page filter.
        if (row.contains("pageId") && !row["pageId"].is_null())
            pageId = row["pageId"].get<QString>();
        std::optional<QSet<QString>> known;
        if (row.contains("knownCommandIds")) {
            // The set is created before the loop, so an empty list gives an empty set, while a
            // missing key leaves the argument unset.
            known.emplace();
            for (const Json &id : row["knownCommandIds"])
                known->insert(id.get<QString>());
        }

        // Starts as an array so that a run without observations is written as [] and matches an
        // empty expected list.
        Json actual = Json::array();
        for (const DesignReviewObservation &observation :
             LayoutDesignAnalyzer::analyze(row.at("layout"), pageId, goldenTarget(row), known))
            actual.push_back(observation.toJson());
        const Json &expected = row.at("observations");
        // The first observation that differs, whole, then the full lists.
        for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
            const QString got = toJsonText(actual[i]), want = toJsonText(expected[i]);
            QVERIFY2(got == want, qPrintable(QStringLiteral("observation %1\n  actual:   %2\n  expected: %3")
                                                 .arg(QString::number(i), got, want)));
        }
        // The loop stops at the shorter list. With 3 actual and 4 expected observations whose
        // first 3 agree, only this comparison finds the difference.
        QCOMPARE(toJsonText(actual, 2), toJsonText(expected, 2));
    }
};

QTEST_GUILESS_MAIN(TestDesignAnalyzerGolden)
#include "tst_design_analyzer_golden.moc"
