#pragma once

// The OS-facing service interfaces, in the order the program registers them.
#include "platform/dns_sd.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo {

// Opens the system's settings page of this application, where there is one.
class SystemSettingsOpener
{
public:
    virtual ~SystemSettingsOpener() = default;
    // False where the system has no such page.
    virtual bool openAppSettings() = 0;
};

// A file open panel.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // The chosen file's path, or empty when the user cancelled. filter as in
    // "Images (*.png *.jpg)".
    virtual QString pickFile(const QString &title, const QString &filter) = 0;
};

// The network stream playback engine; its real form lives with the stream players.
class VideoEngine
{
public:
    virtual ~VideoEngine() = default;
    virtual bool available() const = 0;
};

// Addresses, gateway and netmask of the local interfaces.
struct InterfaceAddress {
    QString interfaceName;
    QHostAddress address;
    QHostAddress netmask;
    QHostAddress broadcast;
    bool wireless = false;
    bool loopback = false;
    bool virtualInterface = false;
};
class NetworkInfo
{
public:
    virtual ~NetworkInfo() = default;
    virtual QList<InterfaceAddress> ipv4Addresses() const = 0;
    virtual std::optional<InterfaceAddress> wifiAddress() const = 0;
    virtual QHostAddress gateway() const = 0;
};

// The application's name and version.
class PackageInfo
{
public:
    virtual ~PackageInfo() = default;
    virtual QString appName() const = 0;
    virtual QString version() const = 0;
};

// Opens PDF documents; the viewer page asks it for page count and pages.
class PdfRenderer
{
public:
    virtual ~PdfRenderer() = default;
    // True when the file can be opened as a PDF.
    virtual bool canOpen(const QString &path) const = 0;
};

// The system share sheet. Where there is none, a copy is saved to the
// downloads folder and its path given back.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual QString shareFile(const QString &path) = 0;
};

// The SQLite database driver.
class SqlDatabaseService
{
public:
    virtual ~SqlDatabaseService() = default;
    virtual bool available() const = 0;
};

// Opens a URL in the default browser or handler.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True once the desktop's opener was started, which is not yet that it
    // could open the URL.
    virtual bool openUrl(const QString &url) = 0;
    // Opens the URL and then, on the event loop and only while `context`
    // lives, calls `done` with nothing when it was opened, else why not (the
    // opener's own words where it gave any).
    using OpenTold = std::function<void(std::optional<QString> failure)>;
    virtual void openUrlAndTell(const QString &url, QObject *context, OpenTold done)
    {
        const bool started = openUrl(url);
        QMetaObject::invokeMethod(
            context,
            [started, done = std::move(done)] {
                done(started ? std::nullopt : std::optional<QString>(QStringLiteral("no program could be started to open it")));
            },
            Qt::QueuedConnection);
    }
};

// The system's own video player; registered, used by no screen.
class SystemVideoPlayer
{
public:
    virtual ~SystemVideoPlayer() = default;
    virtual bool available() const = 0;
};

} // namespace kelzo
