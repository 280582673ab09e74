/*
 * Builds the three tabs of the matrix page and binds the audio and CEC controls to the device. A
 * click calls a device setter, whose task goes through change() and detachShown(), while the audio
 * tab draws its state from the device through followChanges(). The CEC buttons show no state and
 * just send. A change of tab starts polling under the new tab's tag.
 */
#include "ui/devices/kv649/main_page.h"

#include "core/services/service_provider.h"
#include "core/devices/kv649/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv649 {

namespace {

sxmatrix::StatusMatrixPageLook kv649Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv649MainPage"));
    look.presetNamesTitle = QStringLiteral("App Presets");
    look.saveTitle = QStringLiteral("Save Preset");
    look.loadTitle = QStringLiteral("Load Preset");
    return look;
}

constexpr int kv649RowsWidth = 1100;

// Indexed by tab: 0 is Video, 1 Audio, 2 CEC. A tab added in the constructor needs its tag at the
// same place here.
const QStringList kTabTags{QStringLiteral("main"), QStringLiteral("audio"), QStringLiteral("cec")};

QPushButton *kv649Toggle(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setMinimumHeight(36);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Shows a state read from the device. setChecked() would emit toggled, so signals are blocked;
// setChosen() then gives the look that goes with the state. In an exclusive group Qt refuses to
// uncheck the checked button; the old one is released when the new one is checked.
void kv649ShowChecked(QPushButton *button, bool on)
{
    const QSignalBlocker quiet(button);
    button->setChecked(on);
    setChosen(button, on);
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv649Look(), parent)
{
    setTabs({
        {QStringLiteral("Video"), QStringLiteral("videocam"), [this](QWidget *p) { return videoTab(p); }},
        {QStringLiteral("Audio"), QStringLiteral("graphic_eq"), [this](QWidget *p) { return audioTab(p); }},
        {QStringLiteral("CEC"), QStringLiteral("power_settings_new"), [this](QWidget *p) { return cecTab(p); }},
    });
}

// An index outside the tag list falls back to the first tag, main.
void MainPage::tabChanging(int index)
{
    startPolling(kTabTags.value(index, kTabTags[0]));
}

QWidget *MainPage::videoTab(QWidget *parent)
{
    MatrixPortListLook look;
    look.title = QStringLiteral("Video Output");
    look.choiceTitle = QStringLiteral("Video Input");
    look.choiceHint = QStringLiteral("test");
    look.presets = false;
    look.outputDividers = true;
    return new MatrixPortListTab(m_device.get(), PortRole::output, look, parent);
}

// Fills one grid row per port number, with the input's source buttons on the left and the output's
// two switches on the right, and collects the widgets in lists that the show function at the end
// walks by index.
QWidget *MainPage::audioTab(QWidget *parent)
{
    auto *content = new QWidget;
    QGridLayout *grid = sxmatrix::headedRows(content, {{QStringLiteral("Audio Settings"), 3}}, 0);
    // The position is the button id and is cast to InputAudio on a click: Off is 0, HDMI 1, Analog
    // 2. Reordering these texts would send a different source from the one shown.
    const QStringList sources{QStringLiteral("Off"), QStringLiteral(" HDMI "), QStringLiteral("Analog")};
    QList<QLabel *> inputNames;
    QList<QLabel *> outputNames;
    QList<QList<QPushButton *>> sourceButtons;
    QList<QPushButton *> analog;
    QList<QPushButton *> spdif;
    // Ports count from 1 in the setters and object names but from 0 in the lists and the device's
    // state: n = 3 calls setInputAudio(3, ...) and is shown from inputs[2].
    for (int n = 1; n <= kPorts; ++n) {
        auto *left = new QVBoxLayout;
        auto *inName = sxmatrix::portRowName(content);
        left->addWidget(inName);
        auto *sourceRow = new QHBoxLayout;
        auto *group = new QButtonGroup(content);
        group->setExclusive(true);
        QList<QPushButton *> buttons;
        for (int m = 0; m < sources.size(); ++m) {
            auto *button = kv649Toggle(sources[m], QStringLiteral("input%1Audio%2").arg(n).arg(m), content);
            group->addButton(button, m);
            sourceRow->addWidget(button);
            buttons << button;
        }
        left->addLayout(sourceRow);
        // idClicked is not emitted by setChecked(), so showing the device's state sends nothing.
        connect(group, &QButtonGroup::idClicked, this, [this, n](int m) {
            detachShown(this, change(m_device->setInputAudio(n, InputAudio(m)), QStringLiteral("Audio source")),
                        QStringLiteral("Audio source"));
        });
        auto *right = new QVBoxLayout;
        auto *outName = sxmatrix::portRowName(content);
        right->addWidget(outName);
        auto *outRow = new QHBoxLayout;
        auto *a = kv649Toggle(QStringLiteral("Analog"), QStringLiteral("output%1Analog").arg(n), content);
        auto *s = kv649Toggle(QStringLiteral(" SPDIF "), QStringLiteral("output%1Spdif").arg(n), content);
        outRow->addWidget(a);
        outRow->addWidget(s);
        right->addLayout(outRow);
        connect(a, &QPushButton::clicked, this, [this, n](bool on) {
            detachShown(this, change(m_device->setAnalogOut(n, on), QStringLiteral("Analog output")), QStringLiteral("Analog output"));
        });
        connect(s, &QPushButton::clicked, this, [this, n](bool on) {
            detachShown(this, change(m_device->setSpdifOut(n, on), QStringLiteral("S/PDIF output")), QStringLiteral("S/PDIF output"));
        });
        // Port 1 sits on row 2, its rule on row 3, port 2 on row 4. Column 1 stays empty as the
        // gap.
        const int line = 2 * n;
        grid->addLayout(left, line, 0);
        grid->addLayout(right, line, 2);
        if (n < kPorts)
            grid->addWidget(sxmatrix::sectionRule(content), line + 1, 0, 1, 3);
        inputNames << inName;
        outputNames << outName;
        sourceButtons << buttons;
        analog << a;
        spdif << s;
    }
    // The two columns with a tenth of the width between them.
    grid->setColumnStretch(0, 9);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 9);
    grid->setRowStretch(2 * kPorts + 1, 1);
    // The lists are captured by value, so they outlast this function; the widgets in them belong
    // to content. The device is a plain pointer here, and m_device has to keep it alive while show
    // can run.
    const auto show = [d = m_device.get(), inputNames, outputNames, sourceButtons, analog, spdif] {
        for (int i = 0; i < kPorts; ++i) {
            inputNames[i]->setText(d->inputPorts().value(i).name);
            outputNames[i]->setText(d->outputPorts().value(i).name);
            for (int m = 0; m < sourceButtons[i].size(); ++m)
                kv649ShowChecked(sourceButtons[i][m], int(d->audio().inputs[i]) == m);
            kv649ShowChecked(analog[i], d->audio().analogOut[i]);
            kv649ShowChecked(spdif[i], d->audio().spdifOut[i]);
        }
    };
    sxmatrix::followChanges(m_device.get(), content, show);
    return sxmatrix::centredRowsScroll(content, kv649RowsWidth, parent);
}

