#pragma once

// Brings one kit into one layout in a single step: its templates become
// commands in a kit folder of the library, its slices grids of controls on a
// page. The import works on a copy of the layout and hands the copy's contents
// to the live layout only when every part succeeded.
#include "core/layout/kits/command_grid_params.h"
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/model/layout_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace kelzo::layout {

class LayoutDocument;

enum class LayoutKitImportDestination { canvasAndLibrary, canvasOnly, libraryOnly };

struct LayoutKitImportOutcome
{
    qint64 commandCount = 0;
    qint64 componentCount = 0;
    qint64 groupCount = 0;
    QString folderName;
    bool operator==(const LayoutKitImportOutcome &other) const = default;
};

struct LayoutKitPreflightOutcome
{
    LayoutKitDefinition definition;
    bool hadAutoRename = false;
};

// Template id -> id of the layout command that carries it, in insertion order.
using LayoutKitRenames = QList<std::pair<QString, QString>>;

// What an import prepared: the working copy with the kit in it, and the outcome.
struct LayoutKitPreparedImport
{
    std::unique_ptr<LayoutModel> copy;
    LayoutKitImportOutcome outcome;
    // A canvas-only import leaves the live library exactly as it is.
    bool libraryChanged = true;
};

class LayoutKitImporter
{
public:
    static constexpr double kAutoStartY = 12;

    // Renames repeated template ids, then checks the kit; throws
    // LayoutKitValidationException when it fails.
    static LayoutKitPreflightOutcome preflight(const LayoutKitDefinition &definition);

    // Throws LayoutKitValidationException (and the inserter's and the
    // expansion's errors) before anything of the live layout changes.
    static LayoutKitImportOutcome importAtomically(const std::optional<QStringList> &selectedSliceIds,
                                                   LayoutKitImportDestination destination,
                                                   const QString &deviceAddress, const LayoutKitDefinition &definition,
                                                   LayoutModel &model, LayoutKitImportMode mode, const QString &pageId,
                                                   const std::optional<LayoutKitRenames> &existingRenames);
    // The same into an open layout: its listeners hear one replacement.
    static LayoutKitImportOutcome importIntoDocument(const std::optional<QStringList> &selectedSliceIds,
                                                     LayoutKitImportDestination destination,
                                                     const QString &deviceAddress,
                                                     const LayoutKitDefinition &definition, LayoutDocument &document,
                                                     LayoutKitImportMode mode, const QString &pageId,
                                                     const std::optional<LayoutKitRenames> &existingRenames);

    // The import on a copy of the layout, which stays as it is.
    static LayoutKitPreparedImport prepare(const std::optional<QStringList> &selectedSliceIds,
                                           LayoutKitImportDestination destination, const QString &deviceAddress,
                                           const LayoutKitDefinition &definition, const LayoutModel &model,
                                           LayoutKitImportMode mode, const QString &pageId,
                                           const std::optional<LayoutKitRenames> &existingRenames);
    // Hands the copy's contents to the live layout; its stamp moves on.
    static void commit(LayoutModel &live, LayoutKitPreparedImport &&prepared);

    static LayoutKitOrigin _autoPlaceOrigin(qint64 cellCount, const QList<LayoutKitBounds> &placedRects,
                                            const LayoutKitGridSpec &grid, const OperationPage &page);
    static QString _suggestDuplicateFolderName(const LayoutCommandLibrary &model, const QString &name);
    // Drawn from the layout's id source.
    static QString _nextId(LayoutModel &model);
};

} // namespace kelzo::layout
