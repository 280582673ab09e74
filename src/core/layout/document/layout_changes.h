#pragma once

// What one layout's JSON changed into another's, told as the notices an
// open document gives for it; and what an outside writer knows of its own
// write, so that the open document need not work it out again.
#include "core/common/json.h"
#include "core/layout/document/layout_change.h"

#include <QList>
#include <optional>

namespace kelzo::layout {

// The notices of going from `before` to `after` (both layouts as JSON) when
// the pages themselves (their ids, names, order and canvases) and the other
// layout-wide values stay: the components page by page, and the variables,
// commands, macros, groups, folders and metadata; one notice when only one
// page's components changed, with the rest; none when nothing but the stamp
// changed. No value when the pages or anything else changed: that is a
// replacement.
std::optional<QList<LayoutChange>> layoutChangesBetween(const Json &before, const Json &after);
// The changes of the components page by page and the change of the rest, as
// they are told: one notice when a single page's components changed.
QList<LayoutChange> layoutChangesAsTold(const LayoutChange &layoutWide, QList<LayoutChange> componentChanges);

// An outside writer's own account of its write: the stamp of the stored
// layout it was made against, and what it changed there (a replacement
// when the pages changed).
struct LayoutEditFacts
{
    qint64 baseEpochMs = 0;
    QList<LayoutChange> changes;
};

} // namespace kelzo::layout
