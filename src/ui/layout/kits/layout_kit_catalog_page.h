#pragma once

// Every layout kit this installation offers, grouped by product category,
// with search, filters and sort; opens a kit on the manage page, or places it
// at once on a page just made (seed mode). Adds a local kit from pasted JSON
// and deletes local kits. Closes with the layout change that happened, or
// with none when the user leaves it.
#include "core/layout/kits/layout_kit_catalog_controller.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class AppPaths;
class PageScaffold;
class SelectableChip;
} // namespace kelzo

namespace kelzo::layout {

class LayoutDocument;

class LayoutKitCatalogPage : public QWidget
{
    Q_OBJECT
public:
    LayoutKitCatalogPage(const AppPaths &paths, std::shared_ptr<LayoutDocument> document, QString deviceAddress,
                         std::optional<QString> pageId, std::optional<QString> seedPageId, QWidget *parent = nullptr);
    ~LayoutKitCatalogPage() override;

    // Pushes the page on the context's navigator; the change it closed with, or none.
    static QCoro::Task<std::optional<LayoutKitSelectionSyncResult>>
    open(QWidget *context, const AppPaths &paths, std::shared_ptr<LayoutDocument> document, QString deviceAddress,
         std::optional<QString> pageId, std::optional<QString> seedPageId);

    LayoutKitCatalogController &controller() const { return *m_controller; }
    // Rows per line of the list at this width.
    int rowColumns() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildFilters(QVBoxLayout *column);
    void redraw();
    void syncFilterControls();
    void fillCategories();
    void fillList();
    QWidget *kitRow(const LayoutKitIndexEntry &entry, QWidget *parent);

    QCoro::Task<> pasteKit();
    QCoro::Task<> openKit(LayoutKitIndexEntry entry);
    void closeWith(const LayoutKitSelectionSyncResult &result);

    std::shared_ptr<LayoutDocument> m_document;
    QString m_address;
    std::optional<QString> m_pageId;
    std::unique_ptr<LayoutKitCatalogController> m_controller;
    QSet<QString> m_closedGroups;
    int m_columns = 1;
    bool m_closed = false;

    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_paste = nullptr;
    QToolButton *m_clearAll = nullptr;
    QLabel *m_count = nullptr;
    QLineEdit *m_search = nullptr;
    SelectableChip *m_inLayout = nullptr;
    QComboBox *m_vendor = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_size = nullptr;
    QComboBox *m_sort = nullptr;
    QLineEdit *m_family = nullptr;
    QPushButton *m_clear = nullptr;
    QWidget *m_categories = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace kelzo::layout
