#pragma once

// The rules every tool that writes or reads a layout command shares: the
// check of a command object, the protocol alias, the port as agents send it,
// the template a group takes from it, the readable payload and its {{…}}
// tokens.
#include "core/common/json.h"
#include "core/layout/editor/group_edits.h"
#include "core/layout/exec/templates/regex_js.h"
#include "core/layout/model/layout_command.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

// Null when the command may be stored, else the first problem.
std::optional<QString> validateCommandJson(const Json &command);
// "icmp" in any case becomes "remote"; nothing else changes.
void normalizeCommandProtocol(Json &command);
// Null stays null; an integer, a whole real or an integer text become the
// port. Anything else, and a port outside 1–65535, is refused with a message
// that starts with the context (the calling tool).
std::optional<qint64> coerceCommandPort(const Json &value, const QString &context);
// The command as the app reads it; one the reader does not take is refused
// as a layout the reader does not take ("layout_rejected").
layout::LayoutCommand readLayoutCommand(const Json &command);
// How a group an agent binds to a command takes its template: a command
// with no text of its own gives its hexadecimal payload read as text.
layout::GroupCommandBinding agentGroupCommandBinding();
// What a person reads of the payload: payloadString, else payload as text.
QString commandPayloadEcho(const Json &command);
// The names inside the payload's {{…}} tokens, as written, repeats kept,
// sorted.
QStringList commandPlaceholderNames(const QString &payload);

// An agent's expected_pattern, compiled before anything is read or sent so
// that a pattern that can never match does not fail a call whose command
// already went out ("invalid_expected_pattern"). None for an empty pattern.
std::optional<layout::JsRegExp> compileExpectedPattern(const QString &pattern);
// The pattern must be found in the response, else in the echo; a mismatch is
// refused ("expected_pattern_mismatch") with the extra fields added to its
// details, and a pattern past the engine's step limit is refused too
// ("expected_pattern_too_costly").
void assertExpectedPattern(const std::optional<layout::JsRegExp> &compiled, const QString &pattern, const QString &echo,
                           const QString &response, const Json &extraFields = Json::object());

} // namespace kelzo
