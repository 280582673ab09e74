#include "ui/devices/kv719/main_page.h"

#include "core/app/app_lifecycle.h"

#include "core/app/app_context.h"
#include "core/common/log.h"
#include "core/common/page_lifecycle.h"
#include "core/common/refresh_timer.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/stream_cache.h"
#include "platform/app_paths.h"
#include "ui/app/navigator.h"
#include "ui/devices/kv719/accounts_dialogs.h"
#include "ui/devices/kv719/filter_dialog.h"
#include "ui/devices/kv719/operation_page.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/devices/kv719/port_name_page.h"
#include "ui/devices/kv719/presets_row.h"
#include "ui/devices/kv719/status_page.h"
#include "ui/devices/kv719/stream_settings_page.h"
#include "ui/devices/kv719/switch_list_pages.h"
#include "ui/devices/kv719/switch_management_page.h"
#include "ui/widgets/about_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/pending_refresh_indicator.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

QString recordTag(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

// The close of a page must not wait for the switches: the logout runs on
// with its own reference to the device.
QCoro::Task<void> logoutInBackground(std::shared_ptr<Device> device)
{
    co_await device->logout();
}

QCoro::Task<void> saveRecord(DeviceData &store, DeviceItem record)
{
    try {
        co_await store.updateDevice(record.id.get(), record);
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: saving the record failed: ") + QString::fromUtf8(error.what()));
    }
}

struct TabInfo
{
    QString label;
    QString icon;
};

const QList<TabInfo> &allTabs()
{
    static const QList<TabInfo> tabs{{QStringLiteral("Operation"), QStringLiteral("video_settings")},
                                     {QStringLiteral("Inputs"), QStringLiteral("input")},
                                     {QStringLiteral("Outputs"), QStringLiteral("output")},
                                     {QStringLiteral("Status"), QStringLiteral("notes")}};
    return tabs;
}

} // namespace

MainPage::MainPage(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : QWidget(parent), m_context(context), m_cache(&context.streamCache())
{
    setObjectName(QStringLiteral("kv719MainPage"));
    const QVariant given = arguments.value(QStringLiteral("device"));
    if (given.canConvert<std::shared_ptr<Device>>())
        m_device = given.value<std::shared_ptr<Device>>();
    else if (given.canConvert<DeviceObjectPtr>())
        m_device = std::dynamic_pointer_cast<Device>(given.value<DeviceObjectPtr>());
    if (!m_device)
        m_device = std::make_shared<Device>(context);
    m_device->store = &m_context.devices();
    const QVariant record = arguments.value(QStringLiteral("deviceItem"));
    if (record.canConvert<DeviceItem>())
        m_device->item = record.value<DeviceItem>();

    try {
        m_device->init();
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: the record could not be read: ") + QString::fromUtf8(error.what()));
    }
    m_device->setRefresh(0);
    refreshTimer(recordTag(m_device->item), m_device.get(), this);
    connect(&m_context.lifecycle(), &AppLifecycle::changed, this, [this](AppLifecycleState state) {
        m_lifecycleSteps.post([this, state] { return didChangeAppLifecycleState(state); });
    });
    kvLog(QStringLiteral("KV719: Starting initial stream health checks"));
    m_cache->startHealthChecks();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scaffold = new PageScaffold(recordTag(m_device->item), this);
    m_scaffold->titleLabel()->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_scaffold);
    m_scaffold->addAction(new PendingRefreshIndicator(m_device.get(), m_scaffold));
    m_menuButton = new QToolButton(m_scaffold);
    m_menuButton->setObjectName(QStringLiteral("overflowMenu"));
    m_menuButton->setIcon(materialIcon(QStringLiteral("more_vert")));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_menu->clear();
        for (KebabMenu entry : menuEntries()) {
            QAction *action = m_menu->addAction(menuLabel(entry));
            connect(action, &QAction::triggered, this, [this, entry] { runMenuEntry(entry); });
        }
    });
    m_scaffold->addAction(m_menuButton);

    auto *page = new QWidget(m_scaffold);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_body = new QWidget(page);
    new QVBoxLayout(m_body);
    column->addWidget(m_body, 1);
    m_nav = new QWidget(page);
    m_nav->setObjectName(QStringLiteral("bottomNavigation"));
    m_nav->setStyleSheet(QStringLiteral("#bottomNavigation { border-top: 1px solid rgba(255,255,255,0.12); }"));
    new QHBoxLayout(m_nav);
    column->addWidget(m_nav);
    m_scaffold->setBody(page);

    connect(m_device.get(), &DeviceObject::refreshChanged, this, [this] { rebuild(); });
    rebuildTabs();
    showTab();

    QPointer<MainPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_device->bumpRefresh();
    });
}

