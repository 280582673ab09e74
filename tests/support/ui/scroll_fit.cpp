/*
 * Compares each widget's rectangle with the scrolled content and with the viewport, and writes a
 * line for each one that fails. The tests form one chain, so a widget gets the first reason that
 * fits, from unreachable down to merely scrolled away. An empty list means a pass.
 */
#include "support/ui/scroll_fit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace kelzo::test {

QStringList partlyHidden(const QScrollArea *scroll, const QList<QWidget *> &items, bool wholeView)
{
    QStringList found;
    const QWidget *viewport = scroll->viewport();
    const QRect view = viewport->rect();
    for (QWidget *item : items) {
        // QRect edges are inclusive: in a viewport 300 wide, right() is 299, so an item 20 wide at
        // x 280 just fits and one 21 wide is cut.
        const QRect at(item->mapTo(viewport, QPoint(0, 0)), item->size());
        const QWidget *content = scroll->widget();
        const QRect inContent(item->mapTo(content, QPoint(0, 0)), item->size());
        QString why;
        // Measured against the content, so the answer does not depend on the scroll position.
        if (!content->rect().contains(inContent))
            why = QStringLiteral("beyond the scrolled content, out of reach");
        else if (at.left() < view.left() || at.right() > view.right())
            why = scroll->verticalScrollBar()->isVisible() ? QStringLiteral("under the scroll bar or cut")
                                                          : QStringLiteral("cut at a side");
        else if (!view.contains(at) && !scroll->verticalScrollBar()->isVisible()
                 && !scroll->horizontalScrollBar()->isVisible())
            why = QStringLiteral("out of view, and no scroll bar shows");
        else if (wholeView && (at.top() < view.top() || at.bottom() > view.bottom() || !item->isVisible()))
            why = QStringLiteral("out of view");
        if (why.isEmpty())
            continue;
        found << QStringLiteral("%1 %2 at %3,%4 %5x%6 in %7x%8: %9")
                     .arg(item->objectName(), item->accessibleName())
                     .arg(at.x())
                     .arg(at.y())
                     .arg(at.width())
                     .arg(at.height())
                     .arg(view.width())
                     .arg(view.height())
                     .arg(why);
    }
    return found;
}

} // namespace kelzo::test
