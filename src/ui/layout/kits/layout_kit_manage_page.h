#pragma once

// One kit against the live layout: its packs and commands, which of them the
// layout holds unchanged or edited, and the user's ticks; "Import to page"
// places the kit on the target page, "Library only" (or "Save" without a
// target page) brings only the command library in line. Closes with the
// result of that action, or with none on "Discard".
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_index_entry.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "ui/layout/kits/layout_kit_manage_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelzo {
class PageScaffold;
class SelectableChip;
} // namespace kelzo

namespace kelzo::layout {

class LayoutDocument;

class LayoutKitManagePage : public QWidget
{
    Q_OBJECT
public:
    LayoutKitManagePage(std::shared_ptr<LayoutDocument> document, QString deviceAddress, LayoutKitIndexEntry entry,
                        LayoutKitDefinition kit, std::optional<QString> pageId, QWidget *parent = nullptr);
    ~LayoutKitManagePage() override;

    // Pushes the page on the context's navigator; its result, or none.
    static QCoro::Task<std::optional<LayoutKitSelectionSyncResult>>
    open(QWidget *context, std::shared_ptr<LayoutDocument> document, QString deviceAddress, LayoutKitIndexEntry entry,
         LayoutKitDefinition kit, std::optional<QString> pageId);

    const LayoutKitManageState &state() const { return m_state; }
    bool busy() const { return m_busy; }
    // From this width the pack list and the flat list stand side by side.
    static constexpr int kSideBySideWidth = 1280;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildTop(QVBoxLayout *column);
    void redraw();
    void redrawLists();
    void fillPacks(QVBoxLayout *column);
    void fillFlatList(QVBoxLayout *column);
    QWidget *commandRow(const QString &id, QWidget *parent);
    void placeColumns();

    QCoro::Task<> applySeed(LayoutKitImportMode mode);
    QCoro::Task<> importToPage();
    QCoro::Task<> updateLibrary();
    void closeWith(const LayoutKitSelectionSyncResult &result);
    void discard();

    std::shared_ptr<LayoutDocument> m_document;
    QString m_address;
    LayoutKitIndexEntry m_entry;
    LayoutKitDefinition m_kit;
    std::optional<QString> m_target;
    LayoutKitManageState m_state;
    bool m_busy = false;
    bool m_closed = false;
    QHash<QString, bool> m_openCards;

    PageScaffold *m_scaffold = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_libraryOnly = nullptr;
    QPushButton *m_import = nullptr;
    QLabel *m_banner = nullptr;
    QLabel *m_facts = nullptr;
    QLineEdit *m_search = nullptr;
    QList<SelectableChip *> m_modeChips;
    SelectableChip *m_hideExpansions = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listHost = nullptr;
    QBoxLayout *m_columns = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace kelzo::layout
