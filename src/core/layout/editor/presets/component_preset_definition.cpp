/*
 * Builds the palette's list of presets and ties each one to its builder. The sync entries look
 * their id up in buildComponentPresetSync when they are invoked; the matrix entry first awaits a
 * dialog for its settings and yields nothing when the dialog does.
 */
#include "core/layout/editor/presets/component_preset_definition.h"

#include "core/layout/editor/presets/component_presets.h"

namespace kelzo::layout {

namespace {

// Both parameters are taken by value so that the coroutine frame owns them across the co_await;
// references could dangle by the time the dialog closes.
QCoro::Task<std::optional<ComponentPresetResult>> buildMatrixAfterDialog(MatrixPresetDialogOpener open,
                                                                           IdGenerator ids)
{
    const std::optional<MatrixPresetDialogResult> settings = co_await open();
    if (!settings)
        co_return std::nullopt;
    co_return buildMatrixDropdownGridPreset(*settings, ids);
}

SyncPresetBuilder builderOf(const QString &presetId)
{
    return [presetId](const IdGenerator &ids) { return buildComponentPresetSync(presetId, ids); };
}

} // namespace

QList<ComponentPresetDefinition> componentPresets()
{
    // The trailing {} leaves buildAsync empty, which keeps one builder set per entry.
    const auto sync = [](const char *id, const char *label, const char *icon) {
        return ComponentPresetDefinition{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(icon),
                                         builderOf(QString::fromUtf8(id)), {}};
    };
    return {
        sync("dpad5", "D-Pad (5)", "gamepad"),
        sync("dpad4", "D-Pad (4)", "gamepad"),
        sync("numpad12", "Number Pad (12)", "dialpad"),
        sync("numpad10", "Number Pad (0-9)", "dialpad"),
        sync("transport", "Transport", "play_circle"),
        sync("volume", "Volume", "volume_up"),
        ComponentPresetDefinition{QStringLiteral("matrix"), QStringLiteral("Matrix (dropdowns)"),
                                  QStringLiteral("grid_on"), {}, &buildMatrixAfterDialog},
        sync("tv_mosaic_1plus3", "TV Mosaic (1+3)", "view_quilt"),
    };
}

} // namespace kelzo::layout
