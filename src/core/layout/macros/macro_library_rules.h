#pragma once

// What the Macros tab shows of a layout's macros and how it copies one: the
// search over name, id and top-level step count, the card's summary line,
// the Sync macro look-up and the copy that "Duplicate" appends.
#include "core/layout/model/layout_macro.h"

#include <QList>
#include <optional>

namespace kelzo::layout {

class LayoutIds;
class LayoutModel;

// The layout metadata key that names the Sync macro.
inline constexpr const char *kSyncMacroIdKey = "syncMacroId";

// The search field's text as the filter uses it: trimmed, in lower case.
QString macroSearchQuery(const QString &text);
// `query` as made by macroSearchQuery; an empty one passes every macro.
bool macroMatchesQuery(const LayoutMacro &macro, const QString &query);
QList<LayoutMacro> filterMacros(const QList<LayoutMacro> &macros, const QString &query);
// "3 steps · timer (30s)".
QString macroSummaryLine(const LayoutMacro &macro);
// The id held under "syncMacroId", when the metadata holds a text there.
std::optional<QString> syncMacroId(const LayoutModel &layout);
// The copy with a new id and "Copy of " before the name; all else the same.
LayoutMacro duplicateOfMacro(const LayoutMacro &macro, LayoutIds &ids);

} // namespace kelzo::layout
