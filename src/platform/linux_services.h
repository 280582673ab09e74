#pragma once

// The Linux forms of the OS-facing services that need no widgets.
#include "platform/services.h"

namespace kelzo {

class AppPaths;

class LinuxSystemSettingsOpener : public SystemSettingsOpener
{
public:
    bool openAppSettings() override { return false; }
};

class LinuxNetworkInfo : public NetworkInfo
{
public:
    QList<InterfaceAddress> ipv4Addresses() const override;
    std::optional<InterfaceAddress> wifiAddress() const override;
    QHostAddress gateway() const override;
    // Names of interfaces that lead nowhere on the LAN: bridges of containers
    // and virtual machines and their veth ends.
    static bool isVirtualInterfaceName(const QString &name);
};

class LinuxPackageInfo : public PackageInfo
{
public:
    QString appName() const override;
    QString version() const override;
};

class LinuxPdfRenderer : public PdfRenderer
{
public:
    bool canOpen(const QString &path) const override;
};

// Shares a file by copying it into the downloads folder.
class LinuxShareSheet : public ShareSheet
{
public:
    explicit LinuxShareSheet(const AppPaths &paths) : m_paths(paths) {}
    QString shareFile(const QString &path) override;

private:
    const AppPaths &m_paths;
};

class QtSqlDatabaseService : public SqlDatabaseService
{
public:
    bool available() const override;
};

class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QString &url) override;
    // Asks the desktop's opener (xdg-open) and waits for its answer: an
    // opener that ends with an error says why; one still at it after a few
    // seconds has handed the URL on.
    void openUrlAndTell(const QString &url, QObject *context, OpenTold done) override;
};

class NoSystemVideoPlayer : public SystemVideoPlayer
{
public:
    bool available() const override { return false; }
};

} // namespace kelzo
