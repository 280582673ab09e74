/*
 * Drains a layout from the front until takeAt gives null, settling the fate of an item's widget
 * before the item itself goes.
 */
#include "ui/base/empty_layout.h"

#include <QLayout>
#include <QWidget>

namespace kelzo {

void emptyLayout(QLayout *layout, TakenWidgets widgets)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            switch (widgets) {
            case TakenWidgets::kept:
                break;
            case TakenWidgets::deletedLater:
                widget->deleteLater();
                break;
            case TakenWidgets::hiddenDeletedLater:
                widget->hide();
                widget->deleteLater();
                break;
            case TakenWidgets::deleted:
                delete widget;
                break;
            }
        }
        // takeAt handed over ownership, so the item is freed here; deleting a widget item leaves
        // its widget alive.
        delete item;
    }
}

} // namespace kelzo