MainPage::~MainPage()
{
    cancelRefreshTimer(m_device.get());
    logoutInBackground(m_device);
    standardDispose(m_context, m_device);
}

QStringList MainPage::tabLabels() const
{
    QStringList labels;
    for (QToolButton *b : m_tabButtons)
        labels << b->text();
    return labels;
}

// What depends on the privilege and the switch count is read again at
// every redraw; the tab's own page follows the device by itself.
void MainPage::rebuild()
{
    m_scaffold->setTitle(recordTag(m_device->item));
    const int before = int(m_tabButtons.size());
    rebuildTabs();
    if (m_tab >= m_tabButtons.size()) {
        m_tab = 0;
        showTab();
    } else if (before != m_tabButtons.size()) {
        m_tabButtons.at(m_tab)->setChecked(true);
    }
}

void MainPage::rebuildTabs()
{
    const int count = isSingleSwitch(*m_device) ? 4 : 3;
    if (count == m_tabButtons.size())
        return;
    qDeleteAll(m_tabButtons);
    m_tabButtons.clear();
    auto *row = static_cast<QHBoxLayout *>(m_nav->layout());
    row->setContentsMargins(0, 4, 0, 4);
    for (int i = 0; i < count; ++i) {
        auto *button = new QToolButton(m_nav);
        button->setObjectName(QStringLiteral("tab_") + allTabs().at(i).label);
        button->setText(allTabs().at(i).label);
        button->setIcon(materialIcon(allTabs().at(i).icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setAutoRaise(true);
        button->setChecked(i == m_tab);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        row->addWidget(button);
        m_tabButtons << button;
    }
}

void MainPage::selectTab(int index)
{
    if (index < 0 || index >= m_tabButtons.size())
        return;
    m_device->selectedOutputs.clear();
    m_tab = index;
    m_tabButtons.at(index)->setChecked(true);
    showTab();
    m_device->bumpRefresh();
}

void MainPage::showTab()
{
    if (m_tabPage) {
        m_tabPage->hide();
        m_tabPage->deleteLater();
    }
    Device *d = m_device.get();
    QWidget *page = nullptr;
    switch (m_tab) {
    case 0: page = new OperationPage(d, m_cache, m_body); break;
    case 1: page = new InputsPage(d, m_cache, m_body); break;
    case 2: page = new OutputsPage(d, m_body); break;
    default: page = new StatusPage(m_context.paths(), d, m_body); break;
    }
    const int side = window() ? int(window()->width() * 0.02) : 16;
    m_body->layout()->setContentsMargins(side, 0, side, 0);
    m_body->layout()->addWidget(page);
    m_tabPage = page;
    page->show();
}

QList<KebabMenu> MainPage::menuEntries() const
{
    const bool admin = isAdmin(*m_device);
    const bool single = isSingleSwitch(*m_device);
    QList<KebabMenu> entries{KebabMenu::about, KebabMenu::manual};
    if (admin)
        entries << KebabMenu::portInfo;
    if (admin && single)
        entries << KebabMenu::editModeAlias << KebabMenu::manageUsers;
    entries << KebabMenu::streamSettings << KebabMenu::filterPorts;
    if (admin)
        entries << KebabMenu::switchManagement << KebabMenu::reboot;
    return entries;
}

QString MainPage::menuLabel(KebabMenu entry)
{
    switch (entry) {
    case KebabMenu::about: return QStringLiteral("About");
    case KebabMenu::manual: return QStringLiteral("Product Manual");
    case KebabMenu::portInfo: return QStringLiteral("Input/Output Setup");
    case KebabMenu::editModeAlias: return QStringLiteral("Edit Preset Names");
    case KebabMenu::manageUsers: return QStringLiteral("Manage Users");
    case KebabMenu::streamSettings: return QStringLiteral("Stream Settings");
    case KebabMenu::filterPorts: return QStringLiteral("Filter Ports");
    case KebabMenu::switchManagement: return QStringLiteral("Switch Management");
    case KebabMenu::reboot: return QStringLiteral("Reboot");
    }
    return QString();
}

QCoro::Task<void> MainPage::pushAndWait(QWidget *page, QString name)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        co_return;
    }
    co_await navigator->pushForResult(page, name);
}

