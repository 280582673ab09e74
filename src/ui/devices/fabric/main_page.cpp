#include "ui/devices/fabric/main_page.h"

#include "core/devices/fabric/device.h"
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/fabric/switch_setup_page.h"
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>

namespace kelzo::fabric {

namespace {

// Chips as narrow as the switches' port names need.
constexpr int kChipWidth = 120;

QString recordTag(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MatrixDevicePage(services, pageDevice<Device>(services, arguments), parent)
{
    setObjectName(QStringLiteral("fabricMainPage"));
    fabric()->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    scaffold()->setTitle(recordTag(matrix()->item));
    connect(matrix(), &DeviceObject::changed, this, [this] { scaffold()->setTitle(recordTag(matrix()->item)); });

    Looks looks;
    looks.operation.outputChipMinWidth = kChipWidth;
    looks.operation.outputChipMaxWidth = kChipWidth;
    looks.operation.presets = false;
    looks.operation.selectAllShown = true;
    looks.operation.emptyWhen = MatrixOperationLook::EmptyWhen::noPortAtAll;
    for (MatrixPortListLook *list : {&looks.inputs, &looks.outputs}) {
        list->chooseAmongAll = false;
        list->presets = false;
    }
    looks.outputs.noneChoice = QStringLiteral("None");
    looks.outputs.choiceHint = QStringLiteral("None");
    looks.statusTab = false;
    offerMatrixTabs(std::move(looks));
    startPolling(recordTag(matrix()->item));
    // The first read goes out now, not a poll period later.
    detachShown(this, fabric()->getAllSettings(), QStringLiteral("Reading the switches"));
}

Device *MainPage::fabric() const
{
    return static_cast<Device *>(matrix());
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {MenuEntry{QStringLiteral("About"), QStringLiteral("about"), [this] { return openAboutHeld(); }},
            manualEntry(),
            MenuEntry{QStringLiteral("Switch Setup"), QStringLiteral("switchInfo"), [this] { return openSwitchSetup(); }},
            MenuEntry{QStringLiteral("Input/Output Setup"), QStringLiteral("portSetup"), [this] { return openPortSetup(); }},
            MenuEntry{QStringLiteral("Filter"), QStringLiteral("filter"), [this] { return openFilter(); }},
            rebootEntry([this] { return rebootAll(); })};
}

QCoro::Task<void> MainPage::openAboutHeld()
{
    std::shared_ptr<DeviceObject> device = deviceObject();
    auto hold = device->holdPolling();
    co_await openAbout();
}

QCoro::Task<void> MainPage::openSwitchSetup()
{
    // Held while the page is open; the saved list tells the pages itself.
    std::shared_ptr<DeviceObject> device = deviceObject();
    co_await openHeld(new SwitchSetupPage(fabric()), QStringLiteral("/SwitchEditPage"));
}

QCoro::Task<void> MainPage::openPortSetup()
{
    std::shared_ptr<DeviceObject> device = deviceObject();
    co_await openHeld(new vlanswitch::PortEditPage(fabric()), QStringLiteral("/PortNameChangePage"));
}

QCoro::Task<void> MainPage::openFilter()
{
    std::shared_ptr<DeviceObject> device = deviceObject();
    auto hold = device->holdPolling();
    co_await execAsync(new FilterDialog(matrix(), fabric(), FilterDialogLook(), window()));
}

QCoro::Task<void> MainPage::rebootAll()
{
    if (matrix()->item.isDemo()) {
        showRSnackbar(QStringLiteral("Reboot is not available in demo mode"), 4);
        co_return;
    }
    std::shared_ptr<DeviceObject> device = deviceObject();
    auto hold = device->holdPolling();
    co_await rebootAfterConfirmation();
}

QString MainPage::rebootFailureText(const Outcome &outcome) const
{
    return outcome.problem.isEmpty() ? QStringLiteral("Reboot failed") : outcome.problem;
}

} // namespace kelzo::fabric
