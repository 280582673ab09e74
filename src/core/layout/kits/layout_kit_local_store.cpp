#include "core/layout/kits/layout_kit_local_store.h"

#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_local_paths.h"
#include "core/layout/model/layout_errors.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>

namespace kelzo::layout {

namespace {

QString microsecondStamp()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return QString::number(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

QString readFileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutKitFileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

bool removeIfExists(const QString &path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

LayoutKitLocalStore::LayoutKitLocalStore(const AppPaths &paths) : m_paths(paths) {}

QString LayoutKitLocalStore::root()
{
    if (m_root.isEmpty()) {
        m_root = m_paths.documents() + QStringLiteral("/layout_kits/local");
        QDir().mkpath(m_root);
    }
    return m_root;
}

QString LayoutKitLocalStore::kitFilePath(const QString &id)
{
    return root() + u'/' + id + QStringLiteral(".json");
}

bool LayoutKitLocalStore::quarantineFile(const QString &path)
{
    const QString bad = path + QStringLiteral(".bad");
    if (QFileInfo::exists(bad) && !QFile::remove(bad))
        return false;
    return QFile::rename(path, bad);
}

bool LayoutKitLocalStore::quarantine(const QString &id)
{
    LayoutKitLocalPaths::validateKitId(id);
    const QString path = kitFilePath(id);
    return QFileInfo::exists(path) && quarantineFile(path);
}

LayoutKitDefinition LayoutKitLocalStore::readKitFile(const QString &path, const QString &expectedId,
                                                     const QString &fileName)
{
    const Json json = parseJson(readFileText(path).toUtf8());
    if (!json.is_object())
        throw LayoutFormatError(QStringLiteral("Kit file must be a JSON object."));
    LayoutKitDefinition kit = LayoutKitDefinition::fromJson(json);
    kit.validateOrThrow();
    if (kit.id != expectedId)
        throw LayoutFormatError(QStringLiteral("Kit id \"%1\" does not match file \"%2\".").arg(kit.id, fileName));
    return kit;
}

QCoro::Task<LayoutKitLocalListResult> LayoutKitLocalStore::listEntries()
{
    LayoutKitLocalListResult result;
    const QDir folder(root());
    if (!folder.exists())
        co_return result;
    if (!QFileInfo(folder.path()).isReadable())
        throw LayoutKitFileError(QStringLiteral("Cannot list %1").arg(folder.path()));
    QStringList files;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        if (name.endsWith(QLatin1String(".json")) && !name.startsWith(u'.'))
            files.append(info.filePath());
    }
    files.sort();
    for (const QString &path : files) {
        const QString name = QFileInfo(path).fileName();
        const QString id = name.chopped(5);
        try {
            LayoutKitLocalPaths::validateKitId(id);
            result.entries.append(LayoutKitLocalPaths::entryFromDefinition(readKitFile(path, id, name)));
        } catch (const std::exception &) {
            result.dropped.append({id});
            if (QFileInfo::exists(path))
                quarantineFile(path);
        }
    }
    co_return result;
}

QCoro::Task<QString> LayoutKitLocalStore::loadRaw(QString id)
{
    LayoutKitLocalPaths::validateKitId(id);
    const QString path = kitFilePath(id);
    if (!QFileInfo::exists(path))
        throw LayoutKitFileError(QStringLiteral("Local kit not found: ") + path);
    co_return readFileText(path);
}

QCoro::Task<LayoutKitDefinition> LayoutKitLocalStore::loadKit(QString id)
{
    try {
        LayoutKitLocalPaths::validateKitId(id);
    } catch (const KelzoException &refused) {
        throw LayoutKitValidationException(
            QStringLiteral("Local kit \"%1\" could not be loaded: %2").arg(id, refused.message()));
    }
    const QString path = kitFilePath(id);
    QString cause;
    try {
        if (!QFileInfo::exists(path))
            throw LayoutKitFileError(QStringLiteral("Local kit not found: ") + path);
        co_return readKitFile(path, id, id + QStringLiteral(".json"));
    } catch (const std::exception &failure) {
        cause = errorText(failure);
    }
    if (QFileInfo::exists(path) && quarantineFile(path))
        throw LayoutKitValidationException(
            QStringLiteral("Local kit \"%1\" was invalid and was quarantined: %2").arg(id, cause));
    throw LayoutKitValidationException(QStringLiteral("Local kit \"%1\" could not be loaded: %2").arg(id, cause));
}

QCoro::Task<> LayoutKitLocalStore::save(QString id, QString text)
{
    LayoutKitLocalPaths::validateKitId(id);
    const QString kit = kitFilePath(id);
    const QString stamp = microsecondStamp();
    const QString temporary = root() + QStringLiteral("/.%1.%2.json.tmp").arg(id, stamp);
    const QString backup = root() + QStringLiteral("/.%1.%2.json.bak").arg(id, stamp);

    {
        QFile out(temporary);
        const QByteArray bytes = text.toUtf8();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
            const QString error = out.errorString();
            out.close();
            removeIfExists(temporary);
            throw LayoutKitFileError(QStringLiteral("Cannot write %1: %2").arg(temporary, error));
        }
    }

    bool movedOld = false;
    QString failure;
    if (QFileInfo::exists(kit)) {
        if (QFile::rename(kit, backup))
            movedOld = true;
        else
            failure = QStringLiteral("Cannot move %1 aside").arg(kit);
    }
    if (failure.isEmpty() && !QFile::rename(temporary, kit)) {
        if (QFile::copy(temporary, kit))
            removeIfExists(temporary);
        else
            failure = QStringLiteral("Cannot write %1").arg(kit);
    }
    if (failure.isEmpty() && !removeIfExists(backup))
        failure = QStringLiteral("Cannot remove %1").arg(backup);
    if (failure.isEmpty())
        co_return;

    if (movedOld && QFileInfo::exists(backup)) {
        removeIfExists(kit);
        if (!QFile::rename(backup, kit) && QFile::copy(backup, kit))
            QFile::remove(backup);
    }
    removeIfExists(temporary);
    throw LayoutKitFileError(failure);
}

QCoro::Task<> LayoutKitLocalStore::remove(QString id)
{
    LayoutKitLocalPaths::validateKitId(id);
    const QString path = kitFilePath(id);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw LayoutKitFileError(QStringLiteral("Cannot delete %1").arg(path));
    co_return;
}

QCoro::Task<> LayoutKitLocalStore::removeAll()
{
    const QDir folder(root());
    if (!folder.exists())
        co_return;
    if (!QFileInfo(folder.path()).isReadable())
        throw LayoutKitFileError(QStringLiteral("Cannot list %1").arg(folder.path()));
    // Every file is tried; a kit file that stays is reported afterwards, so
    // that nobody takes it for gone.
    int kept = 0;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        const bool kitFile = name.endsWith(QLatin1String(".json")) && !name.startsWith(u'.');
        if ((kitFile || name.endsWith(QLatin1String(".json.tmp")) || name.endsWith(QLatin1String(".json.bak")))
            && !QFile::remove(info.filePath()) && kitFile)
            ++kept;
    }
    if (kept > 0)
        throw LayoutKitFileError(QStringLiteral("%1 local kit file(s) could not be deleted").arg(kept));
}

QCoro::Task<bool> LayoutKitLocalStore::exists(QString id)
{
    LayoutKitLocalPaths::validateKitId(id);
    co_return QFileInfo::exists(kitFilePath(id));
}

} // namespace kelzo::layout
