#include "ui/devices/kv746/main_page.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/user_lock.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/devices/kv746/device.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv746/command_set_dialog.h"
#include "ui/devices/kv746/group_page.h"
#include "ui/devices/kv746/group_pages.h"
#include "ui/devices/kv746/input_volume_dialog.h"
#include "ui/devices/kv746/routing_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace kelzo::kv746 {

namespace {

// The page reads and polls a device object of its own; one handed over by the login answered the login only.
std::shared_ptr<Device> audioMatrixFor(AppContext &context, const DevicePageArguments &arguments)
{
    auto device = std::make_shared<Device>(context);
    if (arguments.deviceItem)
        device->item = *arguments.deviceItem;
    device->restoreFromRecord();
    device->setRefresh(0);
    device->initSettings();
    return device;
}

constexpr KebabMenu kMenuOrder[] = {KebabMenu::manual,      KebabMenu::portInfo,  KebabMenu::inputVolModal,
                                    KebabMenu::cmdSetModal, KebabMenu::showInputMatrixModifiers,
                                    KebabMenu::filter,      KebabMenu::groupEdit, KebabMenu::autoRefresh,
                                    KebabMenu::refreshManual};

} // namespace

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(context, audioMatrixFor(context, arguments), parent)
{
}

MainPage::MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(context, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv746MainPage"));
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    const Json &options = m_device->settings["settings"];
    const int stored = options.contains("lastViewedPageIndex") && options["lastViewedPageIndex"].is_number_integer()
                           ? options["lastViewedPageIndex"].get<int>()
                           : 0;
    syncTabs();
    selectTab(stored >= 0 && stored < tabLabels().size() ? stored : 0);
    connect(m_device.get(), &DeviceObject::refreshChanged, this, [this] { syncTabs(); });
    if (m_device->item.isDemo()) {
        m_firstPullDone = true;
        m_device->bumpRefresh();
    } else {
        detachShown(this, firstPull(), QStringLiteral("Reading the audio matrix"));
    }
}

MainPage::~MainPage()
{
    storePageIndex();
    m_device->dispose();
}

RoutingPage *MainPage::routingPage() const
{
    return qobject_cast<RoutingPage *>(currentTab());
}

bool MainPage::setting(const char *key) const
{
    const Json &settings = m_device->settings;
    if (std::string_view(key) == "showInputMatrixModifiers")
        return settings.contains(key) && settings[key] == Json(true);
    return settings.contains("settings") && settings["settings"].is_object() && settings["settings"].contains(key)
           && settings["settings"][key] == Json(true);
}

void MainPage::storePageIndex()
{
    Json &settings = m_device->settings;
    if (!settings.contains("settings") || !settings["settings"].is_object())
        settings["settings"] = Json::object();
    settings["settings"]["lastViewedPageIndex"] = selectedTab();
}

void MainPage::syncTabs()
{
    const QList<Json> groups = sortedGroups(m_device->settings);
    QList<Tab> tabs;
    std::shared_ptr<Device> device = m_device;
    AppContext *app = &context();
    tabs.append({QStringLiteral("Matrix"), QStringLiteral("grid_on"),
                 [app, device](QWidget *parent) -> QWidget * { return new RoutingPage(*app, device, parent); }});
    for (qsizetype position = 0; position < groups.size(); ++position)
        tabs.append({groupLabel(groups.at(position)), QStringLiteral("layers"),
                     [app, device, position](QWidget *parent) { return makeGroupPage(*app, device, int(position), parent); }});
    setTabs(tabs);
    // A group page that stayed shown while the groups changed may sit at another place now.
    if (auto *group = qobject_cast<GroupPage *>(currentTab()))
        group->setPosition(selectedTab() - 1);
}

QCoro::Task<> MainPage::firstPull()
{
    QPointer<MainPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    bool pulled = true;
    try {
        co_await device->getAllSettings();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Initial data pull failed: ") + errorText(error);
        pulled = false;
    }
    device->ports = device->parsePorts(device->settings);
    device->bumpRefresh();
    if (!self)
        co_return;
    m_firstPullDone = true;
    if (pulled && setting("autoRefresh"))
        startPolling(QStringLiteral("main"));
}

QCoro::Task<> MainPage::pullNow()
{
    const std::shared_ptr<Device> device = m_device;
    auto hold = device->holdPolling();
    device->setRefresh(0);
    try {
        co_await device->getAllSettings();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Manual refresh error: ") + errorText(error);
    }
    device->ports = device->parsePorts(device->settings);
    device->bumpRefresh();
}

