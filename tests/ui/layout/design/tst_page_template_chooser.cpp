// "Start from a template" in the page chooser of a layout device page: the
// catalog opens for the page just inserted and fills it in one change of the
// document; leaving the catalog keeps the blank page.
#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::shownWindow;
using test::waitTask;

namespace {

// One page, "Lobby", with a button.
QString chooserLayout()
{
    LayoutModel layout;
    layout.canvasWidth = 600;
    layout.canvasHeight = 300;
    auto page = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Lobby"));
    page->canvasWidth = 600;
    page->canvasHeight = 300;
    page->components << std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("Go"), 10, 10, 140, 48);
    layout.pages << page;
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

QMenu *chooserPageMenu(LayoutDevicePage *page, int index)
{
    auto *nav = page->findChild<QWidget *>(QStringLiteral("bottomNavigation"));
    const auto items = nav ? nav->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly) : QList<QToolButton *>();
    QToolButton *item = items.value(index);
    if (!item)
        return nullptr;
    const QPoint at = item->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, item->mapToGlobal(at));
    QApplication::sendEvent(item, &event);
    return shownWindow<QMenu>(QStringLiteral("pageMenu"));
}

bool chooserPick(QMenu *menu, const QString &text)
{
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text && action->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

void chooserClick(QWidget *control)
{
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

qsizetype chooserTemplateSize(const QString &id)
{
    for (const PageTemplateDefinition &definition : buildBuiltinPageTemplates())
        if (definition.id() == id)
            return definition.page->components.size();
    return -1;
}

} // namespace

class TestPageTemplateChooser : public QObject
{
    Q_OBJECT

private slots:
    void startFromTemplate_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::newRow("Use template fills the page") << true;
        QTest::newRow("Back keeps it blank") << false;
    }

    void startFromTemplate()
    {
        QFETCH(bool, apply);
        DevicePageFixture f(QSize(1280, 800));
        DeviceItem record = test::layoutRecord(70, QStringLiteral("Templates"), chooserLayout());
        waitTask(f.devices().insertDevice(record));
        waitTask(f.devices().getAllDevice());
        auto *page = f.open<LayoutDevicePage>(f.stored(70), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        QVERIFY(waitTask(page->setEditMode(true)));

        QVERIFY(chooserPick(chooserPageMenu(page, 0), QStringLiteral("Insert Page After")));
        auto *chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        QVERIFY(chooser->choiceButton(PageTemplateChoice::pageTemplate)->isEnabled());
        test::saveScreenshot(chooser, QStringLiteral("page_template_chooser_offered"));
        chooserClick(chooser->choiceButton(PageTemplateChoice::pageTemplate));

        PageTemplateCatalogPage *catalog = nullptr;
        QTRY_VERIFY((catalog = test::topPage<PageTemplateCatalogPage>(f.navigator())));
        const std::shared_ptr<LayoutDocument> document = page->document();
        QCOMPARE(document->layout().pages.size(), 2);
        const QString newPageId = document->layout().pages.at(1)->id;
        QVERIFY(document->layout().pages.at(1)->components.isEmpty());
        QTRY_VERIFY(catalog->canApply());

        QSignalSpy changes(document.get(), &LayoutDocument::changed);
        if (apply) {
            QListWidget *list = catalog->list();
            list->doItemsLayout();
            const int nvr = int(catalog->shownIds().indexOf(QStringLiteral("nvr_ipad_air")));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(nvr)).center());
            QTRY_VERIFY(catalog->canApply() && catalog->selectedId() == QStringLiteral("nvr_ipad_air"));
            f.screenshot(QStringLiteral("page_template_catalog_from_chooser"));
            chooserClick(catalog->useButton());
        } else {
            chooserClick(catalog->scaffold()->backButton());
        }
        QTRY_COMPARE(test::topPage<LayoutDevicePage>(f.navigator()), page);
        QCOMPARE(document->layout().pages.size(), 2);
        const PagePtr filled = document->layout().getPageById(newPageId);
        QVERIFY(filled);
        QCOMPARE(document->layout().pages.at(0)->components.size(), 1);
        if (!apply) {
            QVERIFY(filled->components.isEmpty());
            QCOMPARE(changes.count(), 0);
            return;
        }
        QCOMPARE(filled->components.size(), chooserTemplateSize(QStringLiteral("nvr_ipad_air")));
        // One notice for the page, its groups, variables and metadata.
        QCOMPARE(changes.count(), 1);
        const LayoutChange change = changes.first().first().value<LayoutChange>();
        QCOMPARE(change.pageId, newPageId);
        QVERIFY(change.touches(LayoutChange::components) && change.touches(LayoutChange::groups)
                && change.touches(LayoutChange::variables) && change.touches(LayoutChange::metadata));
        const Json target = document->layout().metadata->value("designTarget", Json());
        QCOMPARE(target.value("id", QString()), QStringLiteral("ipad_air"));
        QVERIFY(document->isDirty());
        f.screenshot(QStringLiteral("page_template_applied_page"));
    }

    // A layout never stored: the starter's "Start from a template" fills
    // Page 1, and the layout is stored with it.
    void freshLayoutFromTemplate()
    {
        DevicePageFixture f(QSize(1920, 1080));
        DeviceItem record = test::layoutRecord(71, QStringLiteral("Fresh"), QString());
        waitTask(f.devices().insertDevice(record));
        waitTask(f.devices().getAllDevice());
        auto *page = f.open<LayoutDevicePage>(f.stored(71), test::kLayoutRoute);
        QVERIFY(page);
        auto *chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Start this layout"));
        chooserClick(chooser->choiceButton(PageTemplateChoice::pageTemplate));
        PageTemplateCatalogPage *catalog = nullptr;
        QTRY_VERIFY((catalog = test::topPage<PageTemplateCatalogPage>(f.navigator())));
        QTRY_VERIFY(catalog->canApply());
        f.screenshot(QStringLiteral("page_template_catalog_fresh_1920x1080"));
        chooserClick(catalog->useButton());
        QTRY_COMPARE(test::topPage<LayoutDevicePage>(f.navigator()), page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        const LayoutModel &layout = page->document()->layout();
        QCOMPARE(layout.pages.size(), 1);
        QCOMPARE(layout.pages.first()->components.size(), chooserTemplateSize(QStringLiteral("video_matrix_ipad_air")));
        QTRY_VERIFY(f.stored(71).layoutData.get().contains(QStringLiteral("designTarget")));
    }
};

QTEST_MAIN(TestPageTemplateChooser)
#include "tst_page_template_chooser.moc"
