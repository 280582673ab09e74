#pragma once

// The open layout's side of re-authenticating a refused command: its login
// macro or login command, run against the refused endpoint with every
// command sent through the direct sender the queue hands over, so nothing
// waits behind the command the queue holds. Neither throws: a failure is
// false and a log line.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

// The layout's macro `macroId` with the layout's own commands and macros,
// aimed at host and port, over variables of its own: what it sets is seen
// by nobody.
QCoro::Task<bool> runLayoutReauthMacro(CommandExecutor *executor, std::shared_ptr<const LayoutModel> layout,
                                       QString host, int port, QString macroId, PageJumpCallback pageJump,
                                       DirectCommandSender send);

// The layout's command `commandId` sent at once to the refused host and port.
QCoro::Task<bool> runLayoutReauthCommand(std::shared_ptr<const LayoutModel> layout, QString commandId, QString host,
                                         int port, DirectCommandSender send);

// The login command as sent for the refused endpoint: aimed at its host and
// port, except that an HTTP login with a URL of its own (in its target or
// its request text) keeps that URL.
LayoutCommand reauthCommandFor(const LayoutCommand &command, const QString &host, int port);

} // namespace kelzo::layout
