/*
 * Prepares the device record, starts the poll and offers two tabs that show the same device, then
 * runs the menu's dialogs as coroutines. The views get a plain device pointer, while the page and
 * each coroutine that uses the device after a dialog hold a shared one. What a dialog changed
 * reaches the views through the device's announcements, not through direct calls.
 */
#include "ui/devices/kv661/main_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv661/device.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/kv661/matrix_page.h"
#include "ui/devices/kv661/operation_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::kv661 {

namespace {

const QString kPortSetup = QStringLiteral("Input/Output Setup");
const QString kPresetNames = QStringLiteral("Preset Name Setup");
const QString kSavePreset = QStringLiteral("Save Preset");
const QString kLoadPreset = QStringLiteral("Load Preset");
const QString kFilter = QStringLiteral("Filter");

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

// The base is initialised before m_device, so it receives the pointer before the move empties it.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv661MainPage"));
    m_device->init(m_device->item);
    const QString kvId = m_device->item.kvId.isSet() ? m_device->item.kvId.get() : QString();
    // A model without known counts leaves the device's counts as they are. This has to come before
    // setTabs(), because the views read the port lists in their constructors.
    if (const std::optional<ModelCounts> counts = modelCounts(kvId))
        m_device->setCounts(*counts);
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    // The page's one poll, whichever view shows.
    startPolling(QStringLiteral("main"));
    Device *d = m_device.get();
    // Read before the tabs are set up, since tabChanging() overwrites the stored view. Any value
    // other than matrixView opens the Operation view.
    const int lastViewed = m_device->lastViewed() == matrixView ? matrixView : operationView;
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"),
         [d](QWidget *parent) -> QWidget * { return new OperationPage(d, parent); }},
        {QStringLiteral("Matrix"), QStringLiteral("grid_on"),
         [d](QWidget *parent) -> QWidget * { return new MatrixPage(d, parent); }},
    });
    if (lastViewed != operationView)
        selectTab(lastViewed);
}

// The cast gives nullptr while the other view is the current tab.
OperationPage *MainPage::operationPage() const
{
    return qobject_cast<OperationPage *>(currentTab());
}

MatrixPage *MainPage::matrixPage() const
{
    return qobject_cast<MatrixPage *>(currentTab());
}

void MainPage::tabChanging(int index)
{
    m_device->setLastViewed(index);
}

QCoro::Task<void> MainPage::openPortNames()
{
    // The page can be destroyed while the dialog is open, so it is watched by a QPointer, and the
    // device is kept alive by a shared pointer of the coroutine's own.
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    // Parented to the page, so the outcome shows in the page's message bar.
    const int answer = co_await execAsync(new PortNamesDialog(device.get(), kPortSetup, this));
    if (!self)
        co_return;
    if (answer == QDialog::Accepted) {
        // Puts the next refresh off by 3 seconds after accepted names, before the settings are
        // parsed again.
        delayRefresh(device.get(), 3000);
        device->parseSettings();
    }
    // Sent after a cancelled dialog too, so the views redraw their names either way.
    device->announce(DeviceChange::names);
}

QCoro::Task<void> MainPage::openPresetNames()
{
    co_await openPresetAliases(kPresetNames, PresetAliasesDialog::Form::names);
}

QCoro::Task<void> MainPage::openPresetChoice(PresetChoiceDialog::Action action)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const bool load = action == PresetChoiceDialog::Action::load;
    {
        // The hold lives in this inner block, so it is released before the status announcement
        // below.
        auto hold = device->holdPolling();
        const QString title = load ? QStringLiteral("Load Preset") : QStringLiteral("Save App Preset");
        co_await execAsync(new PresetChoiceDialog(device.get(), action, title, window()));
        if (self)
            device->announce(DeviceChange::presets);
    }
    // Saving announces the presets alone; loading also announces the status, which makes the views
    // redraw their routes.
    if (self && load)
        device->announce(DeviceChange::status);
}

QCoro::Task<void> MainPage::openFilter()
{
    // Declared before the hold, so the device outlives it when the locals are destroyed in reverse
    // order. Nothing of the page is used after the wait, hence no QPointer to it.
    std::shared_ptr<Device> device = m_device;
    auto hold = device->holdPolling();
    co_await execAsync(new FilterDialog(device.get(), device.get(), FilterDialogLook(), window()));
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(),
            portSetupEntry([this] { return openPortNames(); }),
            {kPresetNames, QString(), [this] { return openPresetNames(); }},
            {kSavePreset, QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::save); }},
            {kLoadPreset, QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::load); }},
            {kFilter, QString(), [this] { return openFilter(); }}};
}

} // namespace kelzo::kv661