QString MainPage::menuKey(KebabMenu entry)
{
    switch (entry) {
    case KebabMenu::manual: return QStringLiteral("manual");
    case KebabMenu::portInfo: return QStringLiteral("portInfo");
    case KebabMenu::inputVolModal: return QStringLiteral("inputVolModal");
    case KebabMenu::cmdSetModal: return QStringLiteral("cmdSetModal");
    case KebabMenu::showInputMatrixModifiers: return QStringLiteral("showInputMatrixModifiers");
    case KebabMenu::filter: return QStringLiteral("filter");
    case KebabMenu::groupEdit: return QStringLiteral("groupEdit");
    case KebabMenu::autoRefresh: return QStringLiteral("autoRefresh");
    case KebabMenu::refreshManual: return QStringLiteral("refreshManual");
    }
    return QString();
}

QString MainPage::menuLabel(KebabMenu entry)
{
    switch (entry) {
    case KebabMenu::manual: return QStringLiteral("Product Manual");
    case KebabMenu::portInfo: return QStringLiteral("Input/Output Setup");
    case KebabMenu::inputVolModal: return QStringLiteral("Input Volume");
    case KebabMenu::cmdSetModal: return QStringLiteral("Command Set");
    case KebabMenu::showInputMatrixModifiers: return QStringLiteral("Show Matrix Details");
    case KebabMenu::filter: return QStringLiteral("Filter");
    case KebabMenu::groupEdit: return QStringLiteral("Group");
    case KebabMenu::autoRefresh: return QStringLiteral("Auto Refresh");
    case KebabMenu::refreshManual: return QStringLiteral("Refresh Now");
    }
    return QString();
}

QList<KebabMenu> MainPage::menuEntries() const
{
    QList<KebabMenu> entries;
    for (const KebabMenu entry : kMenuOrder) {
        if (entry == KebabMenu::groupEdit && !hasGroupEditPage())
            continue;
        if (checkUserLock(context(), m_device->item, menuKey(entry)))
            entries << entry;
    }
    return entries;
}

void MainPage::fillMenu(QMenu *menu)
{
    for (const KebabMenu entry : menuEntries()) {
        QAction *action = menu->addAction(menuLabel(entry));
        action->setObjectName(menuKey(entry));
        if (entry == KebabMenu::showInputMatrixModifiers || entry == KebabMenu::autoRefresh) {
            // The check box shows the value; choosing the entry toggles it.
            action->setCheckable(true);
            action->setChecked(setting(entry == KebabMenu::autoRefresh ? "autoRefresh" : "showInputMatrixModifiers"));
        }
        connect(action, &QAction::triggered, this, [this, entry] { detachShown(this, runMenuEntry(entry), menuLabel(entry)); });
    }
}

QCoro::Task<void> MainPage::runMenuEntry(KebabMenu entry)
{
    QPointer<MainPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    switch (entry) {
    case KebabMenu::manual:
        getPdf(this, device->item.kvId.isSet() ? device->item.kvId.get() : QString());
        break;
    case KebabMenu::portInfo: {
        device->showPorts();
        const int result = co_await execAsync(new PortNamesDialog(device.get(), menuLabel(entry), window()));
        if (result == QDialog::Accepted)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::inputVolModal: {
        auto hold = device->holdPolling();
        co_await execAsync(new InputVolModal(device, window()));
        break;
    }
    case KebabMenu::cmdSetModal: {
        auto hold = device->holdPolling();
        co_await execAsync(new CmdSetModal(device, window()));
        break;
    }
    case KebabMenu::showInputMatrixModifiers:
        device->settings["showInputMatrixModifiers"] = !setting("showInputMatrixModifiers");
        device->bumpRefresh();
        break;
    case KebabMenu::filter: {
        auto hold = device->holdPolling();
        co_await execAsync(new FilterDialog(device.get(), device.get(), FilterDialogLook(), window()));
        device->showPorts();
        device->bumpRefresh();
        break;
    }
    case KebabMenu::groupEdit: {
        if (QWidget *page = makeGroupEditPage(context(), device)) {
            co_await openHeld(page, QStringLiteral("groupEdit"));
            device->bumpRefresh();
        }
        break;
    }
    case KebabMenu::autoRefresh: {
        const bool on = !setting("autoRefresh");
        device->settings["settings"]["autoRefresh"] = on;
        if (on)
            startPolling(QStringLiteral("main"));
        else
            cancelRefreshTimer(device.get());
        device->bumpRefresh();
        break;
    }
    case KebabMenu::refreshManual:
        co_await pullNow();
        break;
    }
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    Q_UNUSED(state);
    storePageIndex();
    co_await persistDeviceState(context(), deviceObject());
}

void MainPage::returned()
{
    const Json &options = m_device->settings["settings"];
    if (!options.contains("autoRefresh"))
        return;
    if (!m_device->item.isDemo()) {
        m_device->setRefresh(0);
        detachShown(this, pullNow(), QStringLiteral("Reading the audio matrix"));
    }
    // Polling comes back only with auto refresh on.
    if (options["autoRefresh"] != Json(true))
        cancelRefreshTimer(m_device.get());
}

} // namespace kelzo::kv746
