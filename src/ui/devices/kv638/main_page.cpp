#include "ui/devices/kv638/main_page.h"

#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv638/device.h"
#include "core/services/service_provider.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv638/audio_dec_dialog.h"
#include "ui/devices/kv638/status_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::kv638 {

namespace {

const QString kPortSetup = QStringLiteral("Input/Output Setup");
const QString kPresetNames = QStringLiteral("Preset Name Setup");

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv638MainPage"));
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
    showNSnackbar(this, sent            ? QStringLiteral("Command sent")
                        : sent.refused ? sent.problem
                                       : QStringLiteral("Communication error"));
}

QCoro::Task<void> MainPage::openAudioDec()
{
    QPointer<MainPage> self(this);
    co_await execAsync(new AudioDecDialog(m_device.get(), this));
    if (self)
        m_device->bumpRefresh();
}

QCoro::Task<void> MainPage::openPortNames()
{
    co_await execAsync(new PortNamesDialog(m_device.get(), kPortSetup, this));
}

QCoro::Task<void> MainPage::openPresetChoice(PresetChoiceDialog::Action action)
{
    const QString title = action == PresetChoiceDialog::Action::Save ? QStringLiteral("Save Preset") : QStringLiteral("Change Mode");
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
    tab->setObjectName(QStringLiteral("kv638OperationTab"));
    return tab;
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(),
            {QStringLiteral("Audio DEC"), QString(), [this] { return openAudioDec(); }},
            portSetupEntry([this] { return openPortNames(); }),
            {kPresetNames, QString(), [this] { return openPresetAliases(kPresetNames); }},
            {QStringLiteral("Save Preset"), QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::Save); }},
            {QStringLiteral("Load Preset"), QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::Load); }}};
}

} // namespace kelzo::kv638
