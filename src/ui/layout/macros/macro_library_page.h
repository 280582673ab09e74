#pragma once

// The Macros tab of a layout device's page: the layout's macros in their
// order, filtered by name, id or step count, with "New Macro", a card per
// macro (its menu edits, duplicates, deletes or marks it as the Sync macro)
// and the macro editor opened over the tab. It works on the device's open
// layout document, so each change is one edit that the page showing the
// layout hears of and the edit session saves.
#include "core/layout/document/layout_document.h"
#include "ui/layout/macros/macro_editor_page.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLineEdit;
class QScrollArea;
class QToolButton;

namespace kelzo {
class AppContext;
}

namespace kelzo::layout {

class Device;
class LayoutTapCard;

class MacroLibraryPage : public QWidget
{
    Q_OBJECT
public:
    // Without a document, the device's open one (opened here when nothing
    // holds it yet).
    MacroLibraryPage(AppContext &context, std::shared_ptr<Device> device, std::shared_ptr<LayoutDocument> document,
                     QWidget *parent = nullptr);
    ~MacroLibraryPage() override;

    const std::shared_ptr<LayoutDocument> &document() const { return m_document; }
    bool isLoading() const { return m_loading; }
    QLineEdit *searchField() const { return m_search; }
    QString searchQuery() const { return m_query; }
    // The cards drawn now, top to bottom; each card's property "macroId".
    QList<LayoutTapCard *> cards() const;
    LayoutTapCard *card(const QString &macroId) const;
    // The editor while it is open.
    MacroEditorPage *editor() const { return m_editor; }

    void showCreateMacroPage();
    void showEditMacroPage(const QString &macroId);
    void duplicateMacro(const QString &macroId);
    QCoro::Task<> deleteMacro(QString macroId);
    void setAsSyncMacro(const QString &macroId);
    void clearSyncMacro();
    // The card menu's choice: "edit", "duplicate", "set_sync", "clear_sync", "delete".
    void onMenuChoice(const QString &macroId, const QString &value);

private:
    bool editLayout(const LayoutChange &change, const std::function<void(LayoutModel &)> &apply);
    void openEditor(std::optional<LayoutMacro> macro);
    void redraw();
    QWidget *buildCard(const LayoutMacro &macro, bool isSync, QWidget *parent);
    QWidget *emptyState();
    void showCardMenu(const QString &macroId, QToolButton *anchor);

    AppContext &m_context;
    std::shared_ptr<Device> m_device;
    std::shared_ptr<LayoutDocument> m_document;
    QMetaObject::Connection m_documentLink;
    bool m_loading = true;
    QString m_query;
    QWidget *m_searchRow;
    QLineEdit *m_search;
    QScrollArea *m_scroll;
    QPointer<MacroEditorPage> m_editor;
};

} // namespace kelzo::layout
