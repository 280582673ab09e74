#pragma once

// The small dialogs of the Dante page around route sheets and presets: the
// diff viewer, the paste box, the export format chooser, the preset chooser
// and the preset name prompt. Each shows one modal dialog over the context's
// window and completes with the user's answer; none touches the session
// store or the network. Any close other than by a button answers nothing.
#include "core/dante/dante_route_diff.h"
#include "core/dante/dante_route_preset.h"
#include "core/dante/dante_route_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace kelzo::dante {

// The preset chooser's answer: apply the preset, or delete it.
struct DantePresetChoice
{
    enum class Action { apply, remove };
    Action action = Action::apply;
    DanteRoutePreset preset;
};

// One diff row as shown: its sign, the route's label and, for a change, both labels.
QString danteDiffRowText(const DanteRouteDiffRow &row);
// "3 routes · 2025-01-31T09:15:02Z"; the save time only when the preset has one.
QString dantePresetSubtitle(const DanteRoutePreset &preset);

QCoro::Task<> showDanteRouteDiffDialog(QWidget *context, DanteRouteDiff diff);
QCoro::Task<std::optional<QString>> promptPasteRouteSheet(QWidget *context);
QCoro::Task<std::optional<DanteRouteSheetFormat>> pickExportFormat(QWidget *context);
QCoro::Task<std::optional<DantePresetChoice>> pickDantePreset(QWidget *context, QList<DanteRoutePreset> presets);
QCoro::Task<std::optional<QString>> promptDantePresetName(QWidget *context);

} // namespace kelzo::dante
