#include "core/layout/commands/tcp_test_session_snapshot.h"

#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/tcp_profile_form.h"
#include "core/layout/commands/tcp_test_config_inference.h"

namespace kelzo::layout {

TcpTestSessionSnapshot editorTcpSnapshot(const CommandForm &form, const QString &receivedText)
{
    TcpTestSessionSnapshot snapshot;
    snapshot.preset = form.tcpPreset;
    snapshot.connectionStrategy = form.connectionStrategy;
    snapshot.appendCrlf = form.appendCrlf;
    snapshot.encoding = form.tcpEncoding;
    snapshot.telnetReadyPattern = noneWhenBlank(form.readyPattern);
    snapshot.telnetRequireReady = form.telnetRequireReady;
    snapshot.reauthTriggerPattern = noneWhenBlank(form.reauthTrigger);
    snapshot.reauthCommandId = form.reauthCommandId;
    snapshot.requestTimeoutMs = decimalInteger(form.requestTimeout).value_or(5000);
    if (form.useAdvancedTcpProfile)
        snapshot.transportProfileJson = form.tcpProfileText.trimmed();
    const LayoutCommand draft = buildDraftTcpCommand(form, form.payloadFormat, Protocol::tcp);
    return inferSnapshotFromTestSession(draft, snapshot, receivedText);
}

void applyTcpSnapshotToForm(CommandForm &form, const TcpTestSessionSnapshot &snapshot)
{
    CommandForm applied = form;
    if (snapshot.preset)
        applied.tcpPreset = *snapshot.preset;
    if (snapshot.connectionStrategy)
        applied.connectionStrategy = snapshot.connectionStrategy;
    applied.appendCrlf = snapshot.appendCrlf;
    applied.tcpEncoding = snapshot.encoding;
    applied.readyPattern = snapshot.telnetReadyPattern.value_or(QString());
    applied.telnetRequireReady = snapshot.telnetRequireReady;
    applied.reauthTrigger = snapshot.reauthTriggerPattern.value_or(QString());
    applied.reauthCommandId = snapshot.reauthCommandId;
    applied.requestTimeout = QString::number(snapshot.requestTimeoutMs);
    if (snapshot.transportProfileJson && !snapshot.transportProfileJson->trimmed().isEmpty()) {
        applied.useAdvancedTcpProfile = true;
        applied.tcpProfileText = *snapshot.transportProfileJson;
    }
    form = applied;
}

} // namespace kelzo::layout
