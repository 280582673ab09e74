/*
 * Sorts the shown products in place and keeps the button's icon in step with the direction. A
 * click opens the menu, and a picked entry goes to choose(), which records it in the model, has
 * sortSwitch() reorder the list, asks the model to redraw its views and refreshes the icon. Key
 * and direction live in the shared ProductSortModel, so the button keeps no sort state of its own.
 */
#include "ui/widgets/sort_listview.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTransform>
#include <QWidgetAction>
#include <algorithm>

namespace kelzo {

namespace {

// The result points into the catalog passed in, so it is valid only while that list lives
// unchanged. Of several products with one id, the first counts.
const ProductItem *firstWithKvId(const QList<ProductItem> &catalog, const QString &kvId)
{
    for (const ProductItem &p : catalog)
        if (p.kvId == kvId)
            return &p;
    return nullptr;
}

// Character-code order, as the catalog texts are compared.
int compareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

// The model is not owned, and refreshLook() reads it right here, so it must not be null and must
// outlive the button.
SortListview::SortListview(ProductSortModel *model, QWidget *parent) : QToolButton(parent), m_model(model)
{
    setObjectName(QStringLiteral("sortButton"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    connect(this, &QToolButton::clicked, this, &SortListview::openMenu);
    refreshLook();
}

const QStringList &SortListview::entries()
{
    // The order here is the order of the menu rows.
    static const QStringList list{kSortByKelzoId, kSortByModelName, kSortByDisplayName, kSortAscending, kSortDescending};
    return list;
}

void SortListview::refreshLook()
{
    const bool descending = m_model->sortVert == kSortDescending;
    QPixmap icon = materialIconPixmap(QStringLiteral("sort"), 24, descending ? colorScheme().primary : QColor(Qt::white));
    if (!descending)
        icon = icon.transformed(QTransform().rotate(180));
    setIcon(QIcon(icon));
    setProperty("descending", descending);
}

void SortListview::sortSwitch(const QString &key)
{
    m_model->sortType = key;
    // Any value but the descending text counts as ascending, as in refreshLook(), so the icon and
    // the list agree.
    const bool ascending = m_model->sortVert != kSortDescending;
    QList<ProductItem> &list = m_model->shownList();
    const QList<ProductItem> catalog = m_model->catalogList();
    std::function<int(const ProductItem &, const ProductItem &)> compare;
    if (key == kSortByKelzoId) {
        m_model->sortActive = true;
        qDebug().noquote() << "Sorting by Kelzo ID: " + m_model->describe();
        compare = [](const ProductItem &a, const ProductItem &b) {
            // Two numeric ids compare by value, so "9" comes before "10"; any other pair compares
            // as text. Mixed ids can form a circle: "9" before "10", "10" before "1a", and "1a"
            // before "9". The result then depends on the order the list had before.
            bool okA = false, okB = false;
            const qlonglong x = a.kvId.toLongLong(&okA), y = b.kvId.toLongLong(&okB);
            if (okA && okB)
                return x < y ? -1 : (x > y ? 1 : 0);
            qDebug().noquote() << QStringLiteral("Sorting by Kelzo ID: \"%1\" or \"%2\" is not a number, comparing as text")
                                      .arg(a.kvId, b.kvId);
            return compareText(a.kvId, b.kvId);
        };
    } else {
        // A key that is neither the id nor the model name sorts by display name.
        const bool byModel = key == kSortByModelName;
        compare = [catalog, byModel](const ProductItem &a, const ProductItem &b) {
            const ProductItem *pa = firstWithKvId(catalog, a.kvId);
            const ProductItem *pb = firstWithKvId(catalog, b.kvId);
            // A product not found in the catalog gets an empty name, which puts it first when
            // ascending and last when descending.
            const QString na = pa ? (byModel ? pa->modelName : pa->displayName) : QString();
            const QString nb = pb ? (byModel ? pb->modelName : pb->displayName) : QString();
            return compareText(na, nb);
        };
    }
    // Stable sort: the mixed number-or-text order is not a strict weak order, and
    // merging stays within bounds where an introsort might not.
    std::stable_sort(list.begin(), list.end(), [&](const ProductItem &a, const ProductItem &b) {
        // Descending swaps the arguments instead of reversing the sorted list, so products that
        // compare equal keep their earlier order in both directions.
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
}

void SortListview::choose(const QString &entry)
{
    QString key = entry;
    // A direction entry is not a key: picking "Sort: Descending" while sorting by model name
    // stores the direction and sorts by model name again.
    if (entry == kSortAscending || entry == kSortDescending) {
        m_model->sortVert = entry;
        key = m_model->sortType;
    }
    sortSwitch(key);
    // The views are told after the sort, so a redraw finds the new order.
    m_model->update({QStringLiteral("Main"), QStringLiteral("MainDeviceList")});
    refreshLook();
    qDebug().noquote() << QStringLiteral("controller.sortType: %1, controller.sortVert: %2, controller.sortActive: %3")
                              .arg(m_model->sortType, m_model->sortVert,
                                   m_model->sortActive ? QStringLiteral("true") : QStringLiteral("false"));
}

void SortListview::openMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &entry : entries()) {
        auto *row = new QWidget(menu);
        row->setFixedHeight(48);
        row->setMinimumWidth(220);
        // The highlight marks the sort key, while the direction shows in the check boxes below.
        const bool current = entry == m_model->sortType;
        setCurrentRow(row, current);
        auto *layout = new QHBoxLayout(row);
        auto *label = new QLabel(entry, row);
        label->setAlignment(Qt::AlignCenter);
        setTextRole(label, TextRole::onMedia);
        layout->addWidget(label, 1);
        if (entry == kSortAscending || entry == kSortDescending) {
            auto *check = new QCheckBox(row);
            check->setChecked(entry == m_model->sortVert);
            // The box is display only: a click passes through it to the row and picks the entry,
            // instead of flipping the tick by itself.
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(check);
        }
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(row);
        connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
        menu->addAction(action);
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace kelzo
