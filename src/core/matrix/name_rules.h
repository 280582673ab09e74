#pragma once

// The checks that user-given port and preset names pass before they are
// stored and sent to a device. Each answers the message shown under the
// field, or nothing when the name is valid.
#include "core/common/json.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace kelzo {

// Characters that user-entered port and preset names may not contain.
const QRegularExpression &defaultInputRegex();

// A port name checked against the port map as the caller holds it: missing,
// held by more than one port of the same side, containing a denied text, or
// outside printable ASCII.
std::optional<QString> validation(const QString &name, const Json &ports, const std::optional<QStringList> &denied);

// The name of preset `preset` (from 1) checked against the names the preset
// map holds for the other presets.
std::optional<QString> presetNameError(const QString &name, int preset, const Json &modes);

// True when a preset of the preset map keeps something besides its name (a
// saved routing under "data"): a reset of the names keeps the map then, so
// that what the presets saved is not dropped with their names.
bool presetsKeepData(const Json &modes);

} // namespace kelzo
