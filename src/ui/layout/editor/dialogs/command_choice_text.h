#pragma once

// How the group dialogs show a layout command: its entry in the command
// list and the "Template:"/"Target:" box under it, with credentials masked.
#include "core/layout/model/layout_command.h"

namespace kelzo::layout {

// "Projector (TCP)"; HTTP commands name their method: "Status (HTTP GET)".
QString commandChoiceText(const LayoutCommand &command);
// The values of Authorization, Cookie and Proxy-Authorization headers and
// the password of URL user information as "••••".
QString maskedRequestText(const QString &text);
// The payload string, else the advanced request, else nothing; masked.
QString commandTemplatePreview(const LayoutCommand &command);
// The target masked, or "Not set".
QString commandTargetPreview(const LayoutCommand &command);

} // namespace kelzo::layout
