#pragma once

// One entry of the palette's presets section: its label and icon and how it
// is built, at once or after asking the user for settings.
#include "core/layout/editor/presets/component_preset_result.h"
#include "core/layout/editor/presets/matrix_preset_dialog_result.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::layout {

// Shows the matrix preset dialog; none when it is cancelled.
using MatrixPresetDialogOpener = std::function<QCoro::Task<std::optional<MatrixPresetDialogResult>>()>;
using SyncPresetBuilder = std::function<ComponentPresetResult(const IdGenerator &)>;
// None when the user cancelled.
using AsyncPresetBuilder =
    std::function<QCoro::Task<std::optional<ComponentPresetResult>>(MatrixPresetDialogOpener, IdGenerator)>;

class ComponentPresetDefinition
{
public:
    QString id;
    QString label;
    QString icon; // a MaterialIcons name
    // Exactly one of the two is set.
    SyncPresetBuilder buildSync;
    AsyncPresetBuilder buildAsync;
};

// The eight presets in palette order, made anew on each call: the palette
// makes them once and keeps them.
QList<ComponentPresetDefinition> componentPresets();

} // namespace kelzo::layout
