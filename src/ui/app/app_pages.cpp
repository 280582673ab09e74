/*
 * Turns a normalized route name into a widget by way of one table, made on first use and kept for
 * the run. The table starts with builders for the plain pages and empty ones for the device pages;
 * the builders the families registered are then laid over it by route name. Lookup, the check for
 * a product's control page and the building of a page all read that same table. A listed route
 * that still has no builder shows the unsupported page, and device routes get a shell around
 * whatever was built.
 */
#include "ui/app/app_pages.h"

#include "core/devices/framework/family_descriptor.h"
#include "ui/app/device_route_shell.h"
#include "ui/base/navigator.h"
#include "core/data/product_item.h"
#include "ui/catalog/catalog_pages.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/add_edit/add_edit_page_layout.h"
#include "ui/devices/add_edit/add_edit_page_remote.h"
#include "ui/devices/add_edit/add_edit_page_remote_dante.h"
#include "ui/devices/add_edit/add_edit_page_remote_hub.h"
#include "ui/devices/add_edit/add_edit_page_web_link.h"
#include "ui/home/home_page.h"
#include "ui/media/media_manager_page.h"
#include "ui/settings/app_settings_page.h"
#include "ui/settings/layout_settings_page.h"
#include "ui/settings/load_raw_config_page.h"
#include "ui/settings/local_sync_page.h"
#include "ui/settings/raw_config_page.h"
#include "ui/app/unsupported_page.h"
#include "ui/tools/network_scanner/network_scanner_page.h"
#include "ui/tools/provisioning/av_bulk_provision_wizard_page.h"
#include "ui/tools/tools_hub_page.h"
#include "ui/tools/tools_platform_gate.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/web_config/web_config_page.h"

#include <QDebug>
#include <QHash>

