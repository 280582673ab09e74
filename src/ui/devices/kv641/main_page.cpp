#include "ui/devices/kv641/main_page.h"

#include "core/devices/kv641/device.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kinds/status_matrix/presets_area.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QPointer>

namespace kelzo::kv641 {

namespace {

const QString kPresetNames = QStringLiteral("App Presets");

} // namespace

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(context, pageDevice<Device>(context, arguments), parent)
{
}

MainPage::MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(context, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv641MainPage"));
    m_device->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main"));
    setTabs({{QStringLiteral("Video"), QStringLiteral("route"), [this](QWidget *p) { return videoTab(p); }}});
}

QCoro::Task<void> MainPage::openPortNames()
{
    co_await execAsync(new PortNamesDialog(m_device.get(), QStringLiteral("Input/Output Setup"), this));
}

QCoro::Task<void> MainPage::openPresetChoice(PresetChoiceDialog::Action action)
{
    const bool save = action == PresetChoiceDialog::Action::Save;
    co_await execAsync(new PresetChoiceDialog(m_device.get(), action,
                                              save ? QStringLiteral("Save App Preset") : QStringLiteral("Load App Preset"), this));
}

QCoro::Task<Outcome> MainPage::applyLayout(int number, std::optional<int> input)
{
    QPointer<MainPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    const Outcome sent = co_await device->applyLayout(number, input);
    if (self && sent)
        showLoadingOverlay(kLayoutOverlaySeconds);
    co_return sent;
}

QWidget *MainPage::videoTab(QWidget *parent)
{
    Device *d = m_device.get();
    sxmatrix::PresetsAreaModel model;
    model.recallUser = [d](int index) { return d->recallUserPreset(index); };
    model.applyLayout = [this](int number, std::optional<int> input) { return applyLayout(number, input); };
    model.inputNames = [d] {
        QStringList names;
        for (const MatrixPort &port : d->inputPorts())
            names << port.name;
        return names;
    };
    model.clearable = true;
    return sxmatrix::routingWithPresets(d, std::move(model), QString(), parent);
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(), portSetupEntry([this] { return openPortNames(); }),
            {kPresetNames, QString(), [this] { return openPresetAliases(kPresetNames); }},
            {QStringLiteral("Save Preset"), QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::Save); }},
            {QStringLiteral("Load Preset"), QString(), [this] { return openPresetChoice(PresetChoiceDialog::Action::Load); }}};
}

} // namespace kelzo::kv641
