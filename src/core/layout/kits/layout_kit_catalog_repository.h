#pragma once

// The kit catalog: the built-in kits followed by the user's local kits, and
// the local kit operations of the catalog page and the agent's kit tools.
#include "core/layout/kits/layout_kit_asset_repository.h"
#include "core/layout/kits/layout_kit_local_store.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <optional>

namespace kelzo::layout {

struct LayoutKitCatalogIndexResult
{
    QList<LayoutKitIndexEntry> entries;
    QList<LocalKitDrop> dropped;
};

class LayoutKitCatalogRepository
{
public:
    explicit LayoutKitCatalogRepository(const AppPaths &paths);

    // A local kit whose id a built-in kit has taken is moved aside under its
    // ".bad" name and reported in dropped; it is not deleted.
    QCoro::Task<LayoutKitCatalogIndexResult> loadIndex();
    // "local://" URIs from the local store, anything else as a built-in path.
    QCoro::Task<LayoutKitDefinition> loadKit(QString asset);
    QCoro::Task<> saveLocalKit(QString id, QString text);
    QCoro::Task<> deleteLocalKit(QString id);
    QCoro::Task<> deleteAllLocalKits();
    QCoro::Task<bool> localKitExists(QString id);
    QCoro::Task<bool> isBundledKitId(QString id);
    // Throws LayoutFormatError when the base is refused or no id is free.
    QCoro::Task<QString> allocateUniqueLocalId(QString base);

    LayoutKitAssetRepository &assets() { return m_assets; }
    LayoutKitLocalStore &localStore() { return m_local; }

private:
    QCoro::Task<QSet<QString>> builtInIds();

    LayoutKitAssetRepository m_assets;
    LayoutKitLocalStore m_local;
    std::optional<QSet<QString>> m_builtInIds;
};

} // namespace kelzo::layout
