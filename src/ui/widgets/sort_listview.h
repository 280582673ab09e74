#pragma once

// The sort button of the catalog's model list: chooses the key and the
// direction and sorts the shown models in place.
#include "core/data/product_item.h"

#include <QList>
#include <QString>
#include <QToolButton>

namespace kelzo {

inline const QString kSortByKelzoId = QStringLiteral("by Kelzo ID");
inline const QString kSortByModelName = QStringLiteral("by Model Name");
inline const QString kSortByDisplayName = QStringLiteral("by Display Name");
inline const QString kSortAscending = QStringLiteral("Sort: Ascending");
inline const QString kSortDescending = QStringLiteral("Sort: Descending");

// The catalog page's state that the chooser reads and sorts.
class ProductSortModel
{
public:
    virtual ~ProductSortModel() = default;
    QString sortType = kSortByKelzoId;
    QString sortVert = kSortAscending;
    bool sortActive = true;
    // Every product of the catalog.
    virtual QList<ProductItem> catalogList() const = 0;
    // The products of the chosen category, in display order; sorted in place.
    virtual QList<ProductItem> &shownList() = 0;
    // Redraws the views registered under the names.
    virtual void update(const QStringList &viewNames) = 0;
    virtual QString describe() const { return QStringLiteral("ProductListController"); }
};

class SortListview : public QToolButton
{
    Q_OBJECT
public:
    explicit SortListview(ProductSortModel *model, QWidget *parent = nullptr);

    static const QStringList &entries();
    // Sets the key and sorts the shown list in the current direction.
    void sortSwitch(const QString &key);
    // What picking a menu entry does.
    void choose(const QString &entry);
    void refreshLook();

private:
    void openMenu();
    ProductSortModel *m_model;
};

} // namespace kelzo
