/*
 * Filters the picker lists and derives the texts shown in them, working only on the lists passed
 * in. The command and macro functions share one template, filteredWithSelected, and differ only in
 * the match test they give it. Folder titles come from resolvedFolderTitle, both for display and
 * for matching, so a command can be found by the folder name it is shown with.
 */
#include "core/layout/editor/panel_picker_lists.h"

#include <QRegularExpression>
#include <QUrl>

namespace kelzo::layout {

std::optional<QString> resolvedFolderTitle(const QList<CommandFolder> &folders, const std::optional<QString> &folderId)
{
    if (!folderId || folderId->isEmpty())
        return std::nullopt;
    for (const CommandFolder &folder : folders)
        if (folder.id == *folderId)
            return folder.name;
    return std::nullopt;
}

QString commandPickerDisplayName(const LayoutCommand &command, const QList<CommandFolder> &folders)
{
    const std::optional<QString> title = resolvedFolderTitle(folders, command.folderId);
    if (title && !title->isEmpty())
        return command.name + QStringLiteral(" (") + *title + u')';
    // Reached for a folder that was not found, and also for one that exists with an empty name.
    if (command.folderId && !command.folderId->isEmpty())
        return command.name + QStringLiteral(" (?)");
    return command.name;
}

namespace {

// The needle must already be lower-cased, as only the command's texts are lowered here. It must
// not be empty either, since every text contains the empty string; filteredWithSelected sees to
// both.
bool commandMatches(const LayoutCommand &command, const QList<CommandFolder> &folders, const QString &needle)
{
    const auto has = [&](const QString &text) { return text.toLower().contains(needle); };
    if (has(command.name) || has(command.id) || has(command.payloadString.value_or(QString()))
        || has(command.httpAdvancedRequest.value_or(QString()))
        || has(resolvedFolderTitle(folders, command.folderId).value_or(QString())))
        return true;
    // The raw folder id is tested too, so commands whose folder no longer resolves can still be
    // found by it.
    return command.folderId && !command.folderId->isEmpty() && has(*command.folderId);
}

QString triggerText(MacroTrigger trigger)
{
    // Every trigger other than timer reads as manual.
    return trigger == MacroTrigger::timer ? QStringLiteral("timer") : QStringLiteral("manual");
}

template <typename T, typename Matches>
QList<T> filteredWithSelected(const QList<T> &items, const QString &filter, const std::optional<QString> &selectedId,
                              Matches matches)
{
    const QString needle = filter.trimmed().toLower();
    QList<T> offered;
    // A blank filter offers the whole list without calling the match test.
    if (needle.isEmpty()) {
        offered = items;
    } else {
        for (const T &item : items)
            if (matches(item, needle))
                offered << item;
    }
    if (!selectedId)
        return offered;
    // A selected item that passed the filter keeps its place in the list.
    for (const T &item : offered)
        if (item.id == *selectedId)
            return offered;
    // Searched in the full list, as the filter dropped it. With items A, B, C, a filter matching
    // only C and A selected, the result is A, C. An id that no item has adds nothing.
    for (const T &item : items)
        if (item.id == *selectedId) {
            offered.prepend(item);
            break;
        }
    return offered;
}

} // namespace

QList<LayoutCommand> filteredCommandsWithSelected(const QList<LayoutCommand> &commands,
                                                  const QList<CommandFolder> &folders, const QString &filter,
                                                  const std::optional<QString> &selectedCommandId)
{
    return filteredWithSelected(commands, filter, selectedCommandId,
                                [&](const LayoutCommand &command, const QString &needle) {
                                    return commandMatches(command, folders, needle);
                                });
}

QList<LayoutMacro> filteredMacrosWithSelected(const QList<LayoutMacro> &macros, const QString &filter,
                                              const std::optional<QString> &selectedMacroId)
{
    return filteredWithSelected(macros, filter, selectedMacroId, [](const LayoutMacro &macro, const QString &needle) {
        // The trigger text is lower case already, so typing "man" finds every macro with a manual
        // trigger.
        return macro.name.toLower().contains(needle) || macro.id.toLower().contains(needle)
            || triggerText(macro.trigger).contains(needle);
    });
}

std::shared_ptr<LayoutVariable> firstVariableById(const QList<std::shared_ptr<LayoutVariable>> &variables,
                                                  const QString &id)
{
    // Null entries are skipped; when ids repeat, the first match wins.
    for (const auto &variable : variables)
        if (variable && variable->id == id)
            return variable;
    return nullptr;
}

QString streamSourceMenuLabel(const QString &value, const QString &url)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(value).hasMatch())
        return value;
    // Strict parsing makes a malformed URL invalid, and the plain number is then shown.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return value;
    // Empty parts are skipped, so a trailing slash does no harm: the path /live/main/ gives
    // "main", and a bare / falls through to the host.
    const QStringList segments = parsed.path().split(u'/', Qt::SkipEmptyParts);
    if (!segments.isEmpty())
        return segments.last();
    if (!parsed.host().isEmpty())
        return parsed.host();
    return value;
}

} // namespace kelzo::layout
