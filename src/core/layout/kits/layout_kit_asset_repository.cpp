/*
 * Loads layout kit files as text, keeps the texts in memory and parses the index and kits from
 * them. loadIndex() and loadKit() both go through loadRawAsset(), which looks in m_texts, then
 * reads the file, then tries a subfolder for certain names. Only raw text is kept, so the JSON is
 * parsed anew on each call.
 */
#include "core/layout/kits/layout_kit_asset_repository.h"

#include "core/data/asset_files.h"
#include "core/common/json.h"
#include "core/layout/model/layout_errors.h"
#include "platform/app_paths.h"

#include <QDir>

namespace kelzo::layout {

namespace {

const QString kitFolder = QStringLiteral("source/json/-2_layout_kits/");

QStringList fallbacksFor(const QString &path)
{
    QStringList paths;
    if (!path.contains(QLatin1String("/-2_layout_kits/")))
        return paths;
    const QString base = path.section(u'/', -1);
    // Only the file name carries over, so "source/json/-2_layout_kits/demo_a.json" leads to
    // "source/json/-2_layout_kits/demos/demo_a.json".
    if (base == u"kv627.json" || (base.startsWith(QLatin1String("kv627_")) && base.endsWith(QLatin1String(".json"))))
        paths.append(kitFolder + QStringLiteral("kelzo/") + base);
    if (base.startsWith(QLatin1String("demo_")) && base.endsWith(QLatin1String(".json")))
        paths.append(kitFolder + QStringLiteral("demos/") + base);
    // Drops the path that has just failed, so it is not read a second time.
    paths.removeAll(path);
    return paths;
}

} // namespace

LayoutKitAssetRepository::LayoutKitAssetRepository(const AppPaths &paths) : m_paths(paths) {}

QString LayoutKitAssetRepository::readCached(const QString &path)
{
    // An asset can come from a stored membership or an agent's request: it
    // names a file among the data files, never one beside them.
    const QString clean = QDir::cleanPath(path);
    // Tested on the cleaned form, where "a/../../b" has become "../b" and is refused, while
    // "a/../b" is just "b" and passes.
    if (QDir::isAbsolutePath(clean) || clean == u".." || clean.startsWith(QLatin1String("../")))
        throw KelzoException(QStringLiteral("Cannot read data file %1: outside the data files").arg(path));
    const QString text = readTextAsset(m_paths, path);
    m_texts.insert(path, text);
    return text;
}

// The path is taken by value so that the coroutine's frame owns it.
QCoro::Task<QString> LayoutKitAssetRepository::loadRawAsset(QString path)
{
    if (const auto it = m_texts.constFind(path); it != m_texts.constEnd())
        co_return *it;
    try {
        co_return readCached(path);
    } catch (const KelzoException &first) {
        for (const QString &fallback : fallbacksFor(path)) {
            QString text;
            if (const auto it = m_texts.constFind(fallback); it != m_texts.constEnd()) {
                text = *it;
            } else {
                try {
                    text = readCached(fallback);
                } catch (const KelzoException &) {
                    continue;
                }
            }
            // Stored under the requested path too, so the next request for it is a direct hit.
            m_texts.insert(path, text);
            co_return text;
        }
        // Rethrows the first failure, so the error concerns the requested path and not a fallback.
        throw;
    }
}

QCoro::Task<QList<LayoutKitIndexEntry>> LayoutKitAssetRepository::loadIndex()
{
    const QString text = co_await loadRawAsset(QString::fromLatin1(indexPath));
    const Json json = parseJson(text.toUtf8());
    // Points into json, which must therefore outlive the loop below.
    const Json *rows = nullptr;
    if (json.is_array()) {
        rows = &json;
    } else if (json.is_object()) {
        const auto it = json.find("kits");
        if (it == json.end() || !it->is_array())
            throw LayoutFormatError(QStringLiteral("Kit index object must contain a \"kits\" array."));
        rows = &*it;
    } else {
        throw LayoutFormatError(QStringLiteral("Kit index must be a JSON array or an object with \"kits\"."));
    }
    QList<LayoutKitIndexEntry> entries;
    for (const Json &row : *rows) {
        // A wrong top level throws, but a single bad row, or one without id or asset, is only
        // skipped.
        if (!row.is_object())
            continue;
        LayoutKitIndexEntry entry = LayoutKitIndexEntry::fromJson(row);
        if (!entry.id.isEmpty() && !entry.asset.isEmpty())
            entries.append(std::move(entry));
    }
    co_return entries;
}

QCoro::Task<LayoutKitDefinition> LayoutKitAssetRepository::loadKit(QString path)
{
    const QString text = co_await loadRawAsset(path);
    const Json json = parseJson(text.toUtf8());
    if (!json.is_object())
        throw LayoutFormatError(QStringLiteral("Kit file must be a JSON object."));
    co_return LayoutKitDefinition::fromJson(json);
}

} // namespace kelzo::layout
