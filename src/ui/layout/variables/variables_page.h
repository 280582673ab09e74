#pragma once

// The Variables tab of a layout device's page: the layout's variables by
// page, button group and component, then the ungrouped ones, one page
// section open at a time. Values are cleared and variables deleted one by
// one or in bulk after asking, added ungrouped, and opened in the detail
// dialog. Adding, deleting, renaming and retyping are edits of the open
// document; a value change outside edit mode goes through the live
// variables, which the document saves as runtime state, and counts as an
// edit in edit mode. The tab draws itself again on every notice.
#include "core/layout/document/layout_document.h"
#include "ui/layout/variables/variable_detail_dialog.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;

namespace kelzo::layout {

class VariableSection;
struct VariableComponentColumn;
struct VariablePageBlock;

class VariablesPage : public QWidget
{
    Q_OBJECT
public:
    explicit VariablesPage(std::shared_ptr<LayoutDocument> document, QWidget *parent = nullptr);
    ~VariablesPage() override;

    const std::shared_ptr<LayoutDocument> &document() const { return m_document; }
    QScrollArea *list() const { return m_scroll; }
    // The page id of the open page section, "_ungrouped", or empty.
    const QString &expandedSectionKey() const { return m_expanded; }
    void setExpandedSection(const QString &key);
    // The sections drawn now; each carries the property "sectionKey".
    QList<VariableSection *> sections() const;
    VariableSection *section(const QString &key) const;
    VariableDetailDialog *detailDialog() const { return m_detail; }

    void addUngroupedVariable();
    QCoro::Task<> clearVariables(QStringList variableIds);
    QCoro::Task<> deleteVariables(QStringList variableIds);
    VariableDetailDialog *showVariableDetail(const QString &variableId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<LayoutVariable> variable(const QString &id) const;
    // The values gone: through the live variables, or as an edit in edit mode.
    void applyValues(const QList<std::pair<QString, Json>> &values);
    void removeVariables(const QStringList &ids);
    bool editLayout(const LayoutChange &change, const std::function<void(LayoutModel &)> &apply);
    void saveDetail(const QString &id, const QString &name, VariableType type, const Json &value);
    QCoro::Task<> deleteFromDetail(QString id);
    void scheduleRedraw();
    void redraw();
    QWidget *buildPageSection(const VariablePageBlock &page, QWidget *parent);
    QWidget *buildColumn(const QString &pageId, const VariableComponentColumn &column, QWidget *parent);
    QWidget *buildRow(const LayoutVariable &variable, bool tile, QWidget *parent);
    void hookBulk(VariableSection *section, const QStringList &ids);

    std::shared_ptr<LayoutDocument> m_document;
    QList<QMetaObject::Connection> m_links;
    QScrollArea *m_scroll;
    QString m_expanded;
    bool m_redrawPending = false;
    QPointer<VariableDetailDialog> m_detail;
};

} // namespace kelzo::layout
