/*
 * Keeps menus inside the window they belong to, along two paths that share the clamping in
 * placeInside. popupInWindow works out the place before the menu opens, from its size hint; an
 * application-wide event filter corrects the place of a menu as it shows, however it was opened.
 * Frames, places and the menu's position are all in global coordinates.
 */
#include "ui/base/popup_menu.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QRect>

namespace kelzo {

namespace {

// The window a menu belongs to: its parent's, else the active one.
QWidget *windowOfMenu(QMenu *menu)
{
    // A menu is a window of its own, so window() asked of a parent menu would give that menu. A
    // submenu climbs past its parent menus to the first widget that is not one.
    for (QWidget *w = menu->parentWidget(); w; w = w->parentWidget())
        if (!qobject_cast<QMenu *>(w))
            return w->window();
    return QApplication::activeWindow();
}

class MenuKeeper : public QObject
{
public:
    explicit MenuKeeper(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kelzoMenuKeeper")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *menu = qobject_cast<QMenu *>(watched))
                if (QWidget *window = windowOfMenu(menu); window && window->isVisible()) {
                    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
                    const QPoint place = placeInside(frame, menu->size(), menu->pos());
                    if (place != menu->pos())
                        menu->move(place);
                }
        return false;
    }
};

} // namespace

QPoint placeInside(const QRect &window, const QSize &menu, const QPoint &wanted)
{
    QPoint at = wanted;
    // right() is left + width - 1, hence the + 1. In a window at x 100, 400 wide, a menu 150 wide
    // wanted at 420 would end at 570, past 500, and moves to 350.
    if (at.x() + menu.width() > window.right() + 1)
        at.setX(window.right() + 1 - menu.width());
    if (at.y() + menu.height() > window.bottom() + 1)
        at.setY(window.bottom() + 1 - menu.height());
    // Last, so a menu larger than the window still shows its top-left corner.
    at.setX(qMax(at.x(), window.left()));
    at.setY(qMax(at.y(), window.top()));
    return at;
}

void popupInWindow(QMenu *menu, QWidget *anchor)
{
    QWidget *window = anchor->window();
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QSize size = menu->sizeHint();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (at.y() + size.height() > frame.bottom() + 1)
        at = anchor->mapToGlobal(QPoint(0, -size.height()));
    menu->popup(placeInside(frame, size, at));
}

void keepMenusInsideWindows()
{
    if (qApp->findChild<QObject *>(QStringLiteral("kelzoMenuKeeper"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new MenuKeeper(qApp));
}

} // namespace kelzo
