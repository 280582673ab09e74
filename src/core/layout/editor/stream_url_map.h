#pragma once

// The text form of a stream preview's value → URL map as the editor shows
// it: one "key|url" line per entry (a bare URL for the empty key), and the
// reading of such text back into the ordered map. Pure.
#include "core/layout/model/layout_action_item.h"
#include "core/layout/model/rtsp_component.h"

#include <QString>
#include <QStringList>

namespace kelzo::layout {

// Lines may use "|" or a tab between key and URL; a line made only of
// stream URLs joined by "|" counts as that many unkeyed URLs. Unkeyed URLs
// take the empty key when they are the only entry, else the lowest free
// decimal keys after the keyed ones. A repeated key keeps its first place.
StreamUrlMap parseStreamUrlLines(const QString &text);

QString formatStreamUrlMap(const StreamUrlMap &map);

// Same entries by content, whatever their order.
bool streamUrlMapsEqual(const StreamUrlMap &a, const StreamUrlMap &b);

// The URLs of `map` that are no network stream address (a local path, a
// "file://" address), redacted for display, in map order.
QStringList nonStreamUrls(const StreamUrlMap &map);

// The keys a source menu can switch to: the non-empty ones, in map order.
QStringList streamSourceKeys(const StreamUrlMap &map);

// `items` followed by one "switch to this source" item per keyed entry that
// no item setting `variableId` to that key already covers; unchanged without
// a variable id.
QList<LayoutActionItem> withStreamSourceItems(const QList<LayoutActionItem> &items, const StreamUrlMap &map,
                                              const QString &variableId);

} // namespace kelzo::layout
