/*
 * Holds the list's state as plain values and works out the answers from them at each call, so
 * sections(), filtered() and the check states follow the latest contents and query without a
 * refresh step. Open states are keyed by folder id and command id and are carried over by
 * setContents(). The selection is kept twice, as a set for lookups and as a list for the order of
 * picking, and setSelected() and clearCommandSelection() change both together. Sections hold bare
 * pointers obtained from m_contents, so ask for them again after setContents().
 */
#include "ui/layout/commands/command_list_model.h"

#include "core/layout/commands/command_summary.h"

namespace kelzo::layout {

// The compact case breaks out to the last return, which also gives a value outside the enum a
// label.
QString commandListViewModeLabel(CommandListViewMode mode)
{
    switch (mode) {
    case CommandListViewMode::summary:
        return QStringLiteral("Summary");
    case CommandListViewMode::full:
        return QStringLiteral("Details");
    case CommandListViewMode::compact:
        break;
    }
    return QStringLiteral("Compact");
}

// setFilterText() stores this result, so m_query is already normalized when passes() compares
// names with it.
QString CommandListModel::normalizedQuery(const QString &text)
{
    return normalizedSearchQuery(text);
}

void CommandListModel::setContents(CommandListContents contents)
{
    m_contents = std::move(contents);
    // Read after the move, so these are the folder ids of the new contents.
    const QSet<QString> &folders = m_contents.existingFolderIds();
    // erase() returns the next entry, so the iterator steps only past entries that stay. With {a:
    // open, b: closed} and new folders a and c, this and the next loop leave {a: open, c: closed}.
    for (auto it = m_folderExpanded.begin(); it != m_folderExpanded.end();) {
        if (folders.contains(it.key()))
            ++it;
        else
            it = m_folderExpanded.erase(it);
    }
    // Inserts missing ids only; a plain insert would overwrite the state of a folder that is open.
    for (const QString &id : folders)
        if (!m_folderExpanded.contains(id))
            m_folderExpanded.insert(id, false);
    for (auto it = m_detailsOpen.begin(); it != m_detailsOpen.end();) {
        if (m_contents.command(*it))
            ++it;
        else
            it = m_detailsOpen.erase(it);
    }
}

bool CommandListModel::passes(const LayoutCommand &command) const
{
    return commandPassesNameFilter(command, m_query);
}

QList<const LayoutCommand *> CommandListModel::filtered(const QList<const LayoutCommand *> &commands) const
{
    // An empty query keeps the whole list. Otherwise the matches keep their order.
    if (m_query.isEmpty())
        return commands;
    QList<const LayoutCommand *> result;
    for (const LayoutCommand *command : commands)
        if (passes(*command))
            result << command;
    return result;
}

QStringList CommandListModel::allFilteredCommandIds() const
{
    QStringList ids;
    for (const LayoutCommand *command : filtered(m_contents.orderedCommands()))
        ids << command->id;
    return ids;
}

QList<CommandListModel::Section> CommandListModel::sections() const
{
    QList<Section> result;
    if (m_contents.orderedCommands().isEmpty())
        return result;
    // With a query that matches nothing in the whole layout, the result is empty.
    if (!m_query.isEmpty() && allFilteredCommandIds().isEmpty())
        return result;
    for (const CommandFolder &folder : m_contents.orderedFolders()) {
        Section section{Section::Kind::folder, folder, m_contents.commandsForFolder(folder.id), {}};
        section.shown = filtered(section.commands);
        // Without a query a folder that has no commands still gets its section; with one, a folder
        // without matches is left out.
        if (!m_query.isEmpty() && section.shown.isEmpty())
            continue;
        result << section;
    }
    // Unlike folders, these two sections are left out when they hold no commands, even without a
    // query.
    const auto special = [&](Section::Kind kind, const QList<const LayoutCommand *> &commands) {
        if (commands.isEmpty())
            return;
        Section section{kind, CommandFolder{}, commands, filtered(commands)};
        if (!m_query.isEmpty() && section.shown.isEmpty())
            return;
        result << section;
    };
    special(Section::Kind::orphaned, m_contents.orphanedFolderCommands());
    special(Section::Kind::uncategorized, m_contents.uncategorizedCommands());
    return result;
}

bool CommandListModel::isOpen(const Section &section) const
{
    switch (section.kind) {
    case Section::Kind::orphaned:
        return m_orphanedExpanded;
    case Section::Kind::uncategorized:
        return m_uncategorizedExpanded;
    case Section::Kind::folder:
        break;
    }
    // A folder id that has no entry counts as closed.
    return m_folderExpanded.value(section.folder.id, false);
}

void CommandListModel::setOpen(const Section &section, bool open)
{
    switch (section.kind) {
    case Section::Kind::orphaned:
        m_orphanedExpanded = open;
        return;
    case Section::Kind::uncategorized:
        m_uncategorizedExpanded = open;
        return;
    case Section::Kind::folder:
        m_folderExpanded.insert(section.folder.id, open);
        return;
    }
}

void CommandListModel::toggleDetails(const QString &commandId)
{
    // remove() tells whether the id was there, so a failed removal means the block was closed and
    // has to open.
    if (!m_detailsOpen.remove(commandId))
        m_detailsOpen.insert(commandId);
}

void CommandListModel::setAllFolders(bool open)
{
    // Reaches the folders that have an entry, which setContents() makes for each existing one.
    for (auto it = m_folderExpanded.begin(); it != m_folderExpanded.end(); ++it)
        it.value() = open;
    m_uncategorizedExpanded = open;
    m_orphanedExpanded = open;
}

bool CommandListModel::expandAllCommandDetails()
{
    if (m_viewMode != CommandListViewMode::full)
        return false;
    // Goes through all commands of the layout, including those the filter hides.
    for (const LayoutCommand *command : m_contents.orderedCommands())
        m_detailsOpen.insert(command->id);
    return true;
}

bool CommandListModel::collapseAllCommandDetails()
{
    if (m_viewMode != CommandListViewMode::full)
        return false;
    m_detailsOpen.clear();
    return true;
}

// View and folder values report true without comparing with the earlier state; the two details
// values pass on the result of their methods, which is false outside the Details layout.
bool CommandListModel::onListAndUiMenuSelection(const QString &value)
{
    if (value == QLatin1String("view_compact"))
        m_viewMode = CommandListViewMode::compact;
    else if (value == QLatin1String("view_summary"))
        m_viewMode = CommandListViewMode::summary;
    else if (value == QLatin1String("view_full"))
        m_viewMode = CommandListViewMode::full;
    else if (value == QLatin1String("folders_collapse"))
        collapseAllFolders();
    else if (value == QLatin1String("folders_expand"))
        expandAllFolders();
    else if (value == QLatin1String("details_collapse"))
        return collapseAllCommandDetails();
    else if (value == QLatin1String("details_expand"))
        return expandAllCommandDetails();
    else
        return false;
    return true;
}

void CommandListModel::setSelectionMode(bool on)
{
    m_selectionMode = on;
    if (!on)
        clearCommandSelection();
}

void CommandListModel::setSelected(const QString &commandId, bool selected)
{
    // Keeps the set and the list in step: selecting an id twice would otherwise list it twice, and
    // one removal would leave the other behind.
    if (selected == m_selected.contains(commandId))
        return;
    if (selected) {
        m_selected.insert(commandId);
        m_selectedOrder << commandId;
    } else {
        m_selected.remove(commandId);
        m_selectedOrder.removeOne(commandId);
    }
}

Qt::CheckState CommandListModel::sectionCheckState(const QList<const LayoutCommand *> &shown) const
{
    qsizetype selected = 0;
    // A set, so a command listed twice counts once. Two selected out of three distinct ids give
    // PartiallyChecked.
    QSet<QString> ids;
    for (const LayoutCommand *command : shown)
        ids.insert(command->id);
    for (const QString &id : std::as_const(ids))
        selected += m_selected.contains(id) ? 1 : 0;
    // Tested before the comparison with the size, otherwise an empty section would come out as
    // Checked (0 of 0).
    if (selected == 0)
        return Qt::Unchecked;
    return selected == ids.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void CommandListModel::toggleSectionSelection(const QList<const LayoutCommand *> &shown)
{
    if (shown.isEmpty())
        return;
    // Settled over all commands before the first change. With b selected among a, b and c, this
    // call removes b, and the next one adds all three.
    bool any = false;
    for (const LayoutCommand *command : shown)
        any = any || m_selected.contains(command->id);
    for (const LayoutCommand *command : shown)
        setSelected(command->id, !any);
}

void CommandListModel::selectAllFilteredCommands()
{
    // Drops selected commands that the filter hides and starts the order afresh, so it follows the
    // list.
    clearCommandSelection();
    for (const QString &id : allFilteredCommandIds())
        setSelected(id, true);
}

void CommandListModel::clearCommandSelection()
{
    m_selected.clear();
    m_selectedOrder.clear();
}

} // namespace kelzo::layout
