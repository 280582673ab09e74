// The page-template catalog driven with clicks over the built-in catalog:
// its filters, a second entry tapped before the first one's definition
// arrived, the detail page of a narrow window, and the catalog closed while
// a load runs. The pictures of the wide and the narrow catalog are saved.
#include "core/layout/design/templates/page_template_builtins.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/design/page_template_detail_page.h"
#include "ui/layout/design/page_template_detail_pane.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Held paths are matched by exact string comparison, so this must equal the path the page passes
// to its reader for the index; otherwise the read goes straight through and the wait on the gate
// times out.
const QString kCatalogIndexPath = QStringLiteral("source/json/-2_page_templates/index.json");

// Holds back the reads of the files a test names until it releases them.
class CatalogReadGate : public QObject
{
    Q_OBJECT
public:
    // Paths to hold back, read once when a read begins; taking a path out later does not free a
    // read that is already waiting.
    QStringList held;
    // Grows by one entry for each held read that has begun. Tests poll it before they release, so
    // that a reader is there to hear the signal.
    QStringList waiting;
    // The signal is not remembered: a release before the read has begun is lost, and that read
    // would then wait for another one.
    void release(const QString &path) { Q_EMIT released(path); }

Q_SIGNALS:
    void released(const QString &path);
};

// Stands in for the page's file reader. The parameters are taken by value because the coroutine
// outlives the call that started it. A path that is not held completes at once with no data; a
// held one suspends until its own release.
QCoro::Task<std::optional<QByteArray>> catalogGatedRead(QPointer<CatalogReadGate> gate, QString path)
{
    if (gate && gate->held.contains(path)) {
        gate->waiting << path;
        while (gate) {
            // Every waiting read wakes on every release and compares the path. With two files
            // held, releasing one sends the other round the loop to wait again.
            const QString opened = co_await qCoro(gate.data(), &CatalogReadGate::released);
            if (opened == path)
                break;
        }
    }
    // Nothing is shipped: the built-in templates stand in.
    co_return std::nullopt;
}

// Builds the path of one definition as the gate has to see it: the id "nvr_ipad_air" gives the
// data folder followed by "/nvr_ipad_air.json".
QString catalogAsset(const QString &id)
{
    return pageTemplateDataFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
}

// Keeps the order of the built-in index, and the tests compare it as a list, so a catalog that
// shows the right entries in another order fails too.
QStringList catalogBuiltinIds()
{
    QStringList ids;
    for (const PageTemplateIndexEntry &entry : builtinPageTemplateIndex())
        ids << entry.id;
    return ids;
}

// Finds the row by the id stored in its item data, not by position, and clicks its centre. A
// missing id records a failure and returns from this helper only; the calling test runs on to its
// own next check.
void catalogClickRow(PageTemplateCatalogPage *catalog, const QString &id)
{
    QListWidget *list = catalog->list();
    // The rows are placed on a later turn of the loop.
    list->doItemsLayout();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole + 1).toString() == id) {
            const QRect rect = list->visualItemRect(list->item(i));
            // visualItemRect answers in viewport coordinates, so the click goes to the viewport
            // and not to the list widget around it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + id));
}

// A null control fails here instead of crashing, which lets callers pass the outcome of a lookup
// unchecked.
void catalogClick(QWidget *control)
{
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Applies nothing; records what it was given.
struct CatalogAppliedIds
{
    QStringList ids;
    // The returned function captures this object, so the recorder has to outlive each page that
    // holds it. Returning true reports the template as applied, which lets the catalog close with
    // a result.
    PageTemplateCatalogPage::Applier applier()
    {
        return [this](const PageTemplateDefinition &definition) {
            ids << definition.id();
            return true;
        };
    }
};

} // namespace

class TestPageTemplateCatalogPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
    // One gate serves all tests; openCatalog resets its two lists, so nothing held by an earlier
    // test carries over.
    CatalogReadGate m_gate;
    CatalogAppliedIds m_applied;
    // Optional because a task exists only once a page has been pushed. It completes when the
    // catalog closes, and result() moves it out.
    std::optional<QCoro::Task<QVariant>> m_result;
    // Turns null when the page is destroyed, which is how tests see that a closed catalog is
    // really gone.
    QPointer<PageTemplateCatalogPage> m_catalog;

    // Shows a fresh window and pushes a catalog on it. The held paths are set before the page is
    // built, so even its first read meets the gate. Returns null if the window is never exposed,
    // hence the check after each call.
    PageTemplateCatalogPage *openCatalog(QSize size, QStringList held = {})
    {
        m_gate.held = std::move(held);
        m_gate.waiting.clear();
        m_window = std::make_unique<MainWindow>(m_sandbox->context());
        m_window->resize(size);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        QPointer<CatalogReadGate> gate(&m_gate);
        auto *page = new PageTemplateCatalogPage([gate](QString path) { return catalogGatedRead(gate, std::move(path)); },
                                                 m_applied.applier());
        m_catalog = page;
        m_result.emplace(m_window->navigator()->pushForResult(page, QStringLiteral("/PageTemplateCatalog")));
        return page;
    }

    // Waits for the catalog to close and hands over its value: the id of the applied template, or
    // an invalid QVariant after Back. The task is moved out, so call this once per opened catalog.
    QVariant result()
    {
        return test::waitTask(std::move(*m_result));
    }

