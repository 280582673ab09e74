#pragma once

// The chosen page template on a page of its own, for windows too narrow to
// show it beside the list: the details scroll, and "Back" and "Use template"
// sit in the bar below them. It follows the catalog's selection.
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::layout {

class PageTemplateCatalogPage;
class PageTemplateDetailPane;

class PageTemplateDetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit PageTemplateDetailPage(PageTemplateCatalogPage *catalog, QWidget *parent = nullptr);

    PageScaffold *scaffold() const { return m_scaffold; }
    PageTemplateDetailPane *pane() const { return m_pane; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *useButton() const { return m_use; }

private:
    void refresh();

    QPointer<PageTemplateCatalogPage> m_catalog;
    PageScaffold *m_scaffold;
    PageTemplateDetailPane *m_pane;
    QPushButton *m_back;
    QPushButton *m_use;
};

} // namespace kelzo::layout
