#pragma once

// The command editor's rules apart from its widgets: default ports, protocol
// and payload-format switching, the field and configuration checks, the
// remote-key and Wake-on-LAN parameters, loading a form from a command and
// building the command a form saves.
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/layout/commands/command_form.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

class LayoutModel;

// None while no protocol is chosen.
qint64 defaultPortFor(std::optional<Protocol> protocol);
QString defaultPortHint(std::optional<Protocol> protocol);
// A trimmed, signed decimal number that fits in 64 bits; none otherwise.
std::optional<qint64> decimalInteger(const QString &text);
// The trimmed text; none when it is blank.
std::optional<QString> noneWhenBlank(const QString &text);
// The port a form saves: the typed number, the protocol's default when
// blank (none for HTTP, whose target URL says its own port), none when the
// text is not a number.
std::optional<qint64> formPort(const QString &text, Protocol protocol);

std::optional<ConnectionStrategy> strategyForProtocol(Protocol protocol);
// Strips "http://" or "https://" for the other protocols, adds "http://" for HTTP.
QString targetForProtocol(const QString &target, Protocol protocol);
// Strategy, method and target follow the new protocol.
void switchProtocol(CommandForm &form, Protocol protocol);

// Blanks removed, groups of two upper-cased, joined by single blanks.
QString formatHexString(const QString &text);
// The payload field's text in another format. Throws LayoutFormatError when
// hex text holds digits that are not hexadecimal.
QString convertPayloadText(const QString &text, PayloadFormat from, PayloadFormat to);
// Format and text together; an empty payload only changes the format.
// Returns the error text when the conversion fails, leaving the form as it was.
std::optional<QString> convertPayloadFormat(CommandForm &form, PayloadFormat to);

struct SnippetInsertion
{
    QString text;
    int cursor = 0;
};
// The snippet replaces the selection (a cursor is an empty one), or is
// appended at the end when there is none (selectionStart -1).
SnippetInsertion insertSnippet(const QString &text, int selectionStart, int selectionLength, const QString &snippet);

bool showsRemoteFields(const CommandForm &form);
bool showsWolFields(const CommandForm &form);

struct CommandFieldErrors
{
    std::optional<QString> name, target, payload, mac, bind, subnetPrefix, remoteHub;
    bool any() const { return name || target || payload || mac || bind || subnetPrefix || remoteHub; }
};
CommandFieldErrors checkCommandFields(const CommandForm &form);

// Hubs and members come from the device records.
std::optional<QString> remoteConfigurationError(const CommandForm &form, const QList<DeviceItem> &devices);
std::optional<QString> wolConfigurationError(const CommandForm &form);
// The first message of the two configuration checks.
std::optional<QString> configurationError(const CommandForm &form, const QList<DeviceItem> &devices);

// Drops a member that the selected hub does not list.
void sanitizeRemoteMemberSelection(CommandForm &form, const QList<DeviceItem> &devices);
// layoutHubId is the hub of the layout device's record, the fallback for a
// command without "hubId".
void loadRemoteFieldsFromCommand(CommandForm &form, const LayoutCommand &command, std::optional<qint64> layoutHubId,
                                 const QList<DeviceItem> &devices);
std::optional<Json> remoteParametersOrNull(const CommandForm &form);
std::optional<Json> wolParametersOrNull(const CommandForm &form, const std::optional<Json> &base);

struct CommandFormSource
{
    const LayoutCommand *command = nullptr; // none for a new command
    const LayoutModel *layout = nullptr;
    // Off where the command is a macro step's copy: the payload then comes
    // from the command and no button group is read.
    bool syncGroupTemplate = true;
    std::optional<qint64> layoutHubId;
    QList<DeviceItem> devices;
};
CommandForm loadCommandForm(const CommandFormSource &source);

// The command a checked form saves under id.
LayoutCommand commandFromForm(const CommandForm &form, const QString &id);

// The button group whose shared command this is, with the saved text as its
// template; none when nothing is to change (no group, hex, no payload string).
std::optional<ButtonGroup> groupWithSavedTemplate(const LayoutModel &layout, const LayoutCommand &saved);

} // namespace kelzo::layout
