#include "ui/devices/kv641/main_page.h"

#include "core/devices/kv641/device.h"
#include "ui/devices/kinds/status_matrix/presets_area.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QPointer>

namespace kelzo::kv641 {

namespace {

sxmatrix::StatusMatrixPageLook kv641Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv641MainPage"));
    look.presetNamesTitle = QStringLiteral("App Presets");
    return look;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv641Look(), parent)
{
    setTabs({{QStringLiteral("Video"), QStringLiteral("route"), [this](QWidget *p) { return videoTab(p); }}});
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

} // namespace kelzo::kv641
