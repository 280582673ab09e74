#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace kelzo {

namespace {
QString g_testRoot;
QString g_dataRoot;

QString base()
{
    if (!g_testRoot.isEmpty())
        return g_testRoot;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
} // namespace

QString AppPaths::ensure(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString AppPaths::documents() { return ensure(base() + QStringLiteral("/documents")); }
QString AppPaths::support() { return ensure(base() + QStringLiteral("/support")); }
QString AppPaths::databases() { return ensure(base() + QStringLiteral("/databases")); }

QString AppPaths::temporary()
{
    if (!g_testRoot.isEmpty())
        return ensure(g_testRoot + QStringLiteral("/tmp"));
    return ensure(QDir::tempPath() + QStringLiteral("/kelzo_control"));
}

QString AppPaths::downloads()
{
    if (!g_testRoot.isEmpty())
        return ensure(g_testRoot + QStringLiteral("/downloads"));
    const QString dl = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!dl.isEmpty() && QDir(dl).exists())
        return dl;
    return documents();
}

QString AppPaths::dataRoot()
{
    if (!g_dataRoot.isEmpty())
        return g_dataRoot;
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {appDir + QStringLiteral("/data"),
                                     appDir + QStringLiteral("/../share/kelzo_control/data")}) {
        if (QDir(candidate).exists())
            return QDir(candidate).canonicalPath();
    }
    return appDir + QStringLiteral("/data");
}

QString AppPaths::dataFile(const QString &name) { return dataRoot() + u'/' + name; }

void AppPaths::setTestRoot(const QString &root) { g_testRoot = root; }
void AppPaths::setDataRoot(const QString &root) { g_dataRoot = root; }

} // namespace kelzo
