/*
 * Asks about unsaved layout pages before a window closes, and tells the caller whether closing may
 * go on. The pages are collected once, named in a single question, then saved one after another if
 * the user says so.
 */
#include "ui/layout/page/layout_close_guard.h"

#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/widgets/page_scaffold.h"

#include <QPointer>
#include <QStringList>

namespace kelzo::layout {

namespace {

// Holds QPointers because a page can be destroyed while the coroutine below waits. A null window
// gives an empty list, so closing goes ahead.
QList<QPointer<LayoutDevicePage>> unsavedPages(const QWidget *window)
{
    QList<QPointer<LayoutDevicePage>> pages;
    if (window)
        for (LayoutDevicePage *page : window->findChildren<LayoutDevicePage *>())
            if (page->hasUnsavedEdits())
                pages << page;
    return pages;
}

} // namespace

bool hasUnsavedLayouts(const QWidget *window)
{
    return !unsavedPages(window).isEmpty();
}

QCoro::Task<bool> confirmCloseWithUnsavedLayouts(QWidget *window)
{
    const QPointer<QWidget> guard(window);
    const QList<QPointer<LayoutDevicePage>> pages = unsavedPages(window);
    if (pages.isEmpty())
        co_return true;
    QStringList names;
    for (const QPointer<LayoutDevicePage> &page : pages)
        names << page->scaffold()->title();
    const QString message =
        QStringLiteral("You have unsaved layout changes (%1). Save them before closing?").arg(names.join(QStringLiteral(", ")));
    const std::optional<UnsavedLayoutChoice> choice =
        co_await showUnsavedLayoutDialog(window, message, QStringLiteral("Close with unsaved changes?"));
    if (!guard)
        co_return false;
    if (choice == UnsavedLayoutChoice::discard)
        co_return true;
    // Also covers a dialog closed without a choice: an empty optional equals neither value.
    if (choice != UnsavedLayoutChoice::save)
        co_return false;
    for (const QPointer<LayoutDevicePage> &page : pages) {
        // The page may have gone, or been saved, during an earlier wait.
        if (!page || !page->hasUnsavedEdits())
            continue;
        // Each save says itself why it failed.
        const bool saved = co_await page->persistLayout(true);
        // The first failed save stops the close; pages saved before it stay saved.
        if (!guard || !saved)
            co_return false;
    }
    co_return true;
}

} // namespace kelzo::layout