QCoro::Task<void> MainPage::runMenuEntry(KebabMenu entry)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    switch (entry) {
    case KebabMenu::about:
        co_await execAsync(new About(m_context, window()));
        break;
    case KebabMenu::manual:
        if (device->item.kvId.isSet())
            getPdf(this, device->item.kvId.get());
        break;
    case KebabMenu::portInfo: {
        auto hold = device->holdPolling();
        co_await pushAndWait(new PortNameChangePage(device.get()), QStringLiteral("/PortNameChangePage"));
        if (self)
            device->setRefresh(0);
        break;
    }
    case KebabMenu::editModeAlias: {
        auto hold = device->holdPolling();
        co_await execAsync(new ModeNameSetupAlertDialog(device.get(), window()));
        hold.release();
        if (self)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::manageUsers:
        co_await execAsync(new ManageUsersAlertDialog(device.get(), window()));
        if (self)
            device->bumpRefresh();
        break;
    case KebabMenu::streamSettings: {
        auto hold = device->holdPolling();
        auto *page = new StreamSettingsPage(device.get());
        co_await pushAndWait(page, QStringLiteral("/StreamSettingsPage"));
        hold.release();
        if (self)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::filterPorts: {
        auto hold = device->holdPolling();
        co_await execAsync(new FilterDialog(device.get(), window()));
        hold.release();
        if (self)
            rebuild();
        break;
    }
    case KebabMenu::switchManagement: {
        auto hold = device->holdPolling();
        co_await pushAndWait(new SwitchManagementPage(device.get()), QStringLiteral("/SwitchManagementPage"));
        hold.release();
        if (self)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::reboot:
        co_await rebootDevice();
        break;
    }
}

QCoro::Task<void> MainPage::rebootDevice()
{
    QPointer<MainPage> self(this);
    const int answer = co_await execAsync(new ConfirmationDialog(QStringLiteral("Are you sure you want to reboot?"), window()));
    if (!self || answer != QDialog::Accepted)
        co_return;
    std::shared_ptr<Device> device = m_device;
    const bool rebooting = co_await device->reboot();
    if (!self)
        co_return;
    if (!rebooting) {
        showRSnackbar(QStringLiteral("Reboot failed"), 4);
        co_return;
    }
    const QString tag = recordTag(device->item);
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    showGreenSnackbar(QStringLiteral("Rebooting ") + tag);
}

QCoro::Task<void> MainPage::didChangeAppLifecycleState(AppLifecycleState state)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    DeviceData &store = m_context.devices();
    if (state == AppLifecycleState::hidden)
        co_return;
    if (state == AppLifecycleState::resumed) {
        kvLog(QStringLiteral("resumed"));
        QString failure;
        try {
            if (co_await device->login(device->item) != ConnResult::success)
                failure = device->loginFailure.isEmpty() ? QStringLiteral("the switches did not accept the login")
                                                         : device->loginFailure;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        if (!self)
            co_return;
        // The poll starts again whatever the login gave: it logs in again on
        // its own and the page shows what the switches answer meanwhile.
        if (!failure.isEmpty()) {
            kvLog(QStringLiteral("KV719: logging in again after resume failed: ") + failure);
            showNSnackbar(this, QStringLiteral("Could not log in to the switches again. ") + failure);
        }
        refreshTimer(QStringLiteral("main"), device.get(), this);
        kvLog(QStringLiteral("KV719: Restarting streams after app resume"));
        m_cache->restartAllStreams();
        m_cache->startHealthChecks();
        device->bumpRefresh();
        kvLog(QStringLiteral("KV719: App resumed - streams will be recreated as needed"));
        co_return;
    }
    kvLog(QStringLiteral("detached, inactive, or paused (") + QString::fromLatin1(lifecycleStateName(state)) + u')');
    cancelRefreshTimer(device.get());
    kvLog(QStringLiteral("KV719: Stopping streams to save resources"));
    m_cache->stopAllStreams();
    co_await device->logout();
    device->item.savemodelist = jsonEncode(device->settings);
    device->item.portnamelist = jsonEncode(device->ports);
    device->item.modenamelist = jsonEncode(device->modes);
    if (!device->isDemo())
        co_await saveRecord(store, device->item);
}

} // namespace kelzo::kv719
