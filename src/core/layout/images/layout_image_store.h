#pragma once

// The images that layouts show, kept on disk under one index: local images by
// the SHA-256 of their bytes, and copies of online images, each address
// downloaded once. One per application context, in the folder
// "kv2_layout_images" of its support folder. Index reads and changes run to
// their end without waiting, so they never interleave; only downloads wait.
// Each change reads the index file again under a lock, so that two windows
// on one profile keep what the other added.
#include "platform/file_replace.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace kelzo::layout {

struct LayoutImageStoreEntry {
    QString key;
    QString fileName;
    qint64 byteSize = 0;
    qint64 fetchedAtMs = 0;
};

// A file of the image folder as one write left it: a later write of that
// name replaces it with a file of another version.
struct LayoutImageFile {
    QString name;
    FileVersion version;
};

class LayoutImageStore : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDownloadTimeout{30000};
    static constexpr int kMaxRedirects = 3;

    explicit LayoutImageStore(QString supportFolder, QObject *parent = nullptr);
    ~LayoutImageStore() override;

    // The limit on a whole download, body included.
    void setDownloadTimeout(std::chrono::milliseconds timeout) { m_downloadTimeout = timeout; }

    // The local image reference of the bytes, or none when refused (empty,
    // over the size limit, SVG, or an extension that is not a short run of
    // letters and digits). Throws when the file or the index cannot be written.
    std::optional<QString> putLocalBytes(const QByteArray &bytes, const QString &extension);
    std::optional<QString> getCachedFilePath(const QString &key);
    std::optional<QByteArray> getLocalBytes(const QString &key);
    // The stored file of a local reference, or of an online address after
    // downloading it once; callers asking for an address being downloaded
    // share that download. Never throws: a failed download gives none.
    QCoro::Task<std::optional<QString>> fetchAndCache(QString key);
    void remove(const QString &key);
    void removeAll(const QStringList &keys);
    // The files in the folder named by this hash, whatever the index says.
    QStringList localFileNames(const QString &hash);
    // Those of them not in `before`, each as it stands now.
    QList<LayoutImageFile> localFilesMadeSince(const QString &hash, const QStringList &before);
    // Takes out the files of a hash that one operation made, each only while
    // it still stands as that operation wrote it, and the index entry when it
    // names one that went. Answers the names left because another writer
    // wrote them again since.
    QStringList removeLocalFilesMade(const QString &hash, const QList<LayoutImageFile> &made);
    // Entries whose files exist; the others leave the index.
    QList<LayoutImageStoreEntry> listEntries();

    QString folder();

private:
    struct IndexEntry {
        QString fileName;
        qint64 fetchedAtMs = 0;
        qint64 byteSize = 0;
    };
    struct Download;

    void ensureIndex();
    void refreshIndexIfChanged();
    // Runs a change of the index under the lock that other windows on this
    // profile take too, on the index as its file holds it now.
    template <typename Change>
    auto changeIndex(Change &&change) -> decltype(change());
    void loadIndex();
    void rebuildIndexFromFolder();
    void saveIndex();
    qsizetype indexOf(const QString &key) const;
    QString writeCachedBytes(const QByteArray &bytes, const QString &fileName, const QString &key);
    QCoro::Task<> runDownload(QString url, std::shared_ptr<Download> download);
    QCoro::Task<std::optional<QString>> download(QString url);

    QString m_supportFolder;
    QString m_folder;
    bool m_indexLoaded = false;
    std::optional<FileVersion> m_indexStamp; // of the file last read or written
    std::vector<std::pair<QString, IndexEntry>> m_index; // insertion order
    QHash<QString, std::shared_ptr<Download>> m_downloads;
    QNetworkAccessManager *m_network;
    std::chrono::milliseconds m_downloadTimeout = kDownloadTimeout;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace kelzo::layout
