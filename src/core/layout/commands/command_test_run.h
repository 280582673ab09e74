#pragma once

// What the command editor's test column sends and writes, apart from its
// widgets: the test command of a form and why there is none, where it goes,
// the lines that describe it, and the commands of the ad-hoc line.
#include "core/layout/commands/command_form.h"
#include "core/layout/model/layout_command.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

// Why the form has nothing to test, as the message the user sees; none when it has.
std::optional<QString> testCommandProblem(const CommandForm &form);
// The command the form describes, under id "test"; none when testCommandProblem says why.
std::optional<LayoutCommand> buildTestCommandFromForm(const CommandForm &form);

// The command's target, else the device address, else 127.0.0.1.
QString resolveTestTarget(const LayoutCommand &command, const QString &deviceIp);
// "Protocol: ", the target or Wake-on-LAN lines, the port, the transport and payload lines.
QStringList testDescriptionLines(const LayoutCommand &command, const QString &target);
// The re-authentication lines, written whatever "-v" says.
QStringList testReauthLines(const LayoutCommand &command);
// The first 200 characters and "..." when the text is longer.
QString payloadPreview(const QString &text);

struct TestEndpoint
{
    QString host;
    qint64 port = 23;
};
// The trimmed target, else the device address (when one is given), else
// 127.0.0.1; the port field, 23 when it is not a number.
TestEndpoint testConnectionEndpoint(const CommandForm &form, const QString &deviceIp);

// The one-shot command of an ad-hoc line sent without an open connection.
LayoutCommand buildAdhocCommand(const CommandForm &form, const QString &line, const TestEndpoint &endpoint);

} // namespace kelzo::layout
