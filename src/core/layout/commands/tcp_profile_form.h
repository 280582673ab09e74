#pragma once

// The TCP transport section of the command editor over its form: presets,
// the draft command that previews and tests read, the effective profile, the
// advanced profile text and its sync back into the simple fields.
#include "core/layout/commands/command_form.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

// Strategy, CR LF and encoding of the preset; Telnet CLI also fills a blank port with 23.
void applyTcpPreset(CommandForm &form, TcpPreset preset);

LayoutCommand buildDraftTcpCommand(const CommandForm &form, PayloadFormat format, Protocol protocol,
                                   const std::optional<QString> &payloadOverride = std::nullopt);
TcpTransportProfile buildTcpProfileFromForm(const CommandForm &form);
// The profile of the simple fields as JSON text indented by two blanks.
QString advancedProfileTextFromForm(const CommandForm &form);

// On: the text is regenerated from the simple fields first. Off: the simple
// fields are synced from the text first.
void setAdvancedTcpProfile(CommandForm &form, bool on);
// The simple fields from the profile text, all at once. Blank text changes
// nothing; text that does not read changes nothing and returns the error.
std::optional<QString> syncTcpFieldsFromAdvancedProfile(CommandForm &form);

void loadTcpFieldsFromCommand(CommandForm &form, const LayoutCommand &command);

// Port 23 (or none) with a raw TCP strategy in effect.
bool showsTelnetBanner(const CommandForm &form);

// The strategies the dropdown offers, in its order; empty where it is not shown.
QList<ConnectionStrategy> strategyChoicesFor(Protocol protocol);
QString connectionStrategyLabel(ConnectionStrategy strategy);
// The entry the dropdown shows in place of a strategy it does not offer.
std::optional<ConnectionStrategy> correctedStrategy(const CommandForm &form);

struct ReauthChoice
{
    QString commandId;
    QString label;
    bool operator==(const ReauthChoice &) const = default;
};
// The TCP commands of the layout in its order, without the edited one.
QList<ReauthChoice> reauthChoices(const QList<LayoutCommand> &commands, const std::optional<QString> &editedId);

} // namespace kelzo::layout
