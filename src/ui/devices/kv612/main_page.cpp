#include "ui/devices/kv612/main_page.h"

#include "core/common/error_text.h"
#include "core/devices/kv612/device.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/page_scaffold.h"

#include <QDebug>
#include <QMenu>

namespace kelzo::kv612 {

namespace {

// The device the home list logged in, or a new one, with the record of the route.
std::shared_ptr<Device> deviceFrom(AppContext &context, const DevicePageArguments &arguments)
{
    std::shared_ptr<Device> device = std::dynamic_pointer_cast<Device>(arguments.device);
    if (!device)
        device = std::make_shared<Device>(context);
    if (arguments.deviceItem)
        device->item = *arguments.deviceItem;
    return device;
}

// Closing must not wait for the switch: the logout goes on with its own reference.
QCoro::Task<void> logoutInBackground(std::shared_ptr<Device> device)
{
    co_await device->logout();
}

} // namespace

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(context, deviceFrom(context, arguments), parent)
{
}

MainPage::MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(context, device, parent), m_device(std::move(device))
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

QList<KebabMenu> MainPage::menuEntries() const
{
    const bool admin = m_device->isAdmin();
    QList<KebabMenu> entries{KebabMenu::about, KebabMenu::manual};
    if (admin)
        entries << KebabMenu::portInfo;
    entries << KebabMenu::editModeAlias;
    if (admin)
        entries << KebabMenu::manageUsers;
    entries << KebabMenu::showAll;
    if (admin)
        entries << KebabMenu::reboot;
    return entries;
}

QString MainPage::menuLabel(KebabMenu entry) const
{
    switch (entry) {
    case KebabMenu::about: return QStringLiteral("About");
    case KebabMenu::manual: return QStringLiteral("Product Manual");
    case KebabMenu::portInfo: return QStringLiteral("Input/Output Setup");
    case KebabMenu::editModeAlias: return QStringLiteral("Edit Mode Aliases (local)");
    case KebabMenu::manageUsers: return QStringLiteral("Manage Users");
    case KebabMenu::showAll: return showPortsLabel();
    case KebabMenu::reboot: return QStringLiteral("Reboot");
    }
    return QString();
}

void MainPage::fillMenu(QMenu *menu)
{
    for (KebabMenu entry : menuEntries()) {
        QAction *action = menu->addAction(menuLabel(entry));
        action->setData(int(entry));
        connect(action, &QAction::triggered, this,
                [this, entry] { detachShown(this, runMenuEntry(entry), menuLabel(entry)); });
    }
}

QCoro::Task<void> MainPage::runMenuEntry(KebabMenu entry)
{
    const QString label = menuLabel(entry);
    try {
        switch (entry) {
        case KebabMenu::about: co_await openAbout(); break;
        case KebabMenu::manual: openManual(); break;
        case KebabMenu::portInfo: co_await openPortSettings(); break;
        case KebabMenu::editModeAlias: co_await openPresetAliases(QStringLiteral("Edit Mode Aliases")); break;
        case KebabMenu::manageUsers: co_await openAccounts(); break;
        case KebabMenu::showAll: toggleShowAll(); break;
        case KebabMenu::reboot: co_await rebootAfterConfirmation(); break;
        }
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV612: %1 failed: %2").arg(label, errorText(error));
    }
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
