/*
 * Builds the control sections that the user lock allows and wires them to the device. A slider
 * rewrites its label at every value change but sends the level only on release, so a drag does not
 * flood the device with commands. Output, CEC and reboot commands look the decoder up through
 * decoder() at the moment they are sent, not from the copy taken at construction. Widgets of a
 * withheld section stay null, so code outside a section's own handlers must test them first.
 */
#include "ui/devices/kv670/decoder_controls.h"

#include "core/devices/framework/user_lock.h"
#include "core/devices/kv670/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/confirm_choice.h"
#include "ui/devices/kinds/avip_controller/output_controls.h"
#include "ui/devices/kinds/avip_controller/level_slider.h"
#include "ui/widgets/detach_shown.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv670 {

using avip::LevelSlider;

namespace {

QToolButton *iconButton(const QString &icon, const QColor &colour, const QString &tip, const QString &name, QWidget *parent)
{
    QToolButton *button = avip::controlIconButton(icon, tip, name, parent, colour);
    // Focus comes by Tab and by click; a tool button's default is Tab alone.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A caption over a framed box at most 300 wide; the box's row is returned.
QHBoxLayout *section(QVBoxLayout *column, const QString &caption, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QFrame *frame = avip::captionedCard(layout, caption, box);
    frame->setMaximumWidth(300);
    column->addWidget(box, 1);
    // The row becomes the frame's own layout, so parentWidget() on the result gives the frame,
    // which the callers use as parent for their widgets.
    return new QHBoxLayout(frame);
}

LevelSlider *levelSlider(int level, const QString &name, QWidget *parent)
{
    auto *slider = new LevelSlider(level, parent);
    slider->setObjectName(name);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

QLabel *valueLabel(int level, QWidget *parent)
{
    auto *label = new QLabel(LevelSlider::levelText(level), parent);
    // Keeps room for "100.0" plus 4 pixels, so the slider beside the label does not change its
    // length as shorter and longer texts alternate.
    label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("100.0")) + 4);
    return label;
}

} // namespace

DecoderControls::DecoderControls(ServiceProvider &services, Device &device, avip::Decoder decoder,
                                 std::optional<avip::Encoder> audioSource, QWidget *parent)
    : QWidget(parent), m_device(device), m_decoder(std::move(decoder)), m_source(std::move(audioSource))
{
    setObjectName(QStringLiteral("decoderControls"));
    // Must exist before the sections are added, since they cast layout() to QVBoxLayout without a
    // check.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (checkUserLock(services, device.item, QStringLiteral("nativeInputAnalogVolume")))
        addInputSettings();
    if (checkUserLock(services, device.item, QStringLiteral("nativeOutputAnalogVolume")))
        addOutputSettings();
    if (checkUserLock(services, device.item, QStringLiteral("cecOutput")))
        addCec();
    column->addStretch(0);
}

avip::Decoder DecoderControls::decoder() const
{
    const avip::ControllerState state = m_device.controllerState();
    // The true name is the search key, or the alias when there is no true name. A decoder no
    // longer listed falls back to the copy from construction, so callers get a usable record in
    // either case. The result is returned by value because `live` points into the local state.
    const avip::Decoder *live = state.decoderNamed(m_decoder.trueName.isEmpty() ? m_decoder.alias : m_decoder.trueName);
    return live ? *live : m_decoder;
}

void DecoderControls::addInputSettings()
{
    QHBoxLayout *row = section(static_cast<QVBoxLayout *>(layout()), QStringLiteral("Input Settings"), QStringLiteral("inputSettings"), this);
    QWidget *frame = row->parentWidget();
    row->addWidget(new QLabel(QStringLiteral("Analog In"), frame));
    // With no audio source there is no level to read, so the slider starts at 100.
    const int level = m_source ? m_device.inputVolume(*m_source) : 100;
    m_input = levelSlider(level, QStringLiteral("inputVolumeSlider"), frame);
    m_inputValue = valueLabel(level, frame);
    row->addWidget(m_input, 1);
    row->addWidget(m_inputValue);
    // Follows each movement, also while dragging, and touches the text alone.
    connect(m_input, &QSlider::valueChanged, this, [this](int level) { m_inputValue->setText(LevelSlider::levelText(level)); });
    connect(m_input, &LevelSlider::levelReleased, this, [this](int level) {
        // Without an encoder the level has no unit to go to.
        if (m_source)
            m_device.setInputVolume(*m_source, level);
    });
}

