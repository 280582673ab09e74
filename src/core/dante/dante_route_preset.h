#pragma once

// A named set of routes kept in a controller entry's session document.
#include "core/common/json.h"
#include "core/dante/dante_route_entry.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::dante {

struct DanteRoutePreset
{
    QString name; // presets are matched by exact name
    QList<DanteRouteEntry> routes;
    std::optional<QString> savedAt;
    std::optional<QString> notes;

    Json toJson() const;
    // Keeps the valid routes only.
    static DanteRoutePreset fromJson(const Json &object);
};

} // namespace kelzo::dante
