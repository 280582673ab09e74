/*
 * Ties one device object to the tabs of the page, to polling and to the reboot command. The public
 * constructor obtains the device and passes it to the private one, which starts the polling and
 * gives each tab builder its own shared pointer to it. The layouts sheet belongs to the Control
 * tab, so a tab change closes it first. The reboot waits twice, for the answer and for the unit,
 * and checks after each wait that the page still exists.
 */
#include "ui/devices/kv708/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/error_text.h"
#include "core/devices/kv708/device.h"
#include "ui/base/navigator.h"
#include "ui/devices/kv708/control_page.h"
#include "ui/devices/kv708/input_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace kelzo::kv708 {

namespace {

// Runs before any part of the page is constructed, because the base class already needs the
// device.
std::shared_ptr<Device> ownDevice(ServiceProvider &services, const DevicePageArguments &arguments, const QString &typeId)
{
    auto device = pageDevice<Device>(services, arguments, {.ownDevice = true, .placeholder = std::nullopt}, typeId);
    device->initSettings();
    return device;
}

// An unset tag gives an empty string.
QString tagOf(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, const QString &typeId, QWidget *parent)
    : MainPage(services, ownDevice(services, arguments, typeId), parent)
{
}

// The base is initialised before m_device, so it is handed the pointer before the move empties it.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : DevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv708MainPage"));
    // Nothing of this family is kept in the record.
    storeRecordOnCloseByFamily();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main"), 3);
    // The builders capture this copy and not the page, so they keep the device alive themselves.
    std::shared_ptr<Device> d = m_device;
    setTabs({
        {QStringLiteral("Control"), QStringLiteral("video_settings"),
         [d](QWidget *parent) -> QWidget * { return new ControlPage(d, parent); }},
        {QStringLiteral("Input"), QStringLiteral("input"),
         [d](QWidget *parent) -> QWidget * { return new InputPage(d, parent); }},
    });
}

// Null while the current tab is another page; inputPage() works the same way.
ControlPage *MainPage::controlPage() const
{
    return qobject_cast<ControlPage *>(currentTab());
}

InputPage *MainPage::inputPage() const
{
    return qobject_cast<InputPage *>(currentTab());
}

void MainPage::tabChanging(int index)
{
    Q_UNUSED(index);
    if (!m_device->bottomSheetOpen)
        return;
    qInfo().noquote() << QStringLiteral("KV708: Popping route because bottomSheetOpen is true");
    if (ControlPage *control = controlPage())
        control->closeLayoutBottomSheet();
    // Cleared here as well, for the case that the current tab is not the Control page and nothing
    // was closed above.
    m_device->bottomSheetOpen = false;
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    Q_UNUSED(state);
    co_return;
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(m_device->typeId()), rebootEntry([this] { return reboot(); }), aboutEntry()};
}

QCoro::Task<void> MainPage::reboot()
{
    // The page can be closed during either wait. The guarded pointer shows that, and the local
    // shared pointer keeps the device alive until the request is done.
    QPointer<MainPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    const int answer = co_await execAsync(new ConfirmationDialog(QStringLiteral("Are you sure you want to reboot?"), window()));
    if (!self || answer != QDialog::Accepted)
        co_return;
    const Outcome outcome = co_await device->reboot();
    if (!self)
        co_return;
    // On failure the page stays open and shows the problem.
    if (!outcome) {
        showAdvice(this, outcome.problem);
        co_return;
    }
    // Read before the page is popped; nothing after pop() uses a member of the page.
    const QString tag = tagOf(device->item);
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    showGreenSnackbar(QStringLiteral("Rebooting ") + tag);
}

} // namespace kelzo::kv708
