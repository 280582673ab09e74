#pragma once

// The command editor's form while it edits many commands: the texts of the
// single-command form hold the no-change text (an unset HTTP method is no
// change), and the choices below stand for what a single command's form
// cannot leave open. Turns the form into
// the patch every command receives.
#include "core/data/device_item.h"
#include "core/layout/commands/batch_command_patch.h"
#include "core/layout/commands/command_form.h"
#include "core/layout/commands/command_form_rules.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

struct BatchFormChoices
{
    std::optional<Protocol> protocol;
    std::optional<PayloadFormat> payloadFormat;
    // kBatchDropdownNoChange, or the name of a strategy / preset; "" is none.
    QString connectionStrategy = QString::fromLatin1(kBatchDropdownNoChange);
    QString tcpPreset = QString::fromLatin1(kBatchDropdownNoChange);
    // kBatchDropdownNoChange, "" (no framing) or a framing name.
    QString udpFrame = QString::fromLatin1(kBatchDropdownNoChange);
    QString reauth = QString::fromLatin1(kBatchReauthNoChange);
    std::optional<bool> followRedirects; // unset: no change
    bool updateRemote = false;
    bool updateWol = false;

    bool operator==(const BatchFormChoices &) const = default;
};

// The start values: every text holds the no-change text, every choice is open.
CommandForm batchStartForm();

bool batchShowsRemoteFields(const BatchFormChoices &choices);
bool batchShowsWolFields(const BatchFormChoices &choices);

// The WoL fields filled from the batch's Wake-on-LAN commands where they all agree.
void prefillBatchWolFields(CommandForm &form, const QList<LayoutCommand> &commands);

// The field checks with every no-change text passing.
CommandFieldErrors checkBatchFields(const CommandForm &form, const BatchFormChoices &choices);
// The remote check, then the Wake-on-LAN check, each while its section is shown.
std::optional<QString> batchConfigurationError(const CommandForm &form, const BatchFormChoices &choices,
                                               const QList<LayoutCommand> &commands, const QList<DeviceItem> &devices);

// headers: the header lines as typed.
BatchCommandPatch batchPatchFromForm(const CommandForm &form, const BatchFormChoices &choices,
                                     const QString &headers);

} // namespace kelzo::layout
