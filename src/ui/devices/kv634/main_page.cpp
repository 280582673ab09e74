#include "ui/devices/kv634/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv634/device.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv634/status_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::kv634 {

namespace {

const QString kPortSetup = QStringLiteral("Input/Output Setup");
const QString kPresetNames = QStringLiteral("Preset Name Setup");
const QString kSavePreset = QStringLiteral("Save Preset");
const QString kLoadPreset = QStringLiteral("Load Preset");

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv634MainPage"));
    m_device->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main"));
    Device *d = m_device.get();
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return operationTab(p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"), [d](QWidget *p) -> QWidget * { return new StatusTab(d, p); }},
    });
}

QCoro::Task<void> MainPage::change(QCoro::Task<Outcome> sending)
{
    QPointer<MainPage> self(this);
    auto hold = m_device->holdPolling();
    m_device->setRefresh(0);
    Outcome sent;
    try {
        sent = co_await std::move(sending);
    } catch (const std::exception &error) {
        sent = Outcome::failure(errorText(error));
    }
    hold.release();
    if (!self)
        co_return;
    m_device->bumpRefresh();
    showNSnackbar(this, sent ? QStringLiteral("Command sent")
                             : QStringLiteral("Command failed: ") + sent.problem);
}

QCoro::Task<void> MainPage::openPortNames()
{
    co_await execAsync(new PortNamesDialog(m_device.get(), kPortSetup, this));
}

QCoro::Task<void> MainPage::openPresetChoice(PresetChoiceDialog::Action action)
{
    const QString title = action == PresetChoiceDialog::Action::Save ? QStringLiteral("Save App Preset")
                                                                     : QStringLiteral("Load App Preset");
    co_await execAsync(new PresetChoiceDialog(m_device.get(), action, title, this));
}

void MainPage::tabChanging(int index)
{
    if (tabLabels().value(index) != QLatin1String("Operation"))
        m_picks->clear();
}

QWidget *MainPage::operationTab(QWidget *parent)
{
    MatrixOperationLook look;
    look.title = QStringLiteral("Outputs");
    look.inputTitle = QStringLiteral("Inputs");
    look.stackWhenTall = true;
    look.disconnect = false;
    look.presets = false;
    look.applyButton = true;
    look.keepPicksOnFailure = true;
    look.picks = m_picks;
    look.useMarkedChips();
    look.runChange = [this](QCoro::Task<Outcome> sending) { return change(std::move(sending)); };
    auto *tab = new MatrixOperationTab(m_device.get(), look, parent);
    tab->setObjectName(QStringLiteral("kv634OperationTab"));
    return tab;
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(), portSetupEntry([this] { return openPortNames(); }),
            {kPresetNames, QString(), [this] { return openPresetAliases(kPresetNames); }},
            {kSavePreset, QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::Save); }},
            {kLoadPreset, QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::Load); }}};
}

} // namespace kelzo::kv634
