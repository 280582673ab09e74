#pragma once

// What an open drop-down list shows: the entries that show whole, and how
// many of its entries the screen has room for with the list's own frame and
// arrows around them.
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>

namespace kelzo::test {

struct PopupRows {
    int shown = 0;
    int wanted = 0;
};

inline PopupRows popupRows(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    const QWidget *port = view->viewport();
    PopupRows rows;
    int rowHeight = 0;
    for (int row = 0; row < combo->count(); ++row) {
        const QRect at = view->visualRect(combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex()));
        rowHeight = qMax(rowHeight, at.height());
        if (at.height() > 0 && at.top() >= 0 && at.bottom() < port->height())
            ++rows.shown;
    }
    const int chrome = view->window()->height() - port->height();
    const int screen = combo->screen()->availableGeometry().height();
    rows.wanted = rowHeight > 0 ? qMin(combo->count(), (screen - chrome) / rowHeight) : 0;
    return rows;
}

} // namespace kelzo::test
