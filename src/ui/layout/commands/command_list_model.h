#pragma once

// What the commands tab's list shows and how: the gathered commands of the
// open layout, the list layout, the filter, which folder sections and detail
// blocks are open, and the selection. Nothing here draws; the tab redraws
// from it.
#include "core/layout/commands/command_list_contents.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace kelzo::layout {

enum class CommandListViewMode { compact, summary, full };

QString commandListViewModeLabel(CommandListViewMode mode);

class CommandListModel
{
public:
    // A folder section, the "Invalid folder reference" or the "Uncategorized" one.
    struct Section
    {
        enum class Kind { folder, orphaned, uncategorized };
        Kind kind = Kind::folder;
        CommandFolder folder;
        // Every command of the section, and the ones the filter leaves.
        QList<const LayoutCommand *> commands;
        QList<const LayoutCommand *> shown;
    };

    // Gathers the commands again; the open states of folders and detail blocks
    // that no longer exist are dropped, new folders start closed.
    void setContents(CommandListContents contents);
    const CommandListContents &contents() const { return m_contents; }

    // The sections the list shows now, in order; empty when the list shows a
    // centred text instead (no commands, nothing matches).
    QList<Section> sections() const;

    // --- filter ---
    void setFilterText(const QString &text) { m_query = normalizedQuery(text); }
    const QString &query() const { return m_query; }
    bool passes(const LayoutCommand &command) const;
    QList<const LayoutCommand *> filtered(const QList<const LayoutCommand *> &commands) const;
    QStringList allFilteredCommandIds() const;

    // --- list layout and open states ---
    CommandListViewMode viewMode() const { return m_viewMode; }
    void setViewMode(CommandListViewMode mode) { m_viewMode = mode; }
    bool isOpen(const Section &section) const;
    void setOpen(const Section &section, bool open);
    void setFolderOpen(const QString &folderId, bool open) { m_folderExpanded.insert(folderId, open); }
    bool detailsOpen(const QString &commandId) const { return m_detailsOpen.contains(commandId); }
    void toggleDetails(const QString &commandId);
    void expandAllFolders() { setAllFolders(true); }
    void collapseAllFolders() { setAllFolders(false); }
    // Only in the Details layout; false and nothing changed otherwise.
    bool expandAllCommandDetails();
    bool collapseAllCommandDetails();
    // A value of the View menu ("view_compact", "folders_expand", ...); true
    // when it changed what the list shows.
    bool onListAndUiMenuSelection(const QString &value);

    // --- selection ---
    bool selectionMode() const { return m_selectionMode; }
    // Switching it off empties the selection.
    void setSelectionMode(bool on);
    bool isSelected(const QString &commandId) const { return m_selected.contains(commandId); }
    void setSelected(const QString &commandId, bool selected);
    void deselect(const QStringList &commandIds)
    {
        for (const QString &id : commandIds)
            setSelected(id, false);
    }
    const QStringList &selectedCommandIds() const { return m_selectedOrder; }
    // Unchecked when none of the ids is selected, checked when all are.
    Qt::CheckState sectionCheckState(const QList<const LayoutCommand *> &shown) const;
    // When any is selected all are removed, otherwise all are added.
    void toggleSectionSelection(const QList<const LayoutCommand *> &shown);
    void selectAllFilteredCommands();
    void clearCommandSelection();

    static QString normalizedQuery(const QString &text);

private:
    void setAllFolders(bool open);

    CommandListContents m_contents;
    CommandListViewMode m_viewMode = CommandListViewMode::compact;
    QString m_query;
    QHash<QString, bool> m_folderExpanded;
    QSet<QString> m_detailsOpen;
    bool m_uncategorizedExpanded = false;
    bool m_orphanedExpanded = false;
    bool m_selectionMode = false;
    QStringList m_selectedOrder;
    QSet<QString> m_selected;
};

} // namespace kelzo::layout
