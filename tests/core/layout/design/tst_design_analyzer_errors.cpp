// Layouts the review cannot read: a number or an id of the wrong JSON kind
// ends the run with one LayoutDesignError naming the key and the page, never
// with a partial list or a crash. Wrong kinds elsewhere are passed over.
#include "core/common/json.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/design/layout_design_error.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// The two tables belong together: several wrong values from the first return in the second, where
// a target or a page filter keeps them from being read.
class TestDesignAnalyzerErrors : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the layout, the key the error must name and the page it must name, with an
    // empty page for an error outside a known page.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        // A well-formed component, used in the last row to give the run a complete page before the
        // faulty one.
        const QByteArray component = R"({"id": "c1", "type": "button", "x": 0, "y": 0, "width": 10, "height": 10})";
        QTest::newRow("text layout canvasWidth") << QByteArray(R"({"canvasWidth": "1920"})") << "canvasWidth" << "";
        QTest::newRow("bool layout canvasHeight") << QByteArray(R"({"canvasHeight": true})") << "canvasHeight" << "";
        // The page's own canvas size is read even though the metadata names a design target.
        QTest::newRow("text page canvasWidth")
            << QByteArray(R"({"metadata": {"designTarget": "pc_1080"}, "pages": [{"id": "p1", "canvasWidth": "wide", "components": []}]})")
            << "canvasWidth" << "p1";
        // The page id is itself the unreadable value, so the error has no page to name.
        QTest::newRow("number page id") << QByteArray(R"({"canvasWidth": 1920, "pages": [{"id": 7, "components": []}]})")
                                        << "id" << "";
        // Here the page id is good and only the component id is wrong, so the error names p1.
        QTest::newRow("number component id")
            << QByteArray(R"({"pages": [{"id": "p1", "components": [{"id": 5, "type": "image", "x": 0, "y": 0, "width": 1, "height": 1}]}]})")
            << "id" << "p1";
        QTest::newRow("list component type")
            << QByteArray(R"({"pages": [{"id": "p1", "components": [{"id": "c1", "type": ["button"]}]}]})") << "type"
            << "p1";
        QTest::newRow("number dropdown variableId")
            << QByteArray(R"({"pages": [{"id": "p1", "components": [{"id": "d1", "type": "dropdown", "options": ["a"], "displayLabels": ["A"], "variableId": 3}]}]})")
            << "variableId" << "p1";
        QTest::newRow("number variable id") << QByteArray(R"({"variables": [{"id": 1, "type": "string"}]})") << "id" << "";
        // The first page is reviewable and the second has an object as its height. The error must
        // name p2, and nothing found on p1 is returned.
        QTest::newRow("after a good page")
            << QByteArray(R"({"pages": [{"id": "p1", "components": [)" + component + R"(]}, {"id": "p2", "canvasHeight": {}}]})")
            << "canvasHeight" << "p2";
    }

    void malformed()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, key);
        QFETCH(QString, page);
        const Json json = parseJson(layout);
        try {
            const QList<DesignReviewObservation> observations = LayoutDesignAnalyzer::analyze(json);
            // Reached only if analyze returned normally. The count in the message shows how much
            // it produced instead of throwing.
            QFAIL(qPrintable(QStringLiteral("no error, %1 observations").arg(observations.size())));
        } catch (const LayoutDesignError &error) {
            QCOMPARE(error.key(), key);
            // An error without a page is compared as empty text, which matches the empty page
            // column.
            QCOMPARE(error.pageId().value_or(QString()), page);
            // The message must hold the key in double quotes, so a key that merely appears inside
            // a longer word is not enough.
            QVERIFY(error.message().contains(QLatin1Char('"') + key + QLatin1Char('"')));
        }
    }

    // Values the run converts or passes over are no error, also when a
    // target is given (no canvas read for the inference) or a page filter
    // skips the page that holds them.
    void tolerated_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<bool>("withTarget");
        // Every top-level member here has the wrong kind, and each is treated as if it held
        // nothing to review.
        QTest::newRow("everything of the wrong kind")
            << QByteArray(R"({"pages": {}, "buttonGroups": 3, "variables": "v", "commands": 1, "macros": null, "metadata": []})")
            << QString() << false;
        // Unlike a canvas size, a component's x or width given as text does not end the run. The
        // wrong entries stand before the good ones, so the loop has to go on past them.
        QTest::newRow("entries of the wrong kind")
            << QByteArray(R"({"pages": [1, "p", null, {"id": "p1", "components": [2, [], {"id": "c1", "type": "text", "x": "a", "width": "-"}]}], "variables": [7, {"id": ""}]})")
            << QString() << false;
        // The filter p9 matches no page of this layout, so the number used as a component id on p1
        // raises no error.
        QTest::newRow("converted ids") << QByteArray(R"({"pages": [{"id": "p1", "components": [{"id": 4, "type": "placeholder"}]}], "buttonGroups": [{"id": 9, "name": 3, "componentIds": [1, null]}]})")
                                       << QStringLiteral("p9") << false;
        // The same kind of value ends the run in malformed(). Here the target is given and the
        // page has its own valid size.
        QTest::newRow("layout canvas unread with a target") << QByteArray(R"({"canvasWidth": "wide", "pages": [{"id": "p1", "canvasWidth": 800, "canvasHeight": 600, "components": []}]})")
                                                            << QString() << true;
        // The faulty width is on p1 and the filter asks for p2, so it is not read.
        QTest::newRow("filtered page") << QByteArray(R"({"canvasWidth": 1920, "pages": [{"id": "p1", "canvasWidth": "wide"}]})")
                                       << QStringLiteral("p2") << false;
    }

    void tolerated()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, pageId);
        QFETCH(bool, withTarget);
        const Json json = parseJson(layout);
        const std::optional<QString> filter = pageId.isEmpty() ? std::nullopt : std::optional<QString>(pageId);
        const std::optional<DesignTarget> target =
            withTarget ? designTargetById(QStringLiteral("pc_720")) : std::nullopt;
        // There is no try block: a LayoutDesignError thrown here fails the test. That is the main
        // check, since a row may give no observations and leave the loop with nothing to do.
        const QList<DesignReviewObservation> observations = LayoutDesignAnalyzer::analyze(json, filter, target);
        // Writing each observation out shows that the records built from odd input can still be
        // turned into JSON text.
        for (const DesignReviewObservation &observation : observations)
            QVERIFY(!toJsonText(observation.toJson()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDesignAnalyzerErrors)
#include "tst_design_analyzer_errors.moc"
