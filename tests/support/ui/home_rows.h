#pragma once

// Drives the rows of the home list as a user does: clicks where a row is
// drawn, keys on the focused list.
#include "ui/home/home_device_delegate.h"
#include "ui/home/home_device_model.h"
#include "ui/home/home_device_view.h"
#include "ui/home/home_page.h"

#include <QtTest>

namespace kelzo::test {

inline HomeDeviceView *homeRows(MyHomePage *page)
{
    return page && page->deviceList() ? page->deviceList()->view() : nullptr;
}

// The rows of the list, an empty one (no catalog product) counted; -1 before
// the list is shown.
inline int homeRowCount(MyHomePage *page)
{
    HomeDeviceView *view = homeRows(page);
    return view ? view->model()->rowCount() : -1;
}

// The drawn card of the row, in the viewport of the list.
inline QRect homeRowCard(HomeDeviceView *view, int row)
{
    view->scrollTo(view->model()->index(row, 0));
    return HomeDeviceDelegate::parts(view->visualRect(view->model()->index(row, 0)), view->editMode()).card;
}

// A point on the row's text, away from its edit button.
inline QPoint homeRowPoint(HomeDeviceView *view, int row)
{
    const QRect card = homeRowCard(view, row);
    return QPoint(card.left() + 150, card.top() + 20);
}

inline void clickHomeRow(MyHomePage *page, int row)
{
    HomeDeviceView *view = homeRows(page);
    QVERIFY(view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, homeRowPoint(view, row));
}

inline void clickHomeRowEdit(MyHomePage *page, int row)
{
    HomeDeviceView *view = homeRows(page);
    QVERIFY(view);
    homeRowCard(view, row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->trailingRect(row).center());
}

// The tags the rows show, in list order.
inline QStringList homeRowTags(MyHomePage *page)
{
    QStringList tags;
    HomeDeviceView *view = homeRows(page);
    for (int row = 0; view && row < view->model()->rowCount(); ++row)
        tags << view->model()->index(row, 0).data(Qt::DisplayRole).toString();
    return tags;
}

inline bool homeRowOnline(MyHomePage *page, int row)
{
    HomeDeviceView *view = homeRows(page);
    return view && view->model()->index(row, 0).data(HomeDeviceModel::OnlineRole).toBool();
}

} // namespace kelzo::test
