#pragma once

// The product catalog: categories ("/CategoryPage"), then the models of one
// category ("/ProductListPage"), then the chosen model's add page with a new
// record. One controller serves both pages for one visit of the catalog.
#include "core/data/category_item.h"
#include "core/data/product_item.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/sort_listview.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QGridLayout;
class QLabel;
class QToolButton;

class QScrollArea;

namespace kelzo {

class AppContext;
class AppPaths;

class ProductListController : public QObject, public ProductSortModel
{
    Q_OBJECT
public:
    // Serves one visit of the catalog that starts on `page`.
    ProductListController(AppContext &context, QWidget *page);
    ~ProductListController() override;

    QList<ProductItem> catalogProducts;
    QList<CategoryItem> catalogCategories;
    QList<ProductItem> shownProducts;
    QString selectedCategory;

    // Loads the catalog when it is not loaded yet, in kvId number order.
    QCoro::Task<> init();
    void selectCategory(int index);
    // Opens the add page of the model with a new record; nothing when its
    // kvId is not unique in the catalog.
    void selectProduct(const ProductItem &product);
    // Opens the model's shipped manual, titled with the model name; false
    // when none ships.
    bool openMenu(const QString &kvId, const QString &modelName);

    // ProductSortModel
    QList<ProductItem> catalogList() const override { return catalogProducts; }
    QList<ProductItem> &shownList() override { return shownProducts; }
    void update(const QStringList &viewNames) override;

Q_SIGNALS:
    void updated(const QStringList &viewNames);

private:
    AppContext &m_context;
    QPointer<QWidget> m_page;
};

class CategoryPage : public PageScaffold
{
    Q_OBJECT
public:
    CategoryPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    ProductListController *controller() const { return m_controller; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    // As many columns as cards of that width fit side by side, up to three.
    int columnsFitting(int cardWidth) const;

    AppContext &m_context;
    ProductListController *m_controller;
    QWidget *m_cards;
    QGridLayout *m_grid;
    QScrollArea *m_scroll = nullptr;
    int m_layoutKey = -1;
    int m_columns = 0;
    // The least width of the widest card of the last drawing.
    int m_cardWidth = 0;
};

// One model of the list: picture, names, manual button; a tap adds it.
class ProductRow : public QWidget
{
    Q_OBJECT
public:
    ProductRow(const AppPaths &paths, const ProductItem &product, ProductListController *controller,
               QWidget *parent = nullptr);
    static bool hasProductManual(const AppPaths &paths, const QString &kvId);
    const ProductItem &product() const { return m_product; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const AppPaths &m_paths;
    ProductItem m_product;
    QPointer<ProductListController> m_controller;
    QLabel *m_picture;
    QLabel *m_display;
    bool m_pressed = false;
};

class ProductListPage : public PageScaffold
{
    Q_OBJECT
public:
    ProductListPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    QList<ProductRow *> rows() const;
    SortListview *sortButton() const { return m_sort; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> askForNetwork();
    void redraw();

    AppContext &m_context;
    QPointer<ProductListController> m_controller;
    SortListview *m_sort = nullptr;
    QWidget *m_cells;
    QGridLayout *m_grid;
    int m_layoutKey = -1;
};

} // namespace kelzo
