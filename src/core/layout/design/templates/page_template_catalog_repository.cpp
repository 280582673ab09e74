/*
 * Loads the template index and single templates through an injected reader, and falls back to the
 * built-in pages when files are absent or unusable. Both loads share one State, which caches their
 * results; a template load goes through the index first to find its asset path.
 */
#include "core/layout/design/templates/page_template_catalog_repository.h"

#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/model/layout_errors.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QHash>

namespace kelzo::layout {

// Held by shared pointer and passed by value into the coroutines, so a suspended load keeps it
// alive even if the repository is destroyed.
struct PageTemplateCatalogRepository::State
{
    ShippedFileReader reader;
    QString indexPath;
    // Unset until the first load finishes.
    std::optional<QList<PageTemplateIndexEntry>> index;
    QHash<QString, std::shared_ptr<const PageTemplateDefinition>> templates;
};

namespace {

// Folds a missing file, invalid JSON and a non-object root into one empty result.
std::optional<Json> readJsonObject(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    try {
        Json parsed = parseJson(*text);
        if (parsed.is_object())
            return parsed;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

QCoro::Task<QList<PageTemplateIndexEntry>> loadIndexOf(std::shared_ptr<PageTemplateCatalogRepository::State> state)
{
    // A copy: co_return of the cached list itself would move it out of the cache.
    if (state->index)
        co_return QList<PageTemplateIndexEntry>(*state->index);
    const std::optional<QByteArray> text = co_await state->reader(state->indexPath);
    QList<PageTemplateIndexEntry> entries;
    try {
        const std::optional<Json> index = readJsonObject(text);
        if (index && index->contains("templates") && index->at("templates").is_array())
            for (const Json &entry : index->at("templates"))
                if (entry.is_object())
                    entries << PageTemplateIndexEntry::fromJson(entry);
    } catch (const std::exception &) {
        // One entry that throws discards the whole list, while entries that are not objects are
        // merely skipped.
        entries.clear();
    }
    if (entries.isEmpty())
        entries = builtinPageTemplateIndex();
    // The fallback is cached too, so a failed read is not retried by this repository.
    state->index = entries;
    co_return entries;
}

QCoro::Task<std::shared_ptr<const PageTemplateDefinition>>
loadTemplateOf(std::shared_ptr<PageTemplateCatalogRepository::State> state, QString id)
{
    // An unknown key yields a null pointer, which counts as not cached.
    if (const auto cached = state->templates.value(id))
        co_return cached;
    const QList<PageTemplateIndexEntry> index = co_await loadIndexOf(state);
    std::optional<QString> asset;
    for (const PageTemplateIndexEntry &entry : index) {
        if (entry.id == id) {
            asset = entry.asset;
            break;
        }
    }
    // The path comes from the index file, so it is checked before it reaches the reader.
    if (asset && !asset->isEmpty() && isPageTemplateAssetPath(*asset)) {
        const std::optional<Json> file = readJsonObject(co_await state->reader(*asset));
        if (file) {
            try {
                auto definition = std::make_shared<const PageTemplateDefinition>(
                    PageTemplateDefinition::fromAssetJson(*file));
                state->templates.insert(id, definition);
                co_return definition;
            } catch (const std::exception &) {
                // A broken file gives way to the built-in template.
            }
        }
    }
    // The loop variable is a non-const reference so that the match can be moved out of the
    // temporary list.
    for (PageTemplateDefinition &builtin : buildBuiltinPageTemplates()) {
        if (builtin.id() == id) {
            auto definition = std::make_shared<const PageTemplateDefinition>(std::move(builtin));
            state->templates.insert(id, definition);
            co_return definition;
        }
    }
    throw LayoutArgumentError(QStringLiteral("Unknown page template \"%1\"").arg(id));
}

} // namespace

namespace {

QCoro::Task<std::optional<QByteArray>> readShippedFile(QString dataRoot, QString path)
{
    // Returns control to the event loop before the blocking read; without a running loop the read
    // never starts.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QFile file(QDir(dataRoot).filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

} // namespace

ShippedFileReader shippedFileReader(const QString &dataRoot)
{
    // Copies of both strings go into the coroutine, so it does not depend on the lambda's
    // lifetime.
    return [dataRoot](QString path) { return readShippedFile(dataRoot, std::move(path)); };
}

bool isPageTemplateAssetPath(const QString &path)
{
    const QString folder = pageTemplateDataFolder() + QLatin1Char('/');
    if (!path.startsWith(folder) || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\')))
        return false;
    // Rejects "..", doubled slashes and a trailing slash, for example
    // "source/json/-2_page_templates/../a.json", which passes the prefix test.
    for (const QString &segment : path.split(QLatin1Char('/')))
        if (segment == QLatin1String("..") || segment.isEmpty())
            return false;
    return true;
}

PageTemplateCatalogRepository::PageTemplateCatalogRepository(ShippedFileReader reader, QString indexPath)
    : m_state(std::make_shared<State>())
{
    m_state->reader = std::move(reader);
    m_state->indexPath = std::move(indexPath);
}

QCoro::Task<QList<PageTemplateIndexEntry>> PageTemplateCatalogRepository::loadIndex()
{
    return loadIndexOf(m_state);
}

QCoro::Task<std::shared_ptr<const PageTemplateDefinition>> PageTemplateCatalogRepository::loadTemplate(QString id)
{
    return loadTemplateOf(m_state, std::move(id));
}

} // namespace kelzo::layout
