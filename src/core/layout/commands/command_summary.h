#pragma once

// The short texts a command list shows of a command: its protocol, where it
// goes, a preview of its payload and the one-line summary made of them, and
// the name filter.
#include "core/layout/model/layout_command.h"

#include <QString>

namespace kelzo::layout {

// "TCP", "HTTP (POST)", ...
QString commandProtocolLabel(const LayoutCommand &command);
// Empty when neither is set; a URL target gets the port after its host.
QString formatTargetAndPort(const std::optional<QString> &target, const std::optional<qint64> &port);
// The payload text (or the hex payload decoded), cut at 50 characters.
QString getPayloadPreview(const LayoutCommand &command);
// Protocol, target and port, and the preview cut at 36, joined by " · ".
QString commandOneLineSummary(const LayoutCommand &command);

QString normalizedSearchQuery(const QString &filterText);
// `query` as normalizedSearchQuery gives it; only the name is searched.
bool commandPassesNameFilter(const LayoutCommand &command, const QString &query);

} // namespace kelzo::layout
