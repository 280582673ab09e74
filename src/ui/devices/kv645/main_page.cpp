#include "ui/devices/kv645/main_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv645/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/devices/kv645/output_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kelzo::kv645 {

namespace {

sxmatrix::StatusMatrixPageLook kv645Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv645MainPage"));
    look.thrownPrefix = QStringLiteral("Change failed: ");
    look.report = sxmatrix::sentOrProblem;
    look.presetNamesTitle = QStringLiteral("App Presets");
    look.saveTitle = QStringLiteral("Save Preset");
    look.loadTitle = QStringLiteral("Load Preset");
    return look;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv645Look(), parent)
{
    Device *d = m_device.get();
    setTabs({
        {QStringLiteral("Routing"), QStringLiteral("directions"),
         [d, look = routingLook()](QWidget *p) -> QWidget * { return new MatrixPortListTab(d, PortRole::output, look, p); }},
        {QStringLiteral("Input"), QStringLiteral("input"),
         [d, look = inputLook()](QWidget *p) -> QWidget * { return new MatrixPortListTab(d, PortRole::output, look, p); }},
        {QStringLiteral("Output"), QStringLiteral("output"), [this, d](QWidget *p) -> QWidget * {
             return new OutputTab(d, [this](QCoro::Task<Outcome> sending) { return change(std::move(sending)); }, p);
         }},
    });
}

MatrixPortListLook MainPage::routingLook()
{
    MatrixPortListLook look;
    look.columnTitles = {QStringLiteral("Video Output"), QStringLiteral("POC Control"), QStringLiteral("Video Input")};
    look.presets = false;
    look.lists = [](const MatrixPort &port) { return port.port <= kRoutedOutputs; };
    look.rowExtraKey = [](const MatrixPort &) { return QStringLiteral("poc"); };
    look.rowExtra = [this](const MatrixPort &port, QWidget *parent) { return powerOverCable(port.port, parent); };
    look.extraPlace = MatrixPortListLook::ExtraPlace::beforeChoice;
    look.runChange = [this](QCoro::Task<Outcome> sending) { return change(std::move(sending)); };
    return look;
}

MatrixPortListLook MainPage::inputLook()
{
    MatrixPortListLook look = routingLook();
    look.columnTitles = {QStringLiteral("Video Output"), QStringLiteral("Video Input"), QStringLiteral("Audio Embed")};
    look.rowExtraKey = [](const MatrixPort &) { return QStringLiteral("embed"); };
    // Output n's row carries input n's audio embedding.
    look.rowExtra = [this](const MatrixPort &port, QWidget *parent) { return audioEmbed(port.port, parent); };
    look.extraPlace = MatrixPortListLook::ExtraPlace::afterChoice;
    return look;
}

// "On" and "Off" show no state: the matrix does not report power over cable.
QWidget *MainPage::powerOverCable(int output, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("poc%1").arg(output));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (const bool on : {true, false}) {
        auto *button = new QPushButton(on ? QStringLiteral("On") : QStringLiteral("Off"), box);
        button->setObjectName(on ? QStringLiteral("pocOn") : QStringLiteral("pocOff"));
        button->setIcon(materialIcon(on ? QStringLiteral("power") : QStringLiteral("power_off"),
                                     on ? colorScheme().success : colorScheme().error));
        button->setMinimumHeight(36);
        if (!on)
            setButtonKind(button, ButtonKind::destructive);
        button->setToolTip(QStringLiteral("Power over cable of output %1 %2").arg(output).arg(on ? QStringLiteral("on") : QStringLiteral("off")));
        connect(button, &QPushButton::clicked, this, [this, output, on] {
            detachShown(this, change(m_device->setPowerOverCable(output, on)), QStringLiteral("Power over cable"));
        });
        row->addWidget(button);
    }
    return box;
}

QWidget *MainPage::audioEmbed(int input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *toggle = new ToggleSwitch(QString(), box);
    toggle->setObjectName(QStringLiteral("audioEmbed%1").arg(input));
    toggle->setToolTip(QStringLiteral("Audio embedding of input %1").arg(input));
    row->addWidget(toggle, 0, Qt::AlignCenter);
    const auto show = [d = m_device.get(), toggle, input] {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(d->switches().audioEmbed[input - 1]);
    };
    sxmatrix::followChanges(m_device.get(), toggle, show);
    connect(toggle, &QCheckBox::clicked, this, [this, input](bool on) {
        detachShown(this, change(m_device->setAudioEmbed(input, on)), QStringLiteral("Audio embedding"));
    });
    return box;
}

} // namespace kelzo::kv645
