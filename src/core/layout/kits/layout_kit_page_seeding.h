#pragma once

// Places a kit's controls on one page of the live layout: reuses the kit's
// commands that the layout holds unchanged, asks what to do when the page
// already shows controls of the kit, imports atomically and records the kit's
// membership, all in one change of the layout.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_importer.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/model/layout_model.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::layout {

class LayoutDocument;

enum class KitPlaceDecision { add, replace, cancel };

// The optional inputs of a seeding.
struct LayoutKitSeedOptions
{
    std::optional<QStringList> customSliceIds;
    std::function<void()> onWillMutate;
    // Given the number of the kit's controls on the page.
    std::function<QCoro::Task<KitPlaceDecision>(qint64)> resolveExistingKitControls;
    std::optional<QStringList> selectedPackIds;
    std::optional<QStringList> selectedTemplateIds;
};

struct LayoutKitSeedRequest
{
    QString asset;
    QString deviceAddress;
    LayoutKitDefinition definition;
    std::optional<qint64> kitVersion;
    LayoutKitImportMode mode = LayoutKitImportMode::minimal;
    QString pageId;
    LayoutKitSeedOptions options;
};

// None when the caller chose cancel. A "replace" removal, the import and the
// membership are one change: when the import fails the page stays as it was.
// The layout must outlive the task.
QCoro::Task<std::optional<LayoutKitImportOutcome>> seedKitOntoPage(LayoutKitSeedRequest request, LayoutModel &model);
// The same into an open layout, heard as one change.
QCoro::Task<std::optional<LayoutKitImportOutcome>> seedKitOntoDocument(LayoutKitSeedRequest request,
                                                                       std::shared_ptr<LayoutDocument> document);

void removeKitComponentsFromPage(LayoutModel &model, const QString &pageId, const QSet<QString> &commandIds);
qint64 countKitBoundComponentsOnPage(const LayoutModel &model, const QString &pageId, const QSet<QString> &commandIds);
QStringList resolveCustomSliceIds(const LayoutKitDefinition &definition, const QStringList &selectedPackIds,
                                  const QStringList &selectedTemplateIds);
LayoutKitSelectionSyncResult syncResultFromPageSeed(const LayoutKitImportOutcome &outcome);
QSet<QString> _kitBoundComponentIds(const LayoutModel &model, const QList<ComponentPtr> &controls,
                                    const QSet<QString> &commandIds);
bool _componentUsesKitCommand(const Json &json, const QSet<QString> &commandIds);

} // namespace kelzo::layout
