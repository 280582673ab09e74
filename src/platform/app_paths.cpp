#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace kelzo {

AppPaths::AppPaths(QString root, QString dataRoot) : m_root(std::move(root)), m_dataRoot(std::move(dataRoot)) {}

QString AppPaths::base() const
{
    if (!m_root.isEmpty())
        return m_root;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString AppPaths::ensure(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString AppPaths::documents() const { return ensure(base() + QStringLiteral("/documents")); }
QString AppPaths::support() const { return ensure(base() + QStringLiteral("/support")); }
QString AppPaths::databases() const { return ensure(base() + QStringLiteral("/databases")); }

QString AppPaths::temporary() const
{
    if (!m_root.isEmpty())
        return ensure(m_root + QStringLiteral("/tmp"));
    return ensure(QDir::tempPath() + QStringLiteral("/kelzo_control"));
}

QString AppPaths::downloads() const
{
    if (!m_root.isEmpty())
        return ensure(m_root + QStringLiteral("/downloads"));
    const QString dl = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!dl.isEmpty() && QDir(dl).exists())
        return dl;
    return documents();
}

QString AppPaths::dataRoot() const
{
    if (!m_dataRoot.isEmpty())
        return m_dataRoot;
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {appDir + QStringLiteral("/data"),
                                     appDir + QStringLiteral("/../share/kelzo_control/data")}) {
        if (QDir(candidate).exists())
            return QDir(candidate).canonicalPath();
    }
    return appDir + QStringLiteral("/data");
}

QString AppPaths::dataFile(const QString &name) const { return dataRoot() + u'/' + name; }

} // namespace kelzo
