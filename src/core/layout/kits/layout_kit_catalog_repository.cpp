/*
 * Joins the built-in kits and the local store into one catalog in which each built-in id belongs
 * to the built-in kit. Loading lists the built-in rows first and adds the local rows whose ids
 * don't clash; the other operations go to one of the two sources. The set of built-in ids is kept
 * in m_builtInIds, filled by loadIndex() or on first need, and serves the id checks and the search
 * for a free id.
 */
#include "core/layout/kits/layout_kit_catalog_repository.h"

#include "core/layout/kits/layout_kit_local_paths.h"
#include "core/layout/model/layout_errors.h"

namespace kelzo::layout {

namespace {

// The index-th candidate of a free local id, or none when it may not be used.
std::optional<QString> localIdCandidate(const QString &base, int index, const QSet<QString> &builtIn)
{
    // Index 0 tries the base itself, later ones add a suffix: "abc", "abc_1", "abc_2".
    const QString candidate = index == 0 ? base : base + u'_' + QString::number(index);
    if (builtIn.contains(candidate))
        return std::nullopt;
    try {
        LayoutKitLocalPaths::validateKitId(candidate);
    } catch (const LayoutFormatError &) {
        // A suffix can turn an accepted base into a refused id, so each candidate is checked by
        // itself.
        return std::nullopt;
    }
    return candidate;
}

} // namespace

LayoutKitCatalogRepository::LayoutKitCatalogRepository(const AppPaths &paths) : m_assets(paths), m_local(paths) {}

QCoro::Task<LayoutKitCatalogIndexResult> LayoutKitCatalogRepository::loadIndex()
{
    LayoutKitCatalogIndexResult result;
    // An error here goes to the caller, unlike one from the local store below: without the
    // built-in index there is no catalog.
    result.entries = co_await m_assets.loadIndex();
    QSet<QString> ids;
    for (const LayoutKitIndexEntry &entry : std::as_const(result.entries))
        ids.insert(entry.id);
    m_builtInIds = ids;

    LayoutKitLocalListResult local;
    bool listed = true;
    try {
        local = co_await m_local.listEntries();
    } catch (const std::exception &) {
        listed = false;
    }
    if (!listed) {
        // When the local store can't be listed, the built-in rows are still returned, and a single
        // drop with the id "*" stands for the whole store.
        result.dropped.append({QStringLiteral("*")});
        co_return result;
    }
    result.dropped = local.dropped;
    for (const LayoutKitIndexEntry &entry : std::as_const(local.entries)) {
        if (!ids.contains(entry.id)) {
            result.entries.append(entry);
            continue;
        }
        // The clash is reported and the row left out even if moving the kit aside fails, so one
        // stubborn file does not stop the load.
        result.dropped.append({entry.id});
        try {
            m_local.quarantine(entry.id);
        } catch (const std::exception &) {
        }
    }
    co_return result;
}

QCoro::Task<LayoutKitDefinition> LayoutKitCatalogRepository::loadKit(QString asset)
{
    // Only an asset that yields a local kit id goes to the local store.
    if (const std::optional<QString> id = LayoutKitLocalPaths::kitIdFromAsset(asset))
        co_return co_await m_local.loadKit(*id);
    co_return co_await m_assets.loadKit(asset);
}

QCoro::Task<> LayoutKitCatalogRepository::saveLocalKit(QString id, QString text)
{
    co_await m_local.save(id, text);
}

QCoro::Task<> LayoutKitCatalogRepository::deleteLocalKit(QString id)
{
    co_await m_local.remove(id);
}

QCoro::Task<> LayoutKitCatalogRepository::deleteAllLocalKits()
{
    co_await m_local.removeAll();
}

QCoro::Task<bool> LayoutKitCatalogRepository::localKitExists(QString id)
{
    co_return co_await m_local.exists(id);
}

// Reads the index only if no earlier call has filled the set.
QCoro::Task<QSet<QString>> LayoutKitCatalogRepository::builtInIds()
{
    if (!m_builtInIds) {
        const QList<LayoutKitIndexEntry> entries = co_await m_assets.loadIndex();
        QSet<QString> ids;
        for (const LayoutKitIndexEntry &entry : entries)
            ids.insert(entry.id);
        m_builtInIds = ids;
    }
    // A copy: GCC 12 moves out of a member named in co_return.
    const QSet<QString> ids = *m_builtInIds;
    co_return ids;
}

QCoro::Task<bool> LayoutKitCatalogRepository::isBundledKitId(QString id)
{
    const QSet<QString> ids = co_await builtInIds();
    co_return ids.contains(id);
}

QCoro::Task<QString> LayoutKitCatalogRepository::allocateUniqueLocalId(QString base)
{
    // Checked up front, so that a refused base fails at once with its own error instead of after
    // every candidate has been tried.
    LayoutKitLocalPaths::validateKitId(base);
    const QSet<QString> ids = co_await builtInIds();
    // Tries up to 10000 candidates in order and returns the lowest free one. The id is not
    // reserved: it stays free until a kit is saved under it.
    for (int index = 0; index <= 9999; ++index) {
        const std::optional<QString> candidate = localIdCandidate(base, index, ids);
        if (!candidate)
            continue;
        const bool taken = co_await m_local.exists(*candidate);
        if (!taken)
            co_return *candidate;
    }
    throw LayoutFormatError(QStringLiteral("Could not allocate a unique local kit id from \"%1\".").arg(base));
}

} // namespace kelzo::layout
