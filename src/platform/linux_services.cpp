/*
 * Answers questions about the machine and its desktop from Qt, /proc and xdg-open, and reports
 * trouble as a plain value such as false, an empty string or an empty address. The network answers
 * share one scan: wifiAddress() picks from ipv4Addresses(), which marks interfaces with the help
 * of isVirtualInterfaceName(), while gateway() reads the kernel's route table by itself. Nothing
 * is cached, so a call sees the state of the moment. Opening a URL with an answer goes on after
 * the call returns and needs a running event loop.
 */
#include "platform/linux_services.h"

#include "platform/app_paths.h"
#include "platform/kelzo_exception.h"
#include "platform/pdf_engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <QSqlDatabase>
#include <QUrl>
#include <memory>
#include <utility>

namespace kelzo {

bool LinuxNetworkInfo::isVirtualInterfaceName(const QString &name)
{
    static const QStringList prefixes = {QStringLiteral("docker"), QStringLiteral("virbr"), QStringLiteral("veth"),
                                         QStringLiteral("br-"), QStringLiteral("vmnet"), QStringLiteral("vboxnet"),
                                         QStringLiteral("lxcbr"), QStringLiteral("lxdbr"), QStringLiteral("cni"),
                                         QStringLiteral("flannel"), QStringLiteral("tun"), QStringLiteral("tap")};
    // Only the start of the name counts, case included: "br-1a2b" and "tun0" match, a plain bridge
    // "br0" does not.
    for (const QString &p : prefixes)
        if (name.startsWith(p))
            return true;
    return false;
}

// Gives one entry per IPv4 address, so an interface with two addresses appears twice. Loopback and
// virtual interfaces are marked, not left out; choosing among them is up to the caller.
QList<InterfaceAddress> LinuxNetworkInfo::ipv4Addresses() const
{
    QList<InterfaceAddress> result;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            InterfaceAddress a;
            a.interfaceName = iface.name();
            a.address = entry.ip();
            a.netmask = entry.netmask();
            a.broadcast = entry.broadcast();
            a.wireless = iface.type() == QNetworkInterface::Wifi;
            a.loopback = iface.flags() & QNetworkInterface::IsLoopBack;
            a.virtualInterface = isVirtualInterfaceName(iface.name()) || iface.type() == QNetworkInterface::Virtual;
            result.append(a);
        }
    }
    return result;
}

// The first wireless entry wins, in the order Qt lists the interfaces.
std::optional<InterfaceAddress> LinuxNetworkInfo::wifiAddress() const
{
    for (const InterfaceAddress &a : ipv4Addresses())
        if (a.wireless)
            return a;
    return std::nullopt;
}

QHostAddress LinuxNetworkInfo::gateway() const
{
    // /proc/net/route: Iface Destination Gateway Flags ... in little-endian hex.
    QFile f(QStringLiteral("/proc/net/route"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The first line holds the column titles.
    f.readLine();
    while (!f.atEnd()) {
        const QList<QByteArray> cols = f.readLine().simplified().split(' ');
        // A destination of all zeros is the default route. The size is tested first because the
        // columns are then read by index.
        if (cols.size() < 3 || cols.at(1) != "00000000")
            continue;
        bool ok = false;
        const quint32 le = cols.at(2).toUInt(&ok, 16);
        // A default route without a next hop has gateway 0; a later row may still name a router.
        if (!ok || le == 0)
            continue;
        // The kernel prints the address as a native integer over network-order bytes.
        return QHostAddress(qFromBigEndian(le));
    }
    return {};
}

QString LinuxPackageInfo::appName() const { return QCoreApplication::applicationName(); }
QString LinuxPackageInfo::version() const { return QCoreApplication::applicationVersion(); }

// An engine that throws counts as "cannot open"; the reason goes to the log only.
bool LinuxPdfRenderer::canOpen(const QString &path) const
{
    try {
        return pdfEngine().canOpen(path);
    } catch (const KelzoException &e) {
        qWarning().noquote() << e.message();
        return false;
    }
}

QString LinuxShareSheet::shareFile(const QString &path)
{
    const QString target = m_paths.downloads() + u'/' + QFileInfo(path).fileName();
    // QFile::copy does not overwrite, so an earlier copy of the same name has to go first.
    QFile::remove(target);
    return QFile::copy(path, target) ? target : QString();
}

bool QtSqlDatabaseService::available() const
{
    // Asks only whether Qt has the driver; no database is opened.
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
}

bool DesktopUrlOpener::openUrl(const QString &url)
{
    const QUrl u(url);
    // Text such as "example.com/a" parses as a valid relative URL, so the scheme is tested
    // separately.
    if (!u.isValid() || u.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(u);
}

// Three events can settle the answer: the opener ends, it fails to start, or the waiting time runs
// out. All go through tell, which lets only the first one reach done.
void DesktopUrlOpener::openUrlAndTell(const QString &url, QObject *context, OpenTold done)
{
    const QUrl u(url);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!u.isValid() || u.scheme().isEmpty() || opener.isEmpty()) {
        // Without the desktop's opener, the toolkit's own way, which only
        // tells whether it started anything.
        UrlOpener::openUrlAndTell(url, context, std::move(done));
        return;
    }
    // Not a child of `context`: an opener still at work when the page goes
    // is left to end, and deletes itself then.
    auto *process = new QProcess;
    // Shared by the copies of tell in the three handlers, so that they see the same flag.
    auto told = std::make_shared<bool>(false);
    const QPointer<QObject> asker(context);
    // Empty words: opened.
    const auto tell = [told, asker, done](const QString &failure) {
        // The flag is set even when the asker is gone; done is then not called at all.
        if (std::exchange(*told, true) || !asker)
            return;
        done(failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
    };
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        QString words = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
        if (words.isEmpty())
            words = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
        // Only the last line is passed on: of "trying a" and "cannot open b" the second remains.
        words = words.section(u'\n', -1).trimmed();
        if (status != QProcess::NormalExit)
            tell(QStringLiteral("the desktop's opener stopped"));
        else if (code != 0)
            tell(words.isEmpty() ? QStringLiteral("the desktop's opener ended with code %1").arg(code) : words);
        else
            tell(QString());
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        // Other errors are left to the finished handler. A process that never started does not
        // emit finished, so it must be answered and deleted here.
        if (error != QProcess::FailedToStart)
            return;
        tell(QStringLiteral("the desktop's opener could not be started: ") + process->errorString());
        process->deleteLater();
    });
    // An opener that hands the URL to a program that runs on may not end
    // while that program runs: after this long it is taken as opened.
    constexpr int kOpenerAnswer_ms = 5000;
    // With the process as context the timer goes when the process does. If the time runs out
    // first, the opener keeps running, and its later end only deletes the object.
    QTimer::singleShot(kOpenerAnswer_ms, process, [tell] { tell(QString()); });
    process->start(opener, {u.isLocalFile() ? u.toLocalFile() : u.toString()});
}

} // namespace kelzo
