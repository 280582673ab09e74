// The page management of the layout device page: the navigation items' menu
// and what it runs, and the page configuration page. Every change goes
// through the layout document, so it is marked unsaved and Save and Discard
// treat it as any other edit.
#include "ui/layout/page/layout_device_page.h"

#include "core/common/error_text.h"
#include "core/layout/document/page_configuration.h"
#include "ui/base/theme.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/pages/configure_pages_page.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kelzo::layout {

namespace {

// Runs an edit a menu action asked for. An edit the layout refuses (a stored
// layout no reader accepts) is told to the user; it never leaves the slot.
bool editOrTell(QWidget *page, const QString &what, const std::function<void()> &edit)
{
    try {
        edit();
        return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("MainPage: %1 failed: %2").arg(what, errorText(error));
        showAdvice(page, QStringLiteral("%1 failed: %2 Repair the layout with \"Layout recovery…\" in the menu first.")
                             .arg(what, errorText(error)));
        return false;
    }
}

} // namespace

QList<QToolButton *> LayoutDevicePage::navigationItems() const
{
    auto *nav = findChild<QWidget *>(QStringLiteral("bottomNavigation"));
    return nav ? nav->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly) : QList<QToolButton *>();
}

int LayoutDevicePage::pageIndexOfItem(QObject *item) const
{
    const qsizetype navIndex = navigationItems().indexOf(qobject_cast<QToolButton *>(item));
    if (navIndex < 0 || navIndex >= m_navPageIds.size() || !m_document)
        return -1;
    const QList<PagePtr> &pages = m_document->layout().pages;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (pages.at(i)->id == m_navPageIds.at(navIndex))
            return int(i);
    return -1;
}

void LayoutDevicePage::hookNavigationItems()
{
    const QList<QToolButton *> items = navigationItems();
    for (qsizetype i = 0; i < items.size() && i < m_navPageIds.size(); ++i) {
        QToolButton *item = items.at(i);
        item->installEventFilter(this);
        item->setContextMenuPolicy(Qt::DefaultContextMenu);
        const PagePtr page = m_document->layout().getPageById(m_navPageIds.at(i));
        if (!page)
            continue;
        const QColor tint = page->navColor ? QColor::fromRgba(quint32(*page->navColor)) : QColor(Qt::white);
        item->setIcon(layoutIconIcon(pageNavIconData(page->navIcon), tint));
    }
}

