/*
 * Keeps layout images as files in one folder, with an index file that maps each key to a file
 * name, a fetch time and a byte size. Lookups use the index in memory and read it again when the
 * file's version has changed. Puts and removals run inside changeIndex, which locks the index
 * file, reloads it and undoes the change in memory when a step throws. A file is written before
 * the index names it and deleted after the index has dropped it, so an interruption leaves a stray
 * file at worst. Requests for the same address share one download.
 */
#include "core/layout/images/layout_image_store.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/common/json_read.h"
#include "core/common/signal_latch.h"
#include "core/layout/images/layout_image_refs.h"
#include "platform/file_replace.h"
#include "platform/kelzo_exception.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QCoro/QCoroSignal>


namespace kelzo::layout {

namespace {

const QString kImageIndexFile = QStringLiteral("index.json");

qint64 imageStoreNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A name that stays inside the folder it is joined to.
bool isBareImageFileName(const QString &name)
{
    // The backslash separates folders on Windows, and a null character would cut the name short in
    // system calls.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Turns a failed write into an exception, which is what makes changeIndex undo the change in
// memory.
void writeImageFileWhole(const QString &path, const QByteArray &bytes)
{
    const FileReplaceResult written = replaceFileWhole(path, bytes);
    if (!written)
        throw KelzoException(QStringLiteral("Could not write %1: %2").arg(path, written.reason));
}

// A file that is already gone counts as deleted; just a file that resists deletion throws.
void deleteImageFileIfPresent(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw KelzoException(QStringLiteral("Could not delete %1: %2").arg(path, file.errorString()));
}

} // namespace

// One running download, owned jointly by the coroutine that fetches and by those waiting for it.
// The result is set before the latch is released and stays empty on failure.
struct LayoutImageStore::Download {
    SignalLatch done;
    std::optional<QString> result;
};

// Touches no disk: the folder is created and the index read at the first use that needs them.
LayoutImageStore::LayoutImageStore(QString supportFolder, QObject *parent)
    : QObject(parent), m_supportFolder(std::move(supportFolder)), m_network(new QNetworkAccessManager(this))
{
}

LayoutImageStore::~LayoutImageStore()
{
    // Has to come before the aborts: an abort emits finished, which can resume a download right
    // inside this destructor, and the expired pointer is what keeps it away from the members.
    m_alive.reset();
    // Waiters resume with nothing; the replies go with the manager.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QString LayoutImageStore::folder()
{
    if (m_folder.isEmpty()) {
        const QString path = m_supportFolder + QStringLiteral("/kv2_layout_images");
        if (!QDir().mkpath(path))
            throw KelzoException(QStringLiteral("Could not create the image folder %1").arg(path));
        // Remembered only after the folder exists, so a failed creation is tried again at the next
        // call.
        m_folder = path;
    }
    return m_folder;
}

// Finds a key by linear search and gives its position, or -1. A position is good until the index
// is loaded again or an entry is erased, which is why the callers look it up anew inside
// changeIndex.
qsizetype LayoutImageStore::indexOf(const QString &key) const
{
    for (size_t i = 0; i < m_index.size(); ++i)
        if (m_index[i].first == key)
            return qsizetype(i);
    return -1;
}

void LayoutImageStore::ensureIndex()
{
    if (m_indexLoaded)
        return;
    // loadIndex joins m_folder directly, so it must be filled first. If this throws, the loaded
    // flag is still false and the next call starts over.
    folder();
    m_indexLoaded = true;
    loadIndex();
}

// A lookup that misses reads the index again when another window of this
// profile wrote it since, so that the images it added are found.
void LayoutImageStore::refreshIndexIfChanged()
{
    if (!m_indexLoaded)
        return ensureIndex();
    if (fileVersionOf(m_folder + QLatin1Char('/') + kImageIndexFile) != m_indexStamp)
        loadIndex();
}

// Runs one read, change and write of the index under its file lock and hands back what the change
// returns. The reload makes the change start from what other windows have saved; without it a save
// would wipe out their entries. The change has to call saveIndex itself.
template <typename Change>
auto LayoutImageStore::changeIndex(Change &&change) -> decltype(change())
{
    folder();
    const FileChangeLock lock(m_folder + QLatin1Char('/') + kImageIndexFile);
    if (!lock.held())
        throw KelzoException(QStringLiteral("Could not lock the image index: %1").arg(lock.reason()));
    m_indexLoaded = true;
    loadIndex();
    // Copied after the reload, so undoing goes back to the file's content and not to an older view
    // held by this window.
    const auto before = m_index;
    try {
        return change();
    } catch (...) {
        // What is kept in memory stays what the file holds: the change may
        // have written the index before a later step of it failed.
        m_index = before;
        // The file may by now be newer than the restored copy; without a stamp the next refresh of
        // an existing index reads it again.
        m_indexStamp.reset();
        throw;
    }
}

void LayoutImageStore::loadIndex()
{
    m_index.clear();
    // Taken before the content is read: if another window replaces the file in between, the stamp
    // is the older one and the next check loads again. The other order could miss that change.
    m_indexStamp = fileVersionOf(m_folder + QLatin1Char('/') + kImageIndexFile);
    QFile file(m_folder + QLatin1Char('/') + kImageIndexFile);
    // No index file is the normal state of a new folder and means an empty index, so no rebuild is
    // started.
    if (!file.exists())
        return;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw KelzoException(file.errorString());
        const Json root = parseJson(file.readAll());
        const auto entries = root.is_object() ? root.find("entries") : root.end();
        // Readable JSON of the wrong shape is treated like a damaged file.
        if (!root.is_object() || entries == root.end() || !entries->is_object()) {
            rebuildIndexFromFolder();
            return;
        }
        const qint64 loadedAt = imageStoreNowMs();
        for (const auto &[key, value] : entries->items()) {
            if (!value.is_object())
                continue;
            const auto name = value.find("fileName");
            if (name == value.end() || name->is_null())
                continue;
            const QString fileName = name->get<QString>();
            // A name that could point outside the folder is never used.
            if (fileName.isEmpty() || !isBareImageFileName(fileName))
                continue;
            IndexEntry entry{fileName, loadedAt, 0};
            // A missing or null time becomes the time of this load, and so does a floating-point
            // value that wholeNumber cannot turn into an integer.
            if (const auto at = value.find("fetchedAtMs"); at != value.end() && !at->is_null())
                entry.fetchedAtMs = at->is_number_float() ? json::wholeNumber(at->get<double>()).value_or(loadedAt)
                                                         : at->get<qint64>();
            if (const auto size = value.find("byteSize"); size != value.end() && !size->is_null())
                entry.byteSize = size->is_number_float() ? json::wholeNumber(size->get<double>()).value_or(0)
                                                        : size->get<qint64>();
            const QString k = QString::fromStdString(key);
            // Keeps one entry for a key, as indexOf would find just the first of two.
            if (const qsizetype i = indexOf(k); i >= 0)
                m_index[size_t(i)].second = entry;
            else
                m_index.emplace_back(k, entry);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "LayoutImageStore: index load failed:" << e.what();
        // Entries read before the failure are not kept: the rebuild clears the index and starts
        // from the files.
        rebuildIndexFromFolder();
    }
}

// Local images are named by the hash of their bytes, so a damaged index is
// rebuilt from the files whose bytes still hash to their names. Copies of
// online images cannot be traced back to their addresses; they are fetched
// again and overwrite their old files.
void LayoutImageStore::rebuildIndexFromFolder()
{
    m_index.clear();
    // The shape putLocalBytes gives its names: the hash in 64 lower-case hex digits, then a
    // normalised extension.
    const QRegularExpression pattern(QStringLiteral("^([0-9a-f]{64})(\\.[a-z0-9]{1,8})$"));
    const QDir dir(m_folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        const auto match = pattern.match(info.fileName());
        // The size is tested first so that an oversized file is not read into memory for hashing.
        if (!match.hasMatch() || info.size() <= 0 || info.size() > kMaxLayoutImageBytes)
            continue;
        QFile file(info.filePath());
        // Copies of online images have names of the same shape, but theirs hash the address and
        // not the bytes, so this comparison is what sorts them out.
        if (!file.open(QIODevice::ReadOnly) || sha256Hex(file.readAll()) != match.captured(1))
            continue;
        m_index.emplace_back(QLatin1String(kLocalImageRefPrefix) + match.captured(1),
                             IndexEntry{info.fileName(), info.lastModified().toMSecsSinceEpoch(), info.size()});
    }
    qWarning().noquote() << QStringLiteral("LayoutImageStore: index rebuilt from the folder (%1 local images)").arg(m_index.size());
    // An empty result is not written, so the damaged file stays until a later save replaces it.
    if (!m_index.empty())
        saveIndex();
}

void LayoutImageStore::saveIndex()
{
    Json entries = Json::object();
    for (const auto &[key, entry] : m_index)
        entries[key.toStdString()] = Json{{"fileName", entry.fileName}, {"fetchedAtMs", entry.fetchedAtMs}, {"byteSize", entry.byteSize}};
    const QString path = folder() + QLatin1Char('/') + kImageIndexFile;
    writeImageFileWhole(path, toJsonBytes(Json{{"entries", entries}}));
    // Without the new stamp this store's own write would look like a change by another window and
    // be read back.
    m_indexStamp = fileVersionOf(path);
}

// Stores the bytes under the file name and points the key at it, returning the full path. It
// throws when the lock, the image or the index cannot be had or written.
QString LayoutImageStore::writeCachedBytes(const QByteArray &bytes, const QString &fileName, const QString &key)
{
    return changeIndex([&] {
        const qsizetype i = indexOf(key);
        // The name changes when an address now answers with another type, such as ".png" before
        // and ".jpg" now. With an unchanged name the file is replaced in place and there is
        // nothing older to delete.
        const QString older = i >= 0 && m_index[size_t(i)].second.fileName != fileName ? m_index[size_t(i)].second.fileName
                                                                                      : QString();
        const QString path = m_folder + QLatin1Char('/') + fileName;
        // Noted before writing, because a file that was there already may still be named by the
        // index on disk and must survive a failed save.
        const bool existed = QFileInfo::exists(path);
        writeImageFileWhole(path, bytes);
        const IndexEntry entry{fileName, imageStoreNowMs(), bytes.size()};
        if (i >= 0)
            m_index[size_t(i)].second = entry;
        else
            m_index.emplace_back(key, entry);
        try {
            saveIndex();
        } catch (...) {
            // An image the index does not name would only take room.
            if (!existed)
                QFile::remove(path);
            throw;
        }
        // The older file goes only once the index names the new one.
        if (!older.isEmpty())
            deleteImageFileIfPresent(m_folder + QLatin1Char('/') + older);
        return path;
    });
}

// Stores the bytes under a reference made from their own hash, so the same picture put twice gives
// the same reference. Refused input returns nothing, while a failure to write throws.
std::optional<QString> LayoutImageStore::putLocalBytes(const QByteArray &bytes, const QString &extension)
{
    if (bytes.isEmpty() || bytes.size() > kMaxLayoutImageBytes) {
        qWarning().noquote() << QStringLiteral("LayoutImageStore: rejected local image (%1 bytes)").arg(bytes.size());
        return std::nullopt;
    }
    const std::optional<QString> ext = normalizedImageExtension(extension);
    if (!ext) {
        qWarning().noquote() << "LayoutImageStore: rejected local image extension" << extension.left(40);
        return std::nullopt;
    }
    if (*ext == QLatin1String(".svg"))
        return std::nullopt;
    const QString hash = sha256Hex(bytes);
    const QString reference = QLatin1String(kLocalImageRefPrefix) + hash;
    // The extension is not part of the reference, so a picture already kept under ".png" is not
    // stored again when it comes as ".jpg".
    if (getCachedFilePath(reference))
        return reference;
    writeCachedBytes(bytes, hash + *ext, reference);
    return reference;
}

std::optional<QString> LayoutImageStore::getCachedFilePath(const QString &key)
{
    if (!isLayoutImageStoreKey(key))
        return std::nullopt;
    const QString trimmed = key.trimmed();
    if (isOnlineLayoutImageUrl(trimmed) && !isCacheableOnlineLayoutImageUrl(trimmed)) {
        // Lookup doubles as clean-up: an entry still kept under an SVG address is removed along
        // with its file.
        remove(trimmed);
        return std::nullopt;
    }
    ensureIndex();
    if (indexOf(trimmed) < 0)
        refreshIndexIfChanged();
    // Used twice, first on the index in memory without a lock and then again under the lock after
    // the reload. It gives nothing for an SVG file or for one that is missing on disk.
    const auto found = [&]() -> std::optional<QString> {
        const qsizetype i = indexOf(trimmed);
        if (i < 0)
            return std::nullopt;
        const QString &fileName = m_index[size_t(i)].second.fileName;
        if (fileName.toLower().endsWith(QLatin1String(".svg")))
            return std::nullopt;
        const QString path = m_folder + QLatin1Char('/') + fileName;
        return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
    };
    // An unknown key ends here, so a plain miss does not take the lock; what goes on is an entry
    // whose file cannot be used.
    if (indexOf(trimmed) < 0)
        return std::nullopt;
    if (const std::optional<QString> path = found())
        return path;
    return changeIndex([&]() -> std::optional<QString> {
        // Another window may have stored the image again since the first look, and its entry must
        // not be dropped.
        if (const std::optional<QString> path = found())
            return path;
        const qsizetype i = indexOf(trimmed);
        if (i < 0)
            return std::nullopt;
        // A copy and not a reference, because the erase below destroys the entry it comes from.
        const QString fileName = m_index[size_t(i)].second.fileName;
        m_index.erase(m_index.begin() + i);
        saveIndex();
        // In the other case the file is already missing, so there is nothing to delete.
        if (fileName.toLower().endsWith(QLatin1String(".svg")))
            deleteImageFileIfPresent(m_folder + QLatin1Char('/') + fileName);
        return std::nullopt;
    });
}

// Reads the kept bytes for local references and online addresses alike, without starting a
// download. An unreadable, empty or oversized file gives nothing, but trouble with the index can
// still throw from the lookup.
std::optional<QByteArray> LayoutImageStore::getLocalBytes(const QString &key)
{
    const std::optional<QString> path = getCachedFilePath(key);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "LayoutImageStore: getLocalBytes failed:" << file.errorString();
        return std::nullopt;
    }
    if (file.size() < 1 || file.size() > kMaxLayoutImageBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // Tested again on what was really read, since the file can change after its size was asked.
    if (bytes.isEmpty() || bytes.size() > kMaxLayoutImageBytes)
        return std::nullopt;
    return bytes;
}

void LayoutImageStore::remove(const QString &key)
{
    if (!isLayoutImageStoreKey(key))
        return;
    // Most keys asked to go were never kept (an online image that is not
    // cached is asked at every lookup): those take no lock and no read.
    refreshIndexIfChanged();
    if (indexOf(key.trimmed()) < 0)
        return;
    changeIndex([&] {
        // Looked up again because the reload may have moved the entry, or another window may have
        // removed it.
        const qsizetype i = indexOf(key.trimmed());
        if (i < 0)
            return;
        const QString fileName = m_index[size_t(i)].second.fileName;
        m_index.erase(m_index.begin() + i);
        // The file goes once the index no longer names it.
        saveIndex();
        deleteImageFileIfPresent(m_folder + QLatin1Char('/') + fileName);
    });
}

QStringList LayoutImageStore::localFileNames(const QString &hash)
{
    const QString lower = hash.trimmed().toLower();
    if (lower.isEmpty() || !isBareImageFileName(lower))
        return {};
    // The wildcard listing is a coarse filter. The anchored pattern, with the hash escaped, then
    // asks for one dot and one to eight letters or digits, so "abc.tar.gz" is not listed for
    // "abc".
    const QRegularExpression pattern(QStringLiteral("^%1\\.[a-z0-9]{1,8}$").arg(QRegularExpression::escape(lower)));
    QStringList names;
    for (const QString &name : QDir(folder()).entryList({lower + QStringLiteral(".*")}, QDir::Files, QDir::Name))
        if (pattern.match(name).hasMatch())
            names.append(name);
    return names;
}

// Expects the list that localFileNames gave before a put, and returns the names that have appeared
// since. Their versions let removeLocalFilesMade tell later whether a file is still the same.
QList<LayoutImageFile> LayoutImageStore::localFilesMadeSince(const QString &hash, const QStringList &before)
{
    QList<LayoutImageFile> made;
    for (const QString &name : localFileNames(hash)) {
        if (before.contains(name))
            continue;
        if (const std::optional<FileVersion> version = fileVersionOf(m_folder + QLatin1Char('/') + name))
            made.append({name, *version});
    }
    return made;
}

// Undoes a put by deleting those files whose version is still the recorded one. Files changed
// since then are kept and their names returned; files already missing are in neither group.
QStringList LayoutImageStore::removeLocalFilesMade(const QString &hash, const QList<LayoutImageFile> &made)
{
    const QString lower = hash.trimmed().toLower();
    if (lower.isEmpty() || made.isEmpty())
        return {};
    const QString key = QLatin1String(kLocalImageRefPrefix) + lower;
    return changeIndex([&] {
        QStringList gone;
        QStringList left;
        for (const LayoutImageFile &file : made) {
            if (!isBareImageFileName(file.name))
                continue;
            const std::optional<FileVersion> now = fileVersionOf(m_folder + QLatin1Char('/') + file.name);
            if (!now)
                continue;
            if (*now == file.version)
                gone.append(file.name);
            else
                left.append(file.name);
        }
        const qsizetype i = indexOf(key);
        // The entry goes only if it names a file about to be deleted; one that points to a kept
        // file stays valid.
        if (i >= 0 && gone.contains(m_index[size_t(i)].second.fileName)) {
            m_index.erase(m_index.begin() + i);
            saveIndex();
        }
        for (const QString &name : std::as_const(gone))
            deleteImageFileIfPresent(m_folder + QLatin1Char('/') + name);
        return left;
    });
}

// Removes the keys one by one, skipping repeats after trimming. An exception from one removal
// leaves the keys after it untouched.
void LayoutImageStore::removeAll(const QStringList &keys)
{
    QSet<QString> seen;
    for (const QString &key : keys) {
        const QString trimmed = key.trimmed();
        if (trimmed.isEmpty() || !isLayoutImageStoreKey(trimmed) || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        remove(trimmed);
    }
}

QList<LayoutImageStoreEntry> LayoutImageStore::listEntries()
{
    refreshIndexIfChanged();
    const auto present = [this](const IndexEntry &entry) { return QFileInfo::exists(m_folder + QLatin1Char('/') + entry.fileName); };
    // The usual case needs no lock: with every file present, the list comes straight from memory.
    if (std::all_of(m_index.begin(), m_index.end(), [&](const auto &item) { return present(item.second); })) {
        QList<LayoutImageStoreEntry> result;
        for (const auto &[key, entry] : m_index)
            result.append({key, entry.fileName, entry.byteSize, entry.fetchedAtMs});
        return result;
    }
    return changeIndex([&] {
        QList<LayoutImageStoreEntry> result;
        const size_t before = m_index.size();
        // The predicate does two jobs, dropping entries without a file and collecting the others
        // for the result.
        std::erase_if(m_index, [&](const auto &item) {
            const auto &[key, entry] = item;
            if (!present(entry))
                return true;
            result.append({key, entry.fileName, entry.byteSize, entry.fetchedAtMs});
            return false;
        });
        if (m_index.size() != before)
            saveIndex();
        return result;
    });
}

// Gives the path of a cached image, downloading an online one on a miss. Local references are
// answered from the store alone. A failed download gives nothing, and callers asking for the same
// address meanwhile wait for the same result.
QCoro::Task<std::optional<QString>> LayoutImageStore::fetchAndCache(QString key)
{
    if (localLayoutImageSha256(key))
        co_return getCachedFilePath(key);
    if (!isCacheableOnlineLayoutImageUrl(key))
        co_return std::nullopt;
    const QString url = key.trimmed();
    try {
        if (const auto path = getCachedFilePath(url))
            co_return path;
    } catch (const std::exception &e) {
        qWarning().noquote() << "LayoutImageStore: fetch failed for" << url + QStringLiteral(":") << e.what();
        co_return std::nullopt;
    }
    std::shared_ptr<Download> running = m_downloads.value(url);
    if (!running) {
        running = std::make_shared<Download>();
        // Inserted before the start, because the coroutine runs at once and can finish without
        // suspending, for example on an invalid address. Inserted afterwards, a finished download
        // would stay in the map.
        m_downloads.insert(url, running);
        detach(runDownload(url, running), QStringLiteral("LayoutImageStore: downloading an image"));
    }
    // From here on the store may be destroyed during the wait, so the code below uses the shared
    // download and no member.
    if (!running->done.isReleased())
        co_await qCoro(&running->done, &SignalLatch::released);
    // A copy for each waiter: GCC 12 moves out of a member named in co_return.
    std::optional<QString> shared = running->result;
    co_return shared;
}

QCoro::Task<> LayoutImageStore::runDownload(QString url, std::shared_ptr<Download> running)
{
    // Taken before the wait, since afterwards the members may no longer exist to be asked.
    const std::weak_ptr<const bool> alive = m_alive;
    std::optional<QString> result = co_await download(url);
    if (!alive.expired()) {
        // Removed before the waiters wake, so that one asking again after a failure starts a new
        // download.
        m_downloads.remove(url);
        running->result = std::move(result);
    }
    // Done even when the store is gone, or the waiters would stay suspended.
    running->done.release();
}

// Fetches the address, checks the answer and stores it, returning the file path or nothing.
// Failures are logged and turned into an empty result, except that a vanished store or an empty
// body ends silently.
QCoro::Task<std::optional<QString>> LayoutImageStore::download(QString url)
{
    const auto failed = [&url](const QString &error) {
        qWarning().noquote() << QStringLiteral("LayoutImageStore: fetch failed for %1: %2").arg(url, error);
        return std::nullopt;
    };
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid())
        co_return failed(QStringLiteral("invalid URL"));

    QNetworkRequest request(target);
    // Follows redirects from http to https, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    struct State {
        QByteArray body;
        // Stays -1 while the size is within the limit; otherwise it holds the size that broke it,
        // for the log.
        qint64 tooLarge = -1;
        bool timedOut = false;
    };
    const auto state = std::make_shared<State>();
    QPointer<QNetworkReply> reply = m_network->get(request);
    // Stops as soon as the announced or received size passes the limit.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [state, r = reply.data()] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        // A missing length is no reason to refuse; the count of received bytes below then enforces
        // the limit.
        if (length.isValid() && length.toLongLong() > kMaxLayoutImageBytes && state->tooLarge < 0) {
            state->tooLarge = length.toLongLong();
            r->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [state, r = reply.data()] {
        if (state->tooLarge >= 0)
            return;
        state->body += r->readAll();
        // Exactly 2097152 bytes still pass; one more ends the transfer.
        if (state->body.size() > kMaxLayoutImageBytes) {
            state->tooLarge = state->body.size();
            state->body.clear();
            r->abort();
        }
    });
    // The limit covers the whole exchange, redirects included. With the reply as context, the
    // timer does nothing once the reply is deleted.
    QTimer::singleShot(m_downloadTimeout, reply, [state, r = reply.data()] {
        state->timedOut = true;
        r->abort();
    });
    const std::weak_ptr<const bool> alive = m_alive;
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    // The store is asked about first: after its destruction neither the reply nor a member may be
    // used.
    if (alive.expired() || !reply)
        co_return std::nullopt;
    reply->deleteLater();
    // Picks up bytes that the readyRead handler has not taken, and applies the same limit to them.
    if (state->tooLarge < 0 && reply->bytesAvailable() > 0) {
        state->body += reply->readAll();
        if (state->body.size() > kMaxLayoutImageBytes)
            state->tooLarge = state->body.size();
    }

    // An abort also sets an error on the reply, so the time-out is tested first and the log names
    // the real cause.
    if (state->timedOut)
        co_return failed(QStringLiteral("no complete answer within %1 ms").arg(m_downloadTimeout.count()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived, as when the host cannot be reached.
    if (!status.isValid())
        co_return failed(reply->errorString());
    if (status.toInt() != 200) {
        qWarning().noquote() << QStringLiteral("LayoutImageStore: HTTP %1 for %2").arg(status.toInt()).arg(url);
        co_return std::nullopt;
    }
    const QByteArray typeHeader = reply->rawHeader("content-type");
    const std::optional<QString> contentType =
        reply->hasRawHeader("content-type") ? std::optional<QString>(QString::fromLatin1(typeHeader)) : std::nullopt;
    if (!isRasterLayoutImageContentType(contentType)) {
        qWarning().noquote() << "LayoutImageStore: rejected SVG content for" << url;
        co_return std::nullopt;
    }
    if (state->tooLarge >= 0) {
        qWarning().noquote() << QStringLiteral("LayoutImageStore: rejected %1 bytes (> %2) for %3")
                                    .arg(state->tooLarge)
                                    .arg(kMaxLayoutImageBytes)
                                    .arg(url);
        co_return std::nullopt;
    }
    // A connection that broke after a 200 status leaves a partial body, which must not be cached
    // as a picture.
    if (reply->error() != QNetworkReply::NoError)
        co_return failed(reply->errorString());
    if (state->body.isEmpty())
        co_return std::nullopt;
    const QString extension = layoutImageExtensionFrom(contentType, url);
    if (extension == QLatin1String(".svg"))
        co_return std::nullopt;
    try {
        // The file is named by the hash of the address, while the index key is the address itself.
        co_return writeCachedBytes(state->body, layoutImageCacheKey(url) + extension, url);
    } catch (const std::exception &e) {
        // A failed write is turned into an empty result here; an exception leaving this coroutine
        // would skip the release in runDownload and strand the waiters.
        co_return failed(errorText(e));
    }
}

} // namespace kelzo::layout
