#include "ui/devices/kv676/main_page.h"

#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv676/app_preset_sender.h"
#include "core/devices/kv676/device.h"
#include "core/services/service_provider.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv676/audio_tab.h"
#include "ui/devices/kv676/input_tab.h"
#include "ui/devices/kv676/presets_dialog.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace kelzo::kv676 {

namespace {

// A cell as wide as its column title, the control in its middle.
QWidget *kv676Centred(QWidget *control, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    control->setParent(cell);
    line->addWidget(control, 0, Qt::AlignCenter);
    return cell;
}

// One dot per output, filled once the output was sent.
QString kv676Progress(int sent)
{
    QString dots;
    for (int o = 0; o < AppPresetSender::kOutputs; ++o)
        dots += o < sent ? QChar(0x25CF) : QChar(0x25CB);
    return QStringLiteral("Sending the preset's routing: %1 of %2 outputs\n").arg(sent).arg(AppPresetSender::kOutputs) + dots;
}

sxmatrix::StatusMatrixPageLook kv676Look()
{
    return sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv676MainPage"));
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv676Look(), parent)
{
    Device *d = m_device.get();
    setTabs({
        {QStringLiteral("Video"), QStringLiteral("video_settings"), [this](QWidget *p) { return videoTab(p); }},
        {QStringLiteral("Audio"), QStringLiteral("music_video"), [this, d](QWidget *p) -> QWidget * { return new AudioTab(d, this, p); }},
        {QStringLiteral("Input"), QStringLiteral("input"), [this, d](QWidget *p) -> QWidget * { return new InputTab(d, this, p); }},
    });
}

MainPage::~MainPage()
{
    if (m_overlay)
        closeAllSnackbars();
}

QCoro::Task<void> MainPage::change(QCoro::Task<Outcome> sending, Report report)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    // A hold of its own: after quick changes the poll resumes a second after the last send.
    auto hold = std::make_shared<DeviceObject::PollHold>(device->holdPolling());
    Outcome sent;
    try {
        sent = co_await std::move(sending);
    } catch (const std::exception &error) {
        sent = Outcome::failure(errorText(error));
    }
    QTimer::singleShot(kChangeHold_ms, device.get(), [hold] { hold->release(); });
    if (!self)
        co_return;
    if (report == Report::sent)
        showNSnackbar(this, sent ? QStringLiteral("Command sent") : QStringLiteral("Communication error"));
    else if (!sent)
        showNSnackbar(this, sent.problem);
}

QCoro::Task<void> MainPage::openPresets(bool app)
{
    QPointer<MainPage> self(this);
    auto *dialog = new PresetsDialog(m_device.get(), app ? PresetsDialog::Kind::app : PresetsDialog::Kind::device,
                                     [this](std::unique_ptr<AppPresetSender> loaded) { m_loaded = std::move(loaded); }, this);
    const int result = co_await execAsync(dialog);
    if (!self || result != PresetsDialog::kLoaded || !m_loaded)
        co_return;
    m_device->announce(DeviceChange::status);
    sendAppPreset(std::move(m_loaded));
}

void MainPage::sendAppPreset(std::unique_ptr<AppPresetSender> sender)
{
    m_run = std::move(sender);
    AppPresetSender *run = m_run.get();
    QPointer<AppPresetSender> guard(run);
    m_overlay = showProgressOverlay(kv676Progress(0), [guard] {
        if (guard)
            guard->cancel();
    });
    connect(run, &AppPresetSender::progressed, this, [this](int sent) {
        if (m_overlay)
            setProgressMessage(m_overlay, kv676Progress(sent));
    });
    connect(run, &AppPresetSender::finished, this, [this](bool) {
        if (m_overlay)
            closeAllSnackbars();
    });
    run->start();
}

QCoro::Task<void> MainPage::openPortNames()
{
    QPointer<MainPage> self(this);
    const int result = co_await execAsync(new PortNamesDialog(m_device.get(), QStringLiteral("Input/Output Setup"), this));
    if (self && result == QDialog::Accepted)
        m_device->announce(DeviceChange::names);
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(),
            portSetupEntry([this] { return openPortNames(); }),
            {QStringLiteral("Device Presets"), QString(), [this] { return openPresets(false); }},
            {QStringLiteral("App Presets"), QString(), [this] { return openPresets(true); }},
            aboutEntry()};
}

QWidget *MainPage::videoTab(QWidget *parent)
{
    Device *d = m_device.get();
    MatrixPortListLook look;
    look.columnTitles = {QStringLiteral("Output"), QStringLiteral("Input"), QStringLiteral("HDMI")};
    look.routeAllRow = QStringLiteral("All");
    look.choiceHint = QStringLiteral("-");
    look.markShownChoice = true;
    look.presets = false;
    look.extraPlace = MatrixPortListLook::ExtraPlace::afterChoice;
    look.runChange = [this](QCoro::Task<Outcome> sending) { return change(std::move(sending)); };
    look.rowExtraKey = [](const MatrixPort &) { return QStringLiteral("hdmi"); };
    look.rowExtra = [this, d](const MatrixPort &port, QWidget *p) -> QWidget * {
        auto *toggle = new ToggleSwitch(QString(), p);
        const int o = port.port;
        toggle->setObjectName(QStringLiteral("videoHdmi%1").arg(o));
        toggle->setToolTip(QStringLiteral("Video of output %1").arg(o));
        connect(toggle, &QCheckBox::clicked, this, [this, d, o](bool on) {
            detachShown(this, change(d->setOutputOn(o, on)), QStringLiteral("HDMI"));
        });
        sxmatrix::followChanges(d, toggle, [d, toggle, o] {
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(d->outputOn(o));
        });
        return kv676Centred(toggle, p);
    };
    look.routeAllExtra = [this, d](QWidget *p) -> QWidget * {
        QComboBox *onOff = sxmatrix::allPortsMenu(QStringLiteral("videoAllHdmi"), p);
        sxmatrix::addOnOff(onOff);
        connect(onOff, &QComboBox::activated, this, [this, d, onOff](int index) {
            const bool on = onOff->itemData(index).toBool();
            sxmatrix::clearChoice(onOff);
            detachShown(this, change(d->setOutputOn(kAllPorts, on)), QStringLiteral("HDMI"));
        });
        return kv676Centred(onOff, p);
    };
    return new MatrixPortListTab(d, PortRole::output, look, parent);
}

} // namespace kelzo::kv676
