#pragma once

// The kits the user pasted: one file per kit, named by its id, in the folder
// "layout_kits/local" of the documents folder. A file that does not read as a
// valid kit of its name is moved aside to its ".bad" name, never deleted.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_index_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace kelzo {
class AppPaths;
}

namespace kelzo::layout {

// A local kit left out of the catalog; "*" stands for the whole folder.
struct LocalKitDrop
{
    QString kitId;
    bool operator==(const LocalKitDrop &other) const = default;
};

struct LayoutKitLocalListResult
{
    QList<LayoutKitIndexEntry> entries;
    QList<LocalKitDrop> dropped;
};

class LayoutKitLocalStore
{
public:
    explicit LayoutKitLocalStore(const AppPaths &paths);

    // Every entry tests the id first: a refused id touches no file.
    QCoro::Task<LayoutKitLocalListResult> listEntries();
    // Throws LayoutKitValidationException for any failure.
    QCoro::Task<LayoutKitDefinition> loadKit(QString id);
    QCoro::Task<QString> loadRaw(QString id);
    // Writes the text unchanged, replacing the kit in one rename; a failure
    // leaves the previous kit in place and no temporary file.
    QCoro::Task<> save(QString id, QString text);
    QCoro::Task<> remove(QString id);
    // Keeps the ".bad" files. Tries every file, then throws when a kit file
    // could not be deleted.
    QCoro::Task<> removeAll();
    QCoro::Task<bool> exists(QString id);

    // Moves the kit file of the id aside to its ".bad" name; false when it
    // could not be moved.
    bool quarantine(const QString &id);
    // The folder, created when missing.
    QString root();
    QString kitFilePath(const QString &id);

private:
    bool quarantineFile(const QString &path);
    void putBackLeftOverBackups();
    LayoutKitDefinition readKitFile(const QString &path, const QString &expectedId, const QString &fileName);

    const AppPaths &m_paths;
    QString m_root;
};

} // namespace kelzo::layout
