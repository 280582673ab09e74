#pragma once

// The builders of the ready-made presets (d-pads, number pads, transport,
// volume, a matrix of dropdown buttons, a four-screen video scene) and the
// JSON form in which the agent server receives a built preset.
#include "core/layout/editor/presets/component_preset_result.h"
#include "core/layout/editor/presets/matrix_preset_dialog_result.h"

#include <optional>

namespace kelzo::layout {

// "matrix" takes matrixConfig, or the default settings without it. Throws
// std::invalid_argument ("Unknown component preset \"x\"") for another id.
ComponentPresetResult buildComponentPresetSync(const QString &presetId, const IdGenerator &ids,
                                               const std::optional<MatrixPresetDialogResult> &matrixConfig = {});

ComponentPresetResult buildMatrixDropdownGridPreset(const MatrixPresetDialogResult &settings, const IdGenerator &ids);

// The most cells a grid or matrix made by the agent's tools holds.
constexpr qint64 kAgentMatrixCellLimit = 256;

// Rows and columns count for "matrix" only (2 × 2 when absent, at most 256
// cells); an option list or shared command id that is absent or empty
// leaves the preset's own. Throws std::invalid_argument with the message the
// agent tools pass on; nothing is built then.
struct ComponentPresetJsonArgs
{
    std::optional<qint64> rows = std::nullopt;
    std::optional<qint64> columns = std::nullopt;
    std::optional<QStringList> options = std::nullopt;
    std::optional<QString> sharedCommandId = std::nullopt;
    double originX = 0;
    double originY = 0;
};
Json buildComponentPresetJson(const IdGenerator &ids, const QString &presetId, const ComponentPresetJsonArgs &args);

} // namespace kelzo::layout