bool LayoutDevicePage::eventFilter(QObject *watched, QEvent *event)
{
    if (!qobject_cast<QToolButton *>(watched) || !navigationItems().contains(static_cast<QToolButton *>(watched)))
        return DevicePage::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (m_editing) {
            showPageContextMenu(pageIndexOfItem(watched), static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (m_editing && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_pressedItem = static_cast<QToolButton *>(watched);
            m_pressedAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            m_longPress->start();
        }
        break;
    case QEvent::MouseMove:
        if ((static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressedAt).manhattanLength()
            > QApplication::startDragDistance())
            m_longPress->stop();
        break;
    case QEvent::MouseButtonRelease:
        m_longPress->stop();
        break;
    default:
        break;
    }
    return DevicePage::eventFilter(watched, event);
}

void LayoutDevicePage::runAfterPopupDismissed(std::function<void()> action)
{
    // After the menu has closed, so that a dialog it opens does not meet it.
    QTimer::singleShot(0, this, std::move(action));
}

QMenu *LayoutDevicePage::showPageContextMenu(int pageIndex, QPoint globalPosition)
{
    if (!m_editing || m_loading || !m_document)
        return nullptr;
    const QList<PagePtr> &pages = m_document->layout().pages;
    if (pageIndex < 0 || pageIndex >= pages.size())
        return nullptr;
    const QString pageId = pages.at(pageIndex)->id;
    const int count = int(pages.size());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto later = [this](auto run) { return [this, run] { runAfterPopupDismissed(run); }; };
    menu->addAction(materialIcon(QStringLiteral("edit")), QStringLiteral("Rename Page"), this, later([this, pageIndex] {
        detachShown(this, renamePage(pageIndex), QStringLiteral("Renaming a page"));
    }));
    menu->addAction(materialIcon(QStringLiteral("arrow_back")), QStringLiteral("Insert Page Before"), this,
                    later([this, pageId] { detachShown(this, insertPage(pageId, false), QStringLiteral("Adding a page")); }));
    menu->addAction(materialIcon(QStringLiteral("arrow_forward")), QStringLiteral("Insert Page After"), this,
                    later([this, pageId] { detachShown(this, insertPage(pageId, true), QStringLiteral("Adding a page")); }));
    menu->addAction(materialIcon(QStringLiteral("content_copy")), QStringLiteral("Duplicate Page"), this,
                    later([this, pageIndex] { duplicatePage(pageIndex); }));
    if (count > 1) {
        menu->addSeparator();
        const auto move = [this, menu](const QString &icon, const QString &text, bool enabled, int from, int to) {
            QAction *action = menu->addAction(materialIcon(icon), text, this, [this, from, to] {
                const int pages = m_document ? int(m_document->layout().pages.size()) : 0;
                if (from >= 0 && from < pages && to >= 0 && to < pages)
                    reorderPage(from, to);
            });
            action->setEnabled(enabled);
        };
        move(QStringLiteral("first_page"), QStringLiteral("Move to start"), pageIndex > 0, pageIndex, 0);
        move(QStringLiteral("last_page"), QStringLiteral("Move to end"), pageIndex < count - 1, pageIndex, count - 1);
        move(QStringLiteral("chevron_left"), QStringLiteral("Move Left"), pageIndex > 0, pageIndex, pageIndex - 1);
        move(QStringLiteral("chevron_right"), QStringLiteral("Move Right"), pageIndex < count - 1, pageIndex,
             pageIndex + 1);
        menu->addSeparator();
        menu->addAction(materialIcon(QStringLiteral("delete"), colorScheme().error), QStringLiteral("Delete Page"), this,
                        later([this, pageId] {
                            detachShown(this, confirmPageDelete(pageId), QStringLiteral("Deleting a page"));
                        }));
    }
    // The entries name pages by their place: a change of the pages' order
    // while the menu is open (another editor of the layout) closes it.
    connect(m_document.get(), &LayoutDocument::changed, menu, [this, menu, order = pageOrder()](const LayoutChange &change) {
        if (change.touches(LayoutChange::pages) && menu->isVisible() && pageOrder() != order) {
            menu->close();
            showNSnackbar(this, QStringLiteral("The pages changed while the menu was open. Open it again."));
        }
    });
    // Above the pointer where the navigation sits at the window's bottom.
    QPoint at(globalPosition.x(), globalPosition.y() - 10);
    if (const QScreen *screen = QApplication::screenAt(globalPosition))
        if (at.y() + menu->sizeHint().height() > screen->availableGeometry().bottom())
            at.setY(globalPosition.y() - menu->sizeHint().height());
    menu->popup(at);
    return menu;
}

QCoro::Task<> LayoutDevicePage::renamePage(int pageIndex)
{
    const QPointer<LayoutDevicePage> self(this);
    if (!m_document || pageIndex < 0 || pageIndex >= m_document->layout().pages.size())
        co_return;
    const PagePtr page = m_document->layout().pages.at(pageIndex);
    const std::optional<QString> name = co_await showPageRenameDialog(this, page->name);
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    m_document->beginSession();
    m_document->renamePage(page->id, name->trimmed());
}

QStringList LayoutDevicePage::pageOrder() const
{
    QStringList ids;
    if (m_document)
        for (const PagePtr &page : m_document->layout().pages)
            ids << page->id;
    return ids;
}

QCoro::Task<> LayoutDevicePage::insertPage(QString besidePageId, bool after)
{
    if (!m_document)
        co_return;
    m_document->beginSession();
    const std::shared_ptr<LayoutDocument> document = m_document;
    const auto placeOf = [document, besidePageId, after]() -> int {
        const QList<PagePtr> &pages = document->layout().pages;
        const qsizetype beside = pages.indexOf(document->layout().getPageById(besidePageId));
        return beside < 0 ? -1 : int(beside) + (after ? 1 : 0);
    };
    const int asked = placeOf();
    // Named, not a temporary inside the co_await expression (GCC 12
    // destroys such temporaries twice).
    std::function<PagePtr()> insertBlank = [this, document, placeOf, asked] {
        // Beside that page wherever it is now (another editor may have moved
        // the pages while the chooser was open); where it was, if it is gone.
        const int now = placeOf();
        const int count = int(document->layout().pages.size());
        const int at = now >= 0 ? now : std::clamp(asked < 0 ? count : asked, 0, count);
        // The page shown before stays shown.
        m_currentPageIndex = currentPageIndex();
        if (m_currentPageIndex >= at)
            ++m_currentPageIndex;
        PagePtr page = createBlankOperationPage(document->layout());
        document->insertPage(page, at);
        return page;
    };
    FillPageFromTemplate fillFromTemplate = [this, document](PagePtr page) {
        return PageTemplateCatalogPage::open(this, document, page->id);
    };
    const QPointer<LayoutDevicePage> self(this);
    SeedPageFromKit seedFromKit = [self](PagePtr page) -> QCoro::Task<> {
        if (self && page)
            co_await self->openLayoutKits(std::nullopt, page->id);
    };
    co_await insertPageWithTemplateChooser(this, std::move(insertBlank), std::move(fillFromTemplate),
                                           std::move(seedFromKit));
}

void LayoutDevicePage::duplicatePage(int pageIndex)
{
    if (!m_document || pageIndex < 0 || pageIndex >= m_document->layout().pages.size())
        return;
    m_document->beginSession();
    const int shown = m_currentPageIndex;
    m_currentPageIndex = pageIndex + 1;
    const QString pageId = m_document->layout().pages.at(pageIndex)->id;
    if (!editOrTell(this, QStringLiteral("Duplicating the page"), [this, &pageId] { m_document->duplicatePage(pageId); }))
        m_currentPageIndex = shown;
}

void LayoutDevicePage::reorderPage(int from, int to)
{
    if (!m_document)
        return;
    const QList<PagePtr> &pages = m_document->layout().pages;
    if (from < 0 || from >= pages.size())
        return;
    to = std::clamp(to, 0, int(pages.size()) - 1);
    if (to == from)
        return;
    QStringList ids;
    for (const PagePtr &page : pages)
        ids << page->id;
    ids.move(from, to);
    const int c = currentPageIndex();
    const int shown = m_currentPageIndex;
    if (c == from)
        m_currentPageIndex = to;
    else if (from < c && c <= to)
        m_currentPageIndex = c - 1;
    else if (to <= c && c < from)
        m_currentPageIndex = c + 1;
    m_document->beginSession();
    if (!editOrTell(this, QStringLiteral("Moving the page"), [this, &ids] { m_document->reorderPages(ids); }))
        m_currentPageIndex = shown;
}

QCoro::Task<> LayoutDevicePage::confirmPageDelete(QString pageId)
{
    const QPointer<LayoutDevicePage> self(this);
    if (!m_document || m_document->layout().pages.size() < 2)
        co_return;
    const PagePtr page = m_document->layout().getPageById(pageId);
    if (!page)
        co_return;
    const bool confirmed = co_await showPageDeleteConfirmDialog(this, int(page->components.size()), page->name);
    if (confirmed && self)
        deletePage(pageId);
}

void LayoutDevicePage::deletePage(const QString &pageId)
{
    if (!m_document)
        return;
    const QList<PagePtr> &pages = m_document->layout().pages;
    int removed = -1;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (pages.at(i)->id == pageId)
            removed = int(i);
    if (pages.size() < 2 || removed < 0)
        return;
    const int c = currentPageIndex();
    int next = c;
    if (removed < c)
        next = c - 1;
    else if (removed == c)
        next = removed == 0 ? 0 : removed - 1;
    m_currentPageIndex = std::min(next, int(pages.size()) - 2);
    m_document->beginSession();
    m_document->removePage(pageId);
}

QCoro::Task<> LayoutDevicePage::configurePages()
{
    const QPointer<LayoutDevicePage> self(this);
    if (!m_document || m_loading || m_document->layout().pages.isEmpty())
        co_return;
    m_document->beginSession();
    const std::shared_ptr<LayoutDocument> document = m_document;
    const int index = currentPageIndex();
    const QString currentId = document->layout().pages.at(index)->id;
    const std::optional<ConfigurePagesDialogResult> result =
        co_await showConfigurePagesDialog(this, currentId, document->layout(), draftPageStarters());
    if (!self || !result)
        co_return;
    m_currentPageIndex = remapCurrentPageIndex(currentId, index, result->orderedPageIds);
    document->applyPageConfiguration(*result);
    refreshTabs(false);
}

} // namespace kelzo::layout