// Two displays on rows 2 and 3, with an On and an Off button each. The label and object name count
// from 1 but setDisplayPower() is given 0 or 1: display2Off calls setDisplayPower(1, false).
QWidget *MainPage::cecTab(QWidget *parent)
{
    auto *content = new QWidget;
    QGridLayout *grid = sxmatrix::headedRows(content, {{QStringLiteral("CEC")}, {QStringLiteral("Control"), 2}});
    // Fixed labels: they do not follow the port names.
    for (int display = 0; display < 2; ++display) {
        const int line = 2 + display;
        grid->addWidget(new QLabel(QStringLiteral("Out%1").arg(display + 1), content), line, 0);
        for (const bool on : {true, false}) {
            auto *button = new QPushButton(on ? QStringLiteral("Turn On") : QStringLiteral("Turn Off"), content);
            button->setObjectName(QStringLiteral("display%1%2").arg(display + 1).arg(on ? QStringLiteral("On") : QStringLiteral("Off")));
            button->setIcon(materialIcon(QStringLiteral("power_settings_new"), on ? colorScheme().success : colorScheme().error));
            button->setMinimumHeight(40);
            grid->addWidget(button, line, on ? 1 : 2);
            connect(button, &QPushButton::clicked, this, [this, display, on] {
                detachShown(this, change(m_device->setDisplayPower(display, on), QStringLiteral("Display power")),
                            QStringLiteral("Display power"));
            });
        }
    }
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);
    return sxmatrix::centredRowsScroll(content, kv649RowsWidth, parent);
}

} // namespace kelzo::kv649
