#pragma once

// Brings a layout's command library in line with a selection of kit
// templates without touching any page: adds what is selected and missing,
// removes managed commands no longer selected unless the layout still uses
// them, keeps forks and hand-rolled commands, drops empty kit folders and
// records the membership.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/model/layout_model.h"

#include <QSet>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutKitSelectionSync
{
public:
    // Works on a copy of the library and the metadata and takes it over only
    // when every step succeeded: a failing expansion leaves the layout as it
    // was. Does not bump the epoch; the caller marks the layout changed.
    static LayoutKitSelectionSyncResult apply(const QString &asset, const QString &deviceAddress,
                                              const LayoutKitDefinition &definition, std::optional<qint64> kitVersion,
                                              LayoutModel &model, const QStringList &selectedPackIds,
                                              const QStringList &selectedTemplateIds);

    static void _pruneEmptyKitFolders(LayoutCommandLibrary &library, const LayoutKitDefinition &definition);
    // "kit_", microseconds, "_" and the next number of the layout's id source.
    static QString _nextId(LayoutModel &model);
};

} // namespace kelzo::layout