private slots:
    void initTestCase() { applyTheme(*qApp); }

    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_applied.ids.clear();
    }

    // Runs after a failed test as well, when pages may still be open. The window goes first
    // because it was built on the sandbox's context, which therefore has to live longer.
    void cleanup()
    {
        m_window.reset();
        m_result.reset();
        m_sandbox.reset();
    }

    // A step is "chip:" with a category, "search:" with text to type, or the bare name of a filter
    // button. Steps run in order, and "shown" lists the ids left at the end.
    void filters_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        const QStringList all = catalogBuiltinIds();
        QTest::newRow("nothing set") << QStringList{} << all;
        QTest::newRow("Audio chip") << QStringList{"chip:Audio"} << QStringList{"audio_matrix_ipad_air"};
        // A second click on the checked chip clears the category instead of leaving it set.
        QTest::newRow("Video chip twice") << QStringList{"chip:Video", "chip:Video"} << all;
        QTest::newRow("Video chip, then All") << QStringList{"chip:Video", "chip:All"} << all;
        QTest::newRow("Phone hides all") << QStringList{"Phone"} << QStringList{};
        QTest::newRow("Tablet and Landscape") << QStringList{"Tablet", "Landscape"} << all;
        QTest::newRow("Portrait hides all") << QStringList{"Portrait"} << QStringList{};
        QTest::newRow("Tablet twice") << QStringList{"Tablet", "Tablet", "Phone", "Phone"} << all;
        // The target class holds a single value, so Phone replaces Tablet. Were the two combined,
        // the tablet templates would still show and the list would not be empty.
        QTest::newRow("Phone after Tablet") << QStringList{"Tablet", "Phone"} << QStringList{};
        QTest::newRow("search crosspoint") << QStringList{"search:crosspoint"}
                                           << QStringList{"video_matrix_crosspoint_ipad_air"};
        // Capitals and the spaces around the text do not count, and the search reaches the ids,
        // where "ipad_air" occurs.
        QTest::newRow("search ipad_air") << QStringList{"search:  IPAD_air "} << all;
        // Search and category narrow together: "matrix" alone would also match the video matrix
        // entries, and the Audio chip removes those.
        QTest::newRow("search and chip") << QStringList{"search:matrix", "chip:Audio"}
                                         << QStringList{"audio_matrix_ipad_air"};
    }

    void filters()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        PageTemplateCatalogPage *catalog = openCatalog(QSize(1280, 800));
        QVERIFY(catalog);
        QTRY_VERIFY(!catalog->isLoading());
        QStringList chips;
        for (QPushButton *chip : catalog->categoryChips())
            chips << chip->text();
        QCOMPARE(chips, (QStringList{"All", "Audio", "IPTV", "Room", "Security", "Video"}));
        QCOMPARE(catalog->shownIds(), catalogBuiltinIds());
        for (const QString &step : steps) {
            if (step.startsWith("chip:")) {
                // Stays null when no chip has the wanted text, and catalogClick then reports it.
                // The text starts after the five characters of "chip:", so "chip:Audio" looks for
                // "Audio".
                QPushButton *chip = nullptr;
                for (QPushButton *candidate : catalog->categoryChips())
                    if (candidate->text() == step.mid(5))
                        chip = candidate;
                catalogClick(chip);
            } else if (step.startsWith("search:")) {
                catalog->searchField()->setFocus();
                QTest::keyClicks(catalog->searchField(), step.mid(7));
            } else {
                catalogClick(catalog->filterButton(step));
            }
        }
        QCOMPARE(catalog->shownIds(), shown);
        QCOMPARE(catalog->findChild<QLabel *>(QStringLiteral("noTemplatesMatch"))->isVisible(), shown.isEmpty());
        // The chips and toggles show the filter in force, no more.
        const PageTemplateCatalogFilter &filter = catalog->filter();
        QCOMPARE(catalog->categoryChips().first()->isChecked(), !filter.category.has_value());
        int checkedChips = 0;
        for (QPushButton *chip : catalog->categoryChips())
            checkedChips += chip->isChecked();
        // Exactly one chip is checked in each state: the first one, All, without a category,
        // otherwise the chip of that category.
        QCOMPARE(checkedChips, 1);
        // With no target class set the comparison is false for both buttons, so neither may be
        // checked.
        QCOMPARE(catalog->filterButton("Tablet")->isChecked(), filter.targetClass == DesignTargetClass::tablet);
        QCOMPARE(catalog->filterButton("Phone")->isChecked(), filter.targetClass == DesignTargetClass::phone);
        if (QTest::currentDataTag() == QLatin1String("Tablet twice"))
            QVERIFY(!filter.targetClass);
        if (QTest::currentDataTag() == QLatin1String("Phone hides all"))
            test::saveScreenshot(m_window.get(), QStringLiteral("page_template_catalog_no_match"));
    }

    // Both sizes get the two-column layout, while the 640 wide window of narrowDetailPage does
    // not. The smaller one checks that the list keeps its fixed width and the preview still has
    // room.
    void wideCatalog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    // The first entry is chosen as the list arrives; the list is 340 wide
    // beside the details, and "Use template" applies from the app bar.
    void wideCatalog()
    {
        QFETCH(QSize, size);
        PageTemplateCatalogPage *catalog = openCatalog(size);
        QVERIFY(catalog);
        QTRY_VERIFY(catalog->selectedDefinition());
        QCOMPARE(catalog->selectedId(), QStringLiteral("video_matrix_ipad_air"));
        QVERIFY(catalog->isWide());
        QCOMPARE(catalog->findChild<QWidget *>(QStringLiteral("templateListColumn"))->width(),
                 PageTemplateCatalogPage::kListWidth);
        QVERIFY(catalog->useButton()->isVisible());
        QVERIFY(catalog->useButton()->isEnabled());
        catalogClickRow(catalog, QStringLiteral("meeting_room_ipad_air"));
        QTRY_COMPARE(catalog->selectedDefinition()->id(), QStringLiteral("meeting_room_ipad_air"));
        PageTemplateDetailPane *pane = catalog->detailPane();
        QCOMPARE(pane->titleLabel()->text(), QStringLiteral("Meeting room"));
        QCOMPARE(pane->chipTexts(),
                 (QStringList{"Room", "iPad Air 10.9\"", "1180\u00D7820", "meeting", "room", "collab"}));
        QVERIFY(pane->noteLabel()->text().endsWith(QStringLiteral("stores 1180\u00D7820 as a design guide.")));
        // The preview takes the height left under the details.
        QVERIFY(pane->previewFrame()->height() > size.height() / 3);
        QCOMPARE(catalog->list()->currentItem()->data(Qt::UserRole + 1).toString(), QStringLiteral("meeting_room_ipad_air"));
        test::saveScreenshot(m_window.get(),
                             QStringLiteral("page_template_catalog_wide_%1x%2").arg(size.width()).arg(size.height()));
        // Enter on a row selects it; Enter in the details applies.
        catalog->list()->setFocus();
        // Row 5 is the sixth entry and has to be the NVR template, so this line depends on the
        // order of the built-in index.
        catalog->list()->setCurrentRow(5);
        QTest::keyClick(catalog->list(), Qt::Key_Return);
        QTRY_COMPARE(catalog->selectedId(), QStringLiteral("nvr_ipad_air"));
        // The id can change before the definition has arrived, so readiness to apply is waited for
        // separately.
        QTRY_VERIFY(catalog->canApply());
        // The two sizes split the ways to apply: 1920 presses Enter in the details, 800 clicks the
        // button.
        if (size.width() > 1000) {
            catalog->detailPane()->setFocus();
            QTest::keyClick(catalog->detailPane(), Qt::Key_Return);
        } else {
            catalogClick(catalog->useButton());
        }
        QCOMPARE(result().toString(), QStringLiteral("nvr_ipad_air"));
        QCOMPARE(m_applied.ids, QStringList{"nvr_ipad_air"});
        QTRY_VERIFY(!m_catalog);
    }

    // Tab goes search, category bar, filters, list, details, "Use template".
    void keyboardOrder()
    {
        PageTemplateCatalogPage *catalog = openCatalog(QSize(1280, 800));
        QVERIFY(catalog);
        // Tab skips disabled widgets, so the walk starts only once "Use template" is enabled;
        // otherwise the last stop would be missed.
        QTRY_VERIFY(catalog->canApply());
        QList<QWidget *> expected{catalog->searchField()};
        for (QPushButton *chip : catalog->categoryChips())
            expected << chip;
        for (const QString name : {"Portrait", "Landscape", "Phone", "Tablet", "PC"})
            expected << catalog->filterButton(name);
        expected << catalog->list() << catalog->detailPane() << catalog->useButton();
        catalog->searchField()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), catalog->searchField());
        QList<QWidget *> reached{QApplication::focusWidget()};
        // The search field is already in the list, so the loop presses Tab once less than there
        // are widgets: six chips, five filters and the other four make 15 stops and 14 presses.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, expected);
    }

    void quickSecondSelection_data()
    {
        QTest::addColumn<bool>("laterArrivesFirst");
        QTest::newRow("the second arrives first") << true;
        QTest::newRow("the first arrives first") << false;
    }

    // A definition arriving for an entry no longer selected is dropped: the
    // second entry shows, and it is the one applied.
    void quickSecondSelection()
    {
        QFETCH(bool, laterArrivesFirst);
        const QString first = QStringLiteral("video_matrix_crosspoint_ipad_air");
        const QString second = QStringLiteral("audio_matrix_ipad_air");
        // Only these two definitions are held. The entry chosen at the start loads freely, so the
        // test begins from a settled selection.
        PageTemplateCatalogPage *catalog = openCatalog(QSize(1280, 800), {catalogAsset(first), catalogAsset(second)});
        QVERIFY(catalog);
        QTRY_VERIFY(catalog->selectedDefinition());
        catalogClickRow(catalog, first);
        // The first read has to be waiting before the second row is clicked, or the two loads
        // would not overlap.
        QTRY_VERIFY(m_gate.waiting.contains(catalogAsset(first)));
        QVERIFY(catalog->isDetailLoading());
        QVERIFY(!catalog->useButton()->isEnabled());
        QVERIFY(catalog->detailPane()->isShowingLoading());
        catalogClickRow(catalog, second);
        QTRY_VERIFY(m_gate.waiting.contains(catalogAsset(second)));
        // With true the second entry's definition comes first and has to show at once. With false
        // the outdated one comes first, and the page has to go on loading with its button
        // disabled.
        m_gate.release(catalogAsset(laterArrivesFirst ? second : first));
        test::deliverPending();
        if (laterArrivesFirst) {
            QTRY_VERIFY(catalog->selectedDefinition() && catalog->selectedDefinition()->id() == second);
        } else {
            QVERIFY(catalog->isDetailLoading());
            QVERIFY(!catalog->useButton()->isEnabled());
        }
        m_gate.release(catalogAsset(laterArrivesFirst ? first : second));
        QTRY_VERIFY(!catalog->isDetailLoading());
        // When the second arrived first, loading had already ended and the wait above passes
        // immediately. This gives the late first definition its chance to overwrite the selection
        // before the checks.
        test::deliverPending();
        QCOMPARE(catalog->selectedId(), second);
        QCOMPARE(catalog->selectedDefinition()->id(), second);
        QCOMPARE(catalog->detailPane()->titleLabel()->text(), QStringLiteral("Audio matrix"));
        catalogClick(catalog->useButton());
        QCOMPARE(result().toString(), second);
        QCOMPARE(m_applied.ids, QStringList{second});
    }

    void narrowDetailPage()
    {
        PageTemplateCatalogPage *catalog = openCatalog(QSize(640, 600));
        QVERIFY(catalog);
        // The first entry is loaded also here, without a detail page.
        QTRY_VERIFY(catalog->selectedDefinition());
        QVERIFY(!catalog->isWide());
        QVERIFY(!catalog->detailPage());
        QVERIFY(!catalog->useButton()->isVisible());
        QVERIFY(!catalog->detailPane()->isVisible());
        // The window's own first page and the catalog make two; a detail page opened without a
        // click would make three.
        QCOMPARE(m_window->navigator()->depth(), 2);
        test::saveScreenshot(m_window.get(), QStringLiteral("page_template_catalog_narrow_640x600"));

        // Back on the detail page returns to the list.
        catalogClickRow(catalog, QStringLiteral("iptv_ipad_air"));
        QTRY_VERIFY(catalog->detailPage());
        PageTemplateDetailPage *detail = catalog->detailPage();
        QTRY_COMPARE(m_window->navigator()->top(), detail);
        QCOMPARE(detail->scaffold()->title(), QStringLiteral("IPTV"));
        QVERIFY(detail->useButton()->isEnabled());
        // The preview keeps the template's aspect.
        const QWidget *frame = detail->pane()->previewFrame();
        // 1180 / 820 is about 1.439. Whole pixels cannot always meet that exactly, so 0.02 is
        // allowed, and the cast keeps the division from being an integer one.
        QVERIFY(qAbs(double(frame->width()) / frame->height() - 1180.0 / 820.0) < 0.02);
        test::saveScreenshot(m_window.get(), QStringLiteral("page_template_detail_narrow_640x600"));
        catalogClick(detail->backButton());
        QTRY_COMPARE(m_window->navigator()->top(), catalog);

        catalogClickRow(catalog, QStringLiteral("nvr_ipad_air"));
        QTRY_VERIFY(catalog->detailPage() && m_window->navigator()->top() == catalog->detailPage());
        QCOMPARE(catalog->detailPage()->scaffold()->title(), QStringLiteral("NVR"));
        catalogClick(catalog->detailPage()->useButton());
        // Both pages close; the catalog completes with the template.
        QCOMPARE(result().toString(), QStringLiteral("nvr_ipad_air"));
        QCOMPARE(m_window->navigator()->depth(), 1);
        QCOMPARE(m_applied.ids, QStringList{"nvr_ipad_air"});
    }

    void refusedApplyStaysOpen()
    {
        PageTemplateCatalogPage *catalog = openCatalog(QSize(1280, 800));
        QVERIFY(catalog);
        QTRY_VERIFY(catalog->canApply());
        m_catalog.clear();
        // The page is gone from the layout: the applier refuses.
        auto *refusing = new PageTemplateCatalogPage(
            [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; },
            [](const PageTemplateDefinition &) { return false; });
        // The second catalog lies on top of the first and has its own local task, because m_result
        // still belongs to the first.
        QCoro::Task<QVariant> refused = m_window->navigator()->pushForResult(refusing, QStringLiteral("/PageTemplateCatalog"));
        QTRY_VERIFY(refusing->canApply());
        catalogClick(refusing->useButton());
        test::deliverPending();
        // A refused apply must not close the page, so it is still on top after pending work has
        // run.
        QCOMPARE(m_window->navigator()->top(), refusing);
        // Back leaves with nothing.
        catalogClick(refusing->scaffold()->backButton());
        QVERIFY(!test::waitTask(std::move(refused)).isValid());
        catalogClick(catalog->scaffold()->backButton());
        QVERIFY(!result().isValid());
        QVERIFY(m_applied.ids.isEmpty());
    }

    void closedDuringLoad_data()
    {
        QTest::addColumn<bool>("duringIndex");
        QTest::newRow("while the index loads") << true;
        QTest::newRow("while a definition loads") << false;
    }

    // Back while a read runs: the load that finishes later finds the page
    // gone and stops.
    void closedDuringLoad()
    {
        QFETCH(bool, duringIndex);
        // The second case holds the definition of the first entry, which the page loads by itself
        // once the index is there, so no click is needed.
        const QString held = duringIndex ? kCatalogIndexPath : catalogAsset(QStringLiteral("video_matrix_ipad_air"));
        PageTemplateCatalogPage *catalog = openCatalog(QSize(1280, 800), {held});
        QVERIFY(catalog);
        QTRY_VERIFY(m_gate.waiting.contains(held));
        // isLoading() covers the index only; while a definition loads it is already false.
        QCOMPARE(catalog->isLoading(), duringIndex);
        catalogClick(catalog->scaffold()->backButton());
        QVERIFY(!result().isValid());
        // The page has to be destroyed before the release below, so that the read resumes with
        // nobody left to receive it.
        QTRY_VERIFY(!m_catalog);
        m_gate.release(held);
        test::deliverPending();
        QCOMPARE(m_window->navigator()->depth(), 1);
        QVERIFY(m_applied.ids.isEmpty());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestPageTemplateCatalogPage)
#include "tst_page_template_catalog_page.moc"