namespace kelzo {

namespace {

constexpr RouteShell Device = RouteShell::device;
constexpr RouteShell Plain = RouteShell::none;
// An empty builder tests false, which marks a route that is known but has no page. withFamilyPages
// replaces it where a family serves the route; hasControlPage and build() both test for the
// emptiness.
const PageBuilder notBuilt;

// Names must have the form Navigator::normalizeRouteName gives, since find() compares them whole
// and with case. A new device page needs its row here as well as its family's registration,
// because withFamilyPages fills existing rows and adds none.
QList<RouteEntry> makeTable()
{
    return {
        {QStringLiteral("/"), Plain, page<MyHomePage>()},
        {QStringLiteral("/CategoryPage"), Plain, page<CategoryPage>()},
        {QStringLiteral("/ProductListPage"), Plain, page<ProductListPage>()},
        {QStringLiteral("/AddEditPage"), Plain, page<AddEditPage>()},
        {QStringLiteral("/AddEditPageNoIp"), Plain, page<AddEditPageNoIp>()},
        {QStringLiteral("/AddEditPageLayout"), Plain, page<AddEditPageLayout>()},
        {QStringLiteral("/AddEditPageRemote"), Plain, page<AddEditPageRemote>()},
        {QStringLiteral("/AddEditPageRemoteHub"), Plain, page<AddEditPageRemoteHub>()},
        {QStringLiteral("/AddEditPageRemoteDante"), Plain, page<AddEditPageRemoteDante>()},
        {QStringLiteral("/AddEditPageWebLink"), Plain, page<AddEditPageWebLink>()},
        {QStringLiteral("/WebConfigPage"), Plain, [](AppContext &context, const QVariantMap &) -> QWidget * { return new WebConfigPage(context); }},
        {QStringLiteral("/AppSettingsPage"), Plain, page<AppSettingsPage>()},
        {QStringLiteral("/LayoutSettingsPage"), Plain, page<LayoutSettingsPage>()},
        {QStringLiteral("/LocalSyncPage"), Plain, page<LocalSyncPage>()},
        {QStringLiteral("/RawConfigPage"), Plain, page<RawConfigPage>()},
        {QStringLiteral("/LoadRawConfigPage"), Plain, page<LoadRawConfigPage>()},
        // Reads "pickMode": picking only when it is true.
        {QStringLiteral("/MediaManagerPage"), Plain, page<media::MediaManagerPage>()},
        // The tools routes wrap their pages in the tools platform gate.
        {QStringLiteral("/tools"), Plain, [](AppContext &context, const QVariantMap &arguments) -> QWidget * {
             // The page is constructed before wrap() is called, so its constructor runs whatever
             // the gate then does with it.
             return ToolsPlatformGate::wrap(new ToolsHubPage(context, arguments));
         }},
        // Reads "switchIp": a switch address handed over by the scanner.
        {QStringLiteral("/tools/av-bulk-provision"), Plain, [](AppContext &context, const QVariantMap &arguments) -> QWidget * {
             return ToolsPlatformGate::wrap(new provisioning::AvBulkProvisionWizardPage(context, arguments));
         }},
        {QStringLiteral("/tools/network-scanner"), Plain, [](AppContext &context, const QVariantMap &arguments) -> QWidget * {
             return ToolsPlatformGate::wrap(new scanner::NetworkScannerPage(context, arguments));
         }},
        // Device pages: the families register their builders (family_pages.cpp
        // in their folders); several models share a page type.
        {QStringLiteral("/MainPageKV612"), Device, notBuilt},
        {QStringLiteral("/MainPageKV613"), Device, notBuilt},
        {QStringLiteral("/MainPageKV649"), Device, notBuilt},
        {QStringLiteral("/MainPageKV641"), Device, notBuilt},
        {QStringLiteral("/MainPageKV627"), Device, notBuilt},
        {QStringLiteral("/MainPageKV645"), Device, notBuilt},
        {QStringLiteral("/MainPageKV638"), Device, notBuilt},
        {QStringLiteral("/MainPageKV634"), Device, notBuilt},
        {QStringLiteral("/MainPageKV633"), Device, notBuilt},
        {QStringLiteral("/MainPageKV652"), Device, notBuilt},
        {QStringLiteral("/MainPageKV653"), Device, notBuilt},
        {QStringLiteral("/MainPageKV657"), Device, notBuilt},
        {QStringLiteral("/MainPageKV661"), Device, notBuilt},
        {QStringLiteral("/MainPageKV664"), Device, notBuilt},
        {QStringLiteral("/MainPageKV670"), Device, notBuilt},
        {QStringLiteral("/MainPageKV752"), Device, notBuilt},
        {QStringLiteral("/MainPageKV684"), Device, notBuilt},
        {QStringLiteral("/MainPageKV742"), Device, notBuilt},
        {QStringLiteral("/MainPageKV676"), Device, notBuilt},
        {QStringLiteral("/MainPageKV708"), Device, notBuilt},
        {QStringLiteral("/MainPageKV709"), Device, notBuilt},
        {QStringLiteral("/MainPageKV717"), Device, notBuilt},
        {QStringLiteral("/MainPageKV719"), Device, notBuilt},
        {QStringLiteral("/MainPageKV722"), Device, notBuilt},
        {QStringLiteral("/MainPageKV735"), Device, notBuilt},
        {QStringLiteral("/MainPageKV736"), Device, notBuilt},
        {QStringLiteral("/MainPageKV737"), Device, notBuilt},
        {QStringLiteral("/MainPageKV746"), Device, notBuilt},
        {QStringLiteral("/MainPageKV758"), Device, notBuilt},
        {QStringLiteral("/MainPageKV759"), Device, notBuilt},
        {QStringLiteral("/MainPageinDevelopment"), Device, notBuilt},
        // Its exit callback dismisses the feedback bubbles of the layout's controls.
        {QStringLiteral("/MainPageRU-2"), Device, notBuilt, RouteExitCallback()},
        {QStringLiteral("/MainPageWebShortcut"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteRoku"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteSamsung"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteLg"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteHub"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteTcl"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteGoogleTv"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteAppleTv"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteDante"), Device, notBuilt},
        {QStringLiteral("/MainPageKV751"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteVlm4417"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteVlm581"), Device, notBuilt},
        {QStringLiteral("/MainPageRemoteVizio"), Device, notBuilt},
    };
}

// Picks the typed fields out of the loose route arguments. A missing key yields an invalid
// QVariant, which converts to nothing, so that field keeps its default instead of failing the
// navigation.
DevicePageArguments devicePageArguments(const QVariantMap &arguments)
{
    DevicePageArguments typed;
    const QVariant record = arguments.value(QStringLiteral("deviceItem"));
    if (record.canConvert<DeviceItem>())
        typed.deviceItem = record.value<DeviceItem>();
    const QVariant device = arguments.value(QStringLiteral("device"));
    if (device.canConvert<DeviceObjectPtr>())
        typed.device = device.value<DeviceObjectPtr>();
    // Only the flag itself embeds a page, not a text that reads "true".
    const QVariant embedded = arguments.value(QStringLiteral("embedded"));
    // The type is tested first because toBool() is lenient: an integer 1 would also give true, but
    // here it leaves the page unembedded.
    typed.embedded = embedded.typeId() == QMetaType::Bool && embedded.toBool();
    return typed;
}

// The table with the pages the families of this build serve.
QList<RouteEntry> withFamilyPages(QList<RouteEntry> table)
{
    // Where two families name the same route, the one later in the collected list wins. A family
    // page whose route has no row in the table is dropped without a message.
    for (const FamilyPage &page : collectedFamilyPages()) {
        for (RouteEntry &entry : table) {
            if (entry.name != page.route)
                continue;
            // Adapts the family's builder, which wants typed arguments, to the signature of the
            // table. The builder is captured by copy, so the entry does not depend on the
            // collected list staying alive; the arguments are converted anew at each call.
            entry.builder = [build = page.build](AppContext &context, const QVariantMap &arguments) {
                return build(context, devicePageArguments(arguments));
            };
        }
    }
    return table;
}

const QList<RouteEntry> &table()
{
    // Built once, at the first call from anywhere. Families must be registered before that: one
    // that comes later is not seen in this run.
    static const QList<RouteEntry> entries = withFamilyPages(makeTable());
    return entries;
}

} // namespace

const QList<RouteEntry> &AppPages::pages()
{
    return table();
}

// The pointer leads into the static table, which never changes once built, so callers may keep it.
// Null means the name is not listed; a listed route may still have an empty builder.
const RouteEntry *AppPages::find(const QString &normalizedName)
{
    for (const RouteEntry &entry : table())
        if (entry.name == normalizedName)
            return &entry;
    return nullptr;
}

bool hasControlPage(const ProductItem &product)
{
    // A web link opens in the browser; it needs no page of its own.
    if (kindOffers(product.kvId, FamilyOffer::webLink))
        return true;
    // Both tests are needed: a product whose activity normalizes to "/MainPageKV612" finds its row
    // in any case, but has a control page only if a family put a builder there.
    const RouteEntry *entry = AppPages::find(Navigator::normalizeRouteName(product.mainActivity));
    return entry && entry->builder;
}

// The override replaces just the builder: the shell and exit callback still come from the table,
// and a name that is not listed gets the unsupported page even when an override is given.
QWidget *AppPages::build(AppContext &context, const QString &normalizedName, const QVariantMap &arguments,
                         const PageBuilder &builderOverride)
{
    const RouteEntry *entry = find(normalizedName);
    if (!entry) {
        qWarning().noquote() << "Route not found: " + normalizedName;
        return new UnsupportedPage(arguments);
    }
    const PageBuilder &builder = builderOverride ? builderOverride : entry->builder;
    QWidget *content = builder ? builder(context, arguments) : nullptr;
    // Reached both when there is no builder and when a builder returned null, so callers get a
    // widget either way. Device routes pass an empty name to the unsupported page, others their
    // route name.
    if (!content) {
        qInfo().noquote() << "Route " + normalizedName + " has no screen in this build";
        content = new UnsupportedPage(arguments, entry->shell == RouteShell::device ? QString() : normalizedName);
    }
    // Applies to the unsupported page too, so a device route without a screen still has its shell
    // and exit callback.
    if (entry->shell == RouteShell::device)
        return new DeviceRouteShell(context, content, entry->onExit);
    return content;
}

} // namespace kelzo
