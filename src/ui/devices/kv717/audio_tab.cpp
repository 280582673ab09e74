/*
 * Builds the audio controls and keeps them in step with the splicer state. A press or an entered
 * delay becomes an action handed to the change callback, together with a hold time; the widgets do
 * not store the new value themselves. Each change signal of the device runs show(), which redraws
 * speakers, delays and channel buttons from the reported state.
 */
#include "ui/devices/kv717/audio_tab.h"

#include "core/devices/kv717/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv717/digits_field.h"
#include "ui/devices/kv717/splicer_panel.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv717 {

AudioTab::AudioTab(Device *device, SplicerChange change, QWidget *parent)
    : QWidget(parent), m_device(device), m_change(std::move(change))
{
    setObjectName(QStringLiteral("kv717AudioTab"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *delays = new SplicerPanel(QStringLiteral("Audio Output Delay"), this, Qt::AlignCenter);
    auto *scroll = new QScrollArea(delays);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    auto *rows = new QWidget;
    auto *columns = new QHBoxLayout(rows);
    columns->setContentsMargins(0, 0, 0, 0);
    // The larger half of the outputs on the left.
    const int leftCount = (kOutputs + 1) / 2;
    QGridLayout *grid = nullptr;
    for (int o = 1; o <= kOutputs; ++o) {
        // A new grid starts at the first output and at the first of the right half. With 9 outputs
        // leftCount is 5, so grids start at 1 and 6, and output 6 lands in row 0 of the second.
        if (o == 1 || o == leftCount + 1) {
            // No grid exists before the first column, so the dividing line comes only between
            // columns.
            if (grid) {
                auto *rule = new QFrame(rows);
                rule->setFrameShape(QFrame::VLine);
                setDivider(rule);
                columns->addWidget(rule);
            }
            grid = new QGridLayout;
            grid->setColumnStretch(2, 1);
            grid->setAlignment(Qt::AlignTop);
            columns->addLayout(grid, 1);
        }
        const int row = o <= leftCount ? o - 1 : o - leftCount - 1;
        auto *label = new QLabel(QStringLiteral("Out %1").arg(o), rows);
        auto *speaker = new QPushButton(rows);
        speaker->setObjectName(QStringLiteral("audio%1").arg(o));
        speaker->setAccessibleName(QStringLiteral("Audio of output %1").arg(o));
        setButtonKind(speaker, ButtonKind::bare);
        auto *field = new DigitsField(QStringLiteral("delay%1").arg(o), rows);
        field->setAccessibleName(QStringLiteral("Audio delay of output %1").arg(o));
        grid->addWidget(label, row, 0);
        grid->addWidget(speaker, row, 1);
        grid->addWidget(field, row, 2);
        // Appended in output order, which show() relies on: output 3 is at index 2 in both lists.
        m_speakers << speaker;
        m_delays << field;
        connect(speaker, &QPushButton::clicked, this, [this, o] {
            // Read at the moment of the click, not when the button is built, so the press inverts
            // the latest reported state. Anything other than "1" counts as off and is switched on.
            const bool on = m_device->splicer().audio(o) != QLatin1String("1");
            // The action captures the device pointer rather than the tab, so running it does not
            // touch the tab's members.
            Device *d = m_device;
            m_change(kHold_ms, [d, o, on] { return d->setAudio(o, on); }, QStringLiteral("Audio"));
        });
        connect(field, &QLineEdit::returnPressed, this, [this, o, field] {
            const QString digits = field->text();
            // Enter in an empty field sends nothing; the delay stays as it is.
            if (digits.isEmpty())
                return;
            Device *d = m_device;
            m_change(kHold_ms, [d, o, digits] { return d->setDelay(o, digits); }, QStringLiteral("Audio delay"));
        });
    }
    // The scroll area takes ownership of rows, which had no parent until here. The layout is
    // already set, as QScrollArea needs it to be to show the contents.
    scroll->setWidget(rows);
    delays->content()->addWidget(scroll, 1);

    auto *input = new SplicerPanel(QStringLiteral("Audio Input (HDMI 4)"), this, Qt::AlignCenter);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(0);
    m_stereo = new QPushButton(QStringLiteral("2.0"), input);
    m_surround = new QPushButton(QStringLiteral("5.1"), input);
    // The loop index is also the code sent to the device: 0 for 2.0 and 1 for 5.1. show() compares
    // the reported channel with the same codes.
    for (int layoutCode = 0; layoutCode < 2; ++layoutCode) {
        QPushButton *button = layoutCode == 0 ? m_stereo : m_surround;
        button->setObjectName(layoutCode == 0 ? QStringLiteral("channel20") : QStringLiteral("channel51"));
        button->setCheckable(true);
        button->setMinimumSize(72, 40);
        pair->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, layoutCode] {
            Device *d = m_device;
            m_change(kHold_ms, [d, layoutCode] { return d->setChannel(layoutCode); }, QStringLiteral("Channel layout"));
        });
    }
    input->content()->addLayout(pair);
    input->content()->addStretch(1);
    layout->addWidget(delays, 1);
    layout->addWidget(input, 0);
    layout->addStretch(0);

    connect(m_device, &DeviceObject::changed, this, [this](DeviceChanges) { show(); });
    // Fills the widgets from the state already held, without waiting for the first change signal.
    show();
}

// Hides QWidget::show(), which is not virtual: a call inside this class refreshes the contents,
// while a call through a QWidget pointer makes the tab visible.
void AudioTab::show()
{
    const SplicerState &s = m_device->splicer();
    for (int o = 1; o <= m_speakers.size(); ++o) {
        const bool on = s.audio(o) == QLatin1String("1");
        m_speakers[o - 1]->setIcon(materialIcon(on ? QStringLiteral("volume_up") : QStringLiteral("volume_off")));
        m_speakers[o - 1]->setToolTip(on ? QStringLiteral("Audio on; press to turn it off") : QStringLiteral("Audio off; press to turn it on"));
        // The reported delay goes into the placeholder, so a refresh never overwrites digits being
        // typed. It is visible while the field is empty.
        m_delays[o - 1]->setPlaceholderText(s.delay(o));
    }
    const std::optional<int> channel = s.channel();
    for (QPushButton *button : {m_stereo, m_surround}) {
        // An empty optional equals neither 0 nor 1, so both buttons are unchecked while no channel
        // is reported.
        const bool chosen = channel == (button == m_stereo ? 0 : 1);
        const QSignalBlocker quiet(button);
        // A click toggles a checkable button at once; this puts it back to what the device
        // reports. setChecked emits toggled, not clicked, so no command is sent from here, and the
        // blocker silences toggled as well.
        button->setChecked(chosen);
        setChosen(button, chosen);
    }
}

} // namespace kelzo::kv717
