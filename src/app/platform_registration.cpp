/*
 * Fills the context's service registry with the desktop implementations, each stored under a
 * string key and as the interface type named in the template argument. Every object is constructed
 * during this call, not at first use, so whatever a constructor needs must be in place before it;
 * main() makes the call right after creating the context and before it begins the start-up
 * sequence.
 */
#include "app/platform_registration.h"

#include "core/app/app_context.h"
#include "platform/adb_client.h"
#include "platform/linux_services.h"
#include "platform/mdns_browser.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"

#include <QFileDialog>
#include <memory>

namespace kelzo {

namespace {

// Runs the toolkit's file dialog and returns only when the user has closed it; a cancelled dialog
// gives an empty string.
class DialogFilePicker : public FilePicker
{
public:
    QString pickFile(const QString &title, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
    }
};

} // namespace

void registerPlatformServices(AppContext &context)
{
    auto &r = context.platform();
    r.registerService<SystemSettingsOpener>(QStringLiteral("app_settings"), std::make_shared<LinuxSystemSettingsOpener>());
    r.registerService<DnsSdBrowser>(QStringLiteral("dns_sd"), std::make_shared<MdnsBrowser>());
    r.registerService<FilePicker>(QStringLiteral("file_picker"), std::make_shared<DialogFilePicker>());
    r.registerService<VideoEngine>(QStringLiteral("video_engine"), std::make_shared<MpvVideoEngine>());
    r.registerService<NetworkInfo>(QStringLiteral("network_info"), std::make_shared<LinuxNetworkInfo>());
    r.registerService<PackageInfo>(QStringLiteral("package_info"), std::make_shared<LinuxPackageInfo>());
    r.registerService<PdfRenderer>(QStringLiteral("pdf"), std::make_shared<LinuxPdfRenderer>());
    // This service and the secret store below take values from context.paths(), so the paths must
    // be usable by the time of registration.
    r.registerService<ShareSheet>(QStringLiteral("share"), std::make_shared<LinuxShareSheet>(context.paths()));
    r.registerService<SqlDatabaseService>(QStringLiteral("sqlite"), std::make_shared<QtSqlDatabaseService>());
    r.registerService<UrlOpener>(QStringLiteral("url_launcher"), std::make_shared<DesktopUrlOpener>());
    r.registerService<SystemVideoPlayer>(QStringLiteral("video_player"), std::make_shared<NoSystemVideoPlayer>());
    r.registerService<SecretStore>(QStringLiteral("secret_store"),
                                   std::make_shared<KeychainSecretStore>(QStringLiteral("Kelzo Control"),
                                                                         privateKeyFolder(context.paths())));
    // Registered under its own concrete type, unlike the entries above, which are looked up by an
    // interface.
    r.registerService<AdbService>(QStringLiteral("adb"), std::make_shared<AdbService>());
}

} // namespace kelzo
