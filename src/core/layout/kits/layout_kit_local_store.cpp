#include "core/layout/kits/layout_kit_local_store.h"

#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_local_paths.h"
#include "core/layout/model/layout_errors.h"
#include "platform/app_paths.h"
#include "platform/file_replace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace kelzo::layout {

namespace {

QString readFileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutKitFileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// An earlier version's save wrote ".<id>.<stamp>.json.tmp", moved the kit to
// ".<id>.<stamp>.json.bak" and renamed the first into place.
const QRegularExpression &stampedName()
{
    static const QRegularExpression name(QStringLiteral("^\\.(.+)\\.(\\d+)\\.json\\.(bak|tmp)$"));
    return name;
}

// The kit a file beside the kits belongs to, for every form the kits'
// writers leave: the kit itself, the temporary of a whole-file write that
// did not end ("<id>.json.tmp.<random>"), and an earlier version's
// temporaries and backups. None for any other file (a ".bad" one among them).
std::optional<QString> kitOfFile(const QString &name)
{
    if (const QRegularExpressionMatch stamped = stampedName().match(name); stamped.hasMatch())
        return stamped.captured(1);
    static const QRegularExpression written(QStringLiteral("^(.+)\\.json(?:\\.tmp\\.[0-9a-z]+|\\.tmp|\\.bak)?$"));
    const QRegularExpressionMatch match = written.match(name);
    if (!match.hasMatch() || name.startsWith(u'.'))
        return std::nullopt;
    return match.captured(1);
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

// A save of an earlier version moved the old kit to ".<id>.<stamp>.json.bak"
// before it renamed the new one in from ".<id>.<stamp>.json.tmp"; stopped in
// between, it left the id with no kit, and both files. The backup of such a
// save is the kit again. A backup without its save's temporary is one the
// save did not get to remove, beside a kit the user may have deleted since:
// it is never put back.
void LayoutKitLocalStore::putBackLeftOverBackups()
{
    QHash<QString, std::pair<qint64, QString>> newest; // id -> stamp, path
    const QDir folder(root());
    for (const QFileInfo &info : folder.entryInfoList({QStringLiteral(".*.json.bak")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = stampedName().match(info.fileName());
        if (!match.hasMatch() || match.captured(3) != QLatin1String("bak"))
            continue;
        const QString id = match.captured(1);
        const QString temporary = QStringLiteral(".%1.%2.json.tmp").arg(id, match.captured(2));
        if (!folder.exists(temporary))
            continue;
        const qint64 stamp = match.captured(2).toLongLong();
        if (!newest.contains(id) || newest.value(id).first < stamp)
            newest.insert(id, {stamp, info.filePath()});
    }
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
        try {
            LayoutKitLocalPaths::validateKitId(it.key());
        } catch (const std::exception &) {
            continue;
        }
        const QString kit = kitFilePath(it.key());
        if (QFileInfo::exists(kit))
            continue;
        if (QFile::rename(it.value().second, kit))
            qWarning().noquote() << QStringLiteral("[layout] Local kit \"%1\" was put back from %2, left by a save that "
                                                   "did not end")
                                        .arg(it.key(), it.value().second);
        else
            qWarning().noquote() << QStringLiteral("[layout] Local kit \"%1\" could not be put back from %2")
                                        .arg(it.key(), it.value().second);
    }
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
    putBackLeftOverBackups();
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
    // One rename puts the new kit in place: no moment leaves the id without
    // a kit, whenever the program stops.
    const FileReplaceResult written = replaceFileWhole(kit, text.toUtf8());
    if (!written)
        throw LayoutKitFileError(QStringLiteral("Cannot write %1: %2").arg(kit, written.reason));
    co_return;
}

QCoro::Task<> LayoutKitLocalStore::remove(QString id)
{
    LayoutKitLocalPaths::validateKitId(id);
    const QString path = kitFilePath(id);
    // The kit goes with every backup and temporary of it, so that none is
    // ever taken for it again.
    QStringList kept;
    for (const QFileInfo &info : QDir(root()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (kitOfFile(info.fileName()) == id && !QFile::remove(info.filePath()))
            kept << info.filePath();
    if (QFileInfo::exists(path))
        throw LayoutKitFileError(QStringLiteral("Cannot delete %1").arg(path));
    if (!kept.isEmpty())
        throw LayoutKitFileError(QStringLiteral("Cannot delete %1").arg(kept.join(QStringLiteral(", "))));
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
    int keptBeside = 0;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        const bool kitFile = name.endsWith(QLatin1String(".json")) && !name.startsWith(u'.');
        if ((kitFile || kitOfFile(name)) && !QFile::remove(info.filePath()))
            ++(kitFile ? kept : keptBeside);
    }
    if (kept > 0)
        throw LayoutKitFileError(QStringLiteral("%1 local kit file(s) could not be deleted").arg(kept));
    if (keptBeside > 0)
        throw LayoutKitFileError(QStringLiteral("%1 backup or temporary file(s) of local kits could not be deleted")
                                     .arg(keptBeside));
}

QCoro::Task<bool> LayoutKitLocalStore::exists(QString id)
{
    LayoutKitLocalPaths::validateKitId(id);
    co_return QFileInfo::exists(kitFilePath(id));
}

} // namespace kelzo::layout
