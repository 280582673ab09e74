#pragma once

// The full page on which the user browses the page templates and puts one on
// a page of a layout: the list with its search, category bar and target
// filters, the chosen template's details beside it on a wide window (a page
// of their own on a narrow one), and "Use template".
#include "core/layout/design/templates/page_template_catalog_filter.h"
#include "core/layout/design/templates/page_template_catalog_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::layout {

class LayoutDocument;
class PageTemplateDetailPage;
class PageTemplateDetailPane;

class PageTemplateCatalogPage : public QWidget
{
    Q_OBJECT
public:
    // Puts the definition on the page the catalog was opened for; false when
    // that page is gone, and nothing changed.
    using Applier = std::function<bool(const PageTemplateDefinition &)>;

    // Starts loading the index at once.
    PageTemplateCatalogPage(ShippedFileReader reader, Applier applier, QWidget *parent = nullptr);
    ~PageTemplateCatalogPage() override;

    // Pushes the catalog for the document's page and completes with the id of
    // the template applied, or none when the user leaves without applying.
    // The template goes onto the page in one edit of the document.
    static QCoro::Task<std::optional<QString>> open(QWidget *context, std::shared_ptr<LayoutDocument> document,
                                                    QString pageId);
    // The applier `open` uses: one edit of the document, told as one change.
    static Applier documentApplier(std::shared_ptr<LayoutDocument> document, QString pageId);

    // Where the page switches from the list alone to list and details.
    static constexpr int kWideWidth = 720;
    static constexpr int kListWidth = 340;

    bool isLoading() const { return m_loading; }
    bool isDetailLoading() const { return m_detailLoading; }
    QString loadError() const { return m_error; }
    const QList<PageTemplateIndexEntry> &entries() const { return m_entries; }
    const PageTemplateCatalogFilter &filter() const { return m_filter; }
    QString selectedId() const { return m_selectedId; }
    std::shared_ptr<const PageTemplateDefinition> selectedDefinition() const { return m_selected; }
    bool isWide() const;
    // The ids of the rows shown, in order.
    QStringList shownIds() const;
    bool canApply() const { return m_selected && !m_detailLoading; }

    PageScaffold *scaffold() const { return m_scaffold; }
    QLineEdit *searchField() const { return m_search; }
    // The category bar's chips, "All" first.
    QList<QPushButton *> categoryChips() const { return m_chips; }
    // "Portrait", "Landscape", "Phone", "Tablet" or "PC".
    QToolButton *filterButton(const QString &name) const;
    QListWidget *list() const { return m_list; }
    PageTemplateDetailPane *detailPane() const { return m_detail; }
    QPushButton *useButton() const { return m_use; }
    // The detail page while one is open (narrow windows).
    PageTemplateDetailPage *detailPage() const;

    // Selects the entry and loads its definition; a definition that arrives
    // after another entry was selected is dropped.
    QCoro::Task<> select(QString id);
    // Applies the selected definition and closes, with the detail page first
    // when it started the apply. Nothing happens without a definition or
    // when the page is gone.
    void applySelected(bool fromDetailPage);

Q_SIGNALS:
    // The selection, its definition or the loading flags changed.
    void selectionChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load();
    QWidget *buildList();
    void rebuildCategoryBar();
    void refreshChips();
    void refreshFilterButtons();
    void refreshList();
    void refreshBody();
    void refreshSelection();
    void rowChosen(const QString &id);
    QCoro::Task<> openDetailWhenLoaded(QString id);
    void close(const std::optional<QString> &appliedId);

    PageTemplateCatalogRepository m_repo;
    Applier m_applier;
    QList<PageTemplateIndexEntry> m_entries;
    bool m_loading = true;
    QString m_error;
    QString m_selectedId;
    std::shared_ptr<const PageTemplateDefinition> m_selected;
    bool m_detailLoading = false;
    PageTemplateCatalogFilter m_filter;
    bool m_closed = false;

    PageScaffold *m_scaffold;
    QPushButton *m_use;
    QStackedWidget *m_body;
    QLabel *m_errorLabel;
    QWidget *m_content;
    QWidget *m_listColumn;
    QFrame *m_divider;
    PageTemplateDetailPane *m_detail;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_categoryBar = nullptr;
    QWidget *m_chipRow = nullptr;
    QList<QPushButton *> m_chips;
    QHash<QString, QToolButton *> m_filterButtons;
    QListWidget *m_list = nullptr;
    QLabel *m_noMatch = nullptr;
    QPointer<PageTemplateDetailPage> m_detailPage;
};

} // namespace kelzo::layout
