#pragma once

// How the presets are described to agents: size, footprint and what each
// one needs before it does anything.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

class ComponentPresetCatalogEntry
{
public:
    QString id;
    QString label;
    QString kind;
    qint64 componentCount = 0;
    double footprintWidth = 0;
    double footprintHeight = 0;
    bool requiresCommandBind = false;
    bool needsMatrixArgs = false;

    // "needsMatrixArgs" only when it is true.
    Json toJson() const;
};

// The eight entries in palette order; the matrix row describes its default 2 × 2.
QList<ComponentPresetCatalogEntry> componentPresetCatalog();
std::optional<ComponentPresetCatalogEntry> componentPresetCatalogEntry(const QString &id);

} // namespace kelzo::layout
