#pragma once

// The TCP settings of a command editor's test session, taken when a test
// starts so that they can be put back into the form later.
#include "core/layout/commands/command_form.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

struct TcpTestSessionSnapshot
{
    std::optional<TcpPreset> preset;
    std::optional<ConnectionStrategy> connectionStrategy;
    std::optional<bool> appendCrlf;
    TcpPayloadEncoding encoding = TcpPayloadEncoding::utf8;
    std::optional<QString> telnetReadyPattern;
    bool telnetRequireReady = false;
    std::optional<QString> reauthTriggerPattern;
    std::optional<QString> reauthCommandId;
    qint64 requestTimeoutMs = 5000;
    std::optional<QString> transportProfileJson;

    bool operator==(const TcpTestSessionSnapshot &) const = default;
};

// The form's TCP fields as they stand, completed from the received text.
TcpTestSessionSnapshot editorTcpSnapshot(const CommandForm &form, const QString &receivedText);
// Puts every field of the snapshot into the form at once; profile text turns
// the advanced profile on without regenerating or syncing anything.
void applyTcpSnapshotToForm(CommandForm &form, const TcpTestSessionSnapshot &snapshot);

} // namespace kelzo::layout
