#pragma once

// Text heuristics that turn what a test session showed into TCP settings:
// the login prompt in received text, a prompt in a selection, and the
// layout's login command.
#include "core/layout/commands/tcp_test_session_snapshot.h"
#include "core/layout/model/layout_command.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

// The first of "username:", "user name:", "password:", "login:", "notauth"
// that the text contains, ignoring case.
std::optional<QString> inferReauthTriggerFromReceived(const QString &text);
// A prompt found in the received text fills the expected indicator (and a
// missing trigger) unless one is set; a missing preset is inferred.
TcpTestSessionSnapshot inferSnapshotFromTestSession(const LayoutCommand &command,
                                                    const TcpTestSessionSnapshot &snapshot,
                                                    const QString &receivedText);
// The prompt at the end of the last line that holds one.
std::optional<QString> inferPromptFromSelection(const QString &selection);
// The first TCP command, other than skipId, whose name speaks of a login.
std::optional<QString> suggestLoginPreludeCommandId(const QList<LayoutCommand> &commands,
                                                    const std::optional<QString> &skipId);

enum class LoginPreludeOutcome { applied, noneFound };
// Makes the suggested command the form's re-authentication command, with
// "Username:" as trigger when the trigger is blank.
LoginPreludeOutcome applyLoginPrelude(CommandForm &form, const QList<LayoutCommand> &commands,
                                      const std::optional<QString> &editedId);

} // namespace kelzo::layout
