#pragma once

// The tool catalog: the fixed hot set that "tools/list" shows, the concept
// tags a tool gets from its name, and the one-line search blurb.
#include <QString>
#include <QStringList>

namespace kelzo {

bool mcpToolIsHot(const QString &name);
// A new list each call, in UTF-16 code-unit order.
QStringList mcpHotToolNamesSorted();
// Distinct tags, sorted by code units; empty for a name no rule matches.
QStringList mcpSearchTagsFor(const QString &name);
// At most 120 code units: longer texts keep 117 and get "...".
QString mcpCutBlurb(const QString &text);

} // namespace kelzo
