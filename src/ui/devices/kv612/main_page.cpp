#include "ui/devices/kv612/main_page.h"

#include "core/devices/kv612/device.h"
#include "ui/widgets/page_scaffold.h"


namespace kelzo::kv612 {

namespace {

// Closing must not wait for the switch: the logout goes on with its own reference.
QCoro::Task<void> logoutInBackground(std::shared_ptr<Device> device)
{
    co_await device->logout();
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv612MainPage"));
    m_device->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main"));
    Looks looks;
    // Every port of the other side can be chosen, whether its link is up or not.
    looks.inputs.chooseAmongAll = true;
    looks.outputs.chooseAmongAll = true;
    offerMatrixTabs(looks);
}

MainPage::~MainPage()
{
    detach(logoutInBackground(m_device), QStringLiteral("KV612: logging out"));
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    const bool admin = m_device->isAdmin();
    QList<MenuEntry> entries{aboutEntry(), manualEntry()};
    if (admin)
        entries << portSetupEntry([this] { return openPortSettings(); });
    entries << MenuEntry{QStringLiteral("Edit Mode Aliases (local)"), QString(),
                         [this] { return openPresetAliases(QStringLiteral("Edit Mode Aliases"), PresetAliasesDialog::Form::aliases); }};
    if (admin)
        entries << MenuEntry{QStringLiteral("Manage Users"), QString(), [this] { return openAccounts(); }};
    entries << MenuEntry{showPortsLabel(), QString(), [this]() -> QCoro::Task<void> {
                             toggleShowAll();
                             co_return;
                         }};
    if (admin)
        entries << rebootEntry([this] { return rebootAfterConfirmation(); });
    return entries;
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    co_await device->logout();
    if (self)
        co_await MatrixDevicePage::enteredBackground(state);
}

} // namespace kelzo::kv612