void DecoderControls::addOutputSettings()
{
    QHBoxLayout *row = section(static_cast<QVBoxLayout *>(layout()), QStringLiteral("Output Settings"), QStringLiteral("outputSettings"), this);
    QWidget *frame = row->parentWidget();
    // A decoder that reports no volume is shown at 100.
    const int level = decoder().volume.value_or(100);
    m_down = iconButton(QStringLiteral("volume_down"), QColor(), QStringLiteral("Volume Down"), QStringLiteral("volumeDownButton"), frame);
    m_up = iconButton(QStringLiteral("volume_up"), QColor(), QStringLiteral("Volume Up"), QStringLiteral("volumeUpButton"), frame);
    m_output = levelSlider(level, QStringLiteral("outputVolumeSlider"), frame);
    m_outputValue = valueLabel(level, frame);
    row->addWidget(m_down);
    row->addWidget(m_output, 1);
    row->addWidget(m_outputValue);
    row->addWidget(m_up);
    connect(m_output, &QSlider::valueChanged, this, [this](int level) { m_outputValue->setText(LevelSlider::levelText(level)); });
    // Looks the decoder up at release, so the level goes to the record as it is then.
    connect(m_output, &LevelSlider::levelReleased, this, [this](int level) { m_device.setVolume(decoder(), level); });
    // `up` is worked out for each button as it is connected: false for m_down, true for m_up.
    // After the step the level is read back from the device's state and not calculated here, so
    // the slider shows what the device holds.
    for (QToolButton *button : {m_down, m_up})
        connect(button, &QToolButton::clicked, this, [this, up = button == m_up] {
            m_device.stepVolume(decoder(), up);
            showOutputLevel(decoder().volume.value_or(100));
        });
}

void DecoderControls::showOutputLevel(int level)
{
    // The blocker silences valueChanged, which otherwise updates the label, so the label is set by
    // hand below. Both widgets must exist; the step buttons that lead here are made together with
    // them.
    const QSignalBlocker quiet(m_output);
    m_output->setValue(level);
    m_outputValue->setText(LevelSlider::levelText(level));
}

void DecoderControls::addCec()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("cecControls"));
    setCard(frame);
    frame->setMaximumWidth(300);
    auto *row = new QHBoxLayout(frame);
    m_cecOn = iconButton(QStringLiteral("power_settings_new"), QColor(0x43, 0xA0, 0x47), QStringLiteral("CEC Power On"),
                         QStringLiteral("cecOnButton"), frame);
    m_cecOff = iconButton(QStringLiteral("settings_power"), QColor(0xE5, 0x39, 0x35), QStringLiteral("CEC Power Off"),
                          QStringLiteral("cecOffButton"), frame);
    m_reboot = iconButton(QStringLiteral("restart_alt"), QColor(), QStringLiteral("Reboot Decoder"), QStringLiteral("rebootButton"), frame);
    // One stretch before each button and one after the last give equal gaps: three buttons, four
    // stretches.
    for (QToolButton *button : {m_cecOn, m_cecOff, m_reboot}) {
        row->addStretch(1);
        row->addWidget(button);
    }
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addWidget(frame, 1, Qt::AlignTop);
    connect(m_cecOn, &QToolButton::clicked, this, [this] { m_device.cec(CecAction::onetouchplay, decoder()); });
    connect(m_cecOff, &QToolButton::clicked, this, [this] { m_device.cec(CecAction::standby, decoder()); });
    // The click handler cannot wait for an answer, so the coroutine is handed over to run on its
    // own.
    connect(m_reboot, &QToolButton::clicked, this, [this] { detachShown(this, confirmReboot(), QStringLiteral("Rebooting a decoder")); });
}

QCoro::Task<void> DecoderControls::confirmReboot()
{
    // The controls may be deleted while the question is open. After the wait, `self` tells whether
    // `this` still exists, and it has to be tested before any member is used.
    QPointer<DecoderControls> self(this);
    const bool confirmed = co_await avip::confirmChoice(this, QStringLiteral("rebootDialog"), QStringLiteral("Reboot Decoder"),
                                                  QStringLiteral("Are you sure you want to reboot the decoder?"), QStringLiteral("Reboot"));
    if (!confirmed || !self)
        co_return;
    // The decoder is looked up after the answer, so changes made while the dialog was open are
    // taken into account.
    m_device.rebootUnit(decoder(), false);
}

} // namespace kelzo::kv670
