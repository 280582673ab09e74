/*
 * Three groups of controls turn clicks into calls on a controller they hold by reference, which
 * must therefore outlive them. The LED and reboot tools and the audio source keep their own copy
 * of the unit; without one they shrink to nothing and their buttons stay null. The volume group
 * instead asks its accessor for the decoder at each send. Its drags, track taps, keys and buttons
 * all leave the volume sent in m_volume, from which the next button step counts. A reboot is the
 * one action that waits for an answer first.
 */
#include "ui/devices/kinds/avip_controller/output_controls.h"

#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/confirm_choice.h"
#include "ui/devices/kinds/avip_controller/level_slider.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::avip {

QToolButton *controlIconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent,
                               const QColor &colour)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // An invalid colour, which is the default argument, leaves the tint and size to materialIcon's
    // own defaults.
    button->setIcon(colour.isValid() ? materialIcon(icon, colour, 28) : materialIcon(icon));
    button->setIconSize(QSize(28, 28));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

QFrame *captionedCard(QVBoxLayout *column, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    setTextRole(label, TextRole::strong);
    column->addWidget(label);
    auto *box = new QFrame(parent);
    setCard(box);
    column->addWidget(box);
    // Takes the spare height, so that the card is not stretched when its neighbour in the dialog
    // is taller.
    column->addStretch(1);
    return box;
}

UnitIdentifyTools::UnitIdentifyTools(AvipController &controller, std::optional<Unit> unit, bool isEncoder, QWidget *parent)
    : QFrame(parent), m_controller(controller), m_unit(std::move(unit)), m_encoder(isEncoder)
{
    setObjectName(isEncoder ? QStringLiteral("encoderTools") : QStringLiteral("decoderTools"));
    if (!m_unit) {
        // Besides being hidden it has no size, so it stays invisible even if it is shown later.
        // The early return leaves the button pointers null, so users of the getters must allow for
        // that.
        setFixedSize(0, 0);
        hide();
        return;
    }
    setCard(this);
    auto *row = new QHBoxLayout(this);
    m_identify = controlIconButton(QStringLiteral("highlight"), QStringLiteral("Identify (flash LED)"), QStringLiteral("identifyButton"), this);
    m_solid = controlIconButton(QStringLiteral("highlight_off"), QStringLiteral("LED solid"), QStringLiteral("ledSolidButton"), this);
    m_reboot = controlIconButton(QStringLiteral("restart_alt"), QStringLiteral("Reboot ") + unitWord(), QStringLiteral("rebootButton"), this);
    // A stretch before each button and one after the last space the three evenly across the card.
    for (QToolButton *button : {m_identify, m_solid, m_reboot}) {
        row->addStretch(1);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(m_identify, &QToolButton::clicked, this, [this] { sendLed(true); });
    connect(m_solid, &QToolButton::clicked, this, [this] { sendLed(false); });
    connect(m_reboot, &QToolButton::clicked, this, [this] { detachShown(this, confirmReboot(), QStringLiteral("Rebooting a unit")); });
}

QString UnitIdentifyTools::unitWord() const
{
    return m_encoder ? QStringLiteral("Encoder") : QStringLiteral("Decoder");
}

void UnitIdentifyTools::sendLed(bool on)
{
    if (m_unit)
        m_controller.identify(*m_unit, m_encoder, on);
}

QCoro::Task<void> UnitIdentifyTools::confirmReboot()
{
    // The dialog can outlive this widget, so the pointer is taken before the wait and checked
    // after it.
    QPointer<UnitIdentifyTools> self(this);
    const QString word = unitWord();
    const bool confirmed = co_await confirmChoice(this, QStringLiteral("rebootDialog"), QStringLiteral("Reboot ") + word,
                                                  QStringLiteral("Are you sure you want to reboot this ") + word + QLatin1Char('?'),
                                                  QStringLiteral("Reboot"));
    // The order matters: m_unit belongs to this widget, so it may be read only once `self` is
    // known to be alive.
    if (!confirmed || !self || !m_unit)
        co_return;
    m_controller.rebootUnit(*m_unit, m_encoder);
}

EncAudioSourceControls::EncAudioSourceControls(AvipController &controller, std::optional<Encoder> encoder, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_encoder(std::move(encoder))
{
    setObjectName(QStringLiteral("encAudioSource"));
    if (!m_encoder) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QFrame *box = captionedCard(column, QStringLiteral("Input Audio"), this);
    auto *row = new QHBoxLayout(box);
    m_hdmi = new QPushButton(QStringLiteral("HDMI"), box);
    m_hdmi->setObjectName(QStringLiteral("hdmiButton"));
    m_analog = new QPushButton(QStringLiteral("Analog"), box);
    m_analog->setObjectName(QStringLiteral("analogButton"));
    row->addWidget(m_hdmi);
    row->addWidget(m_analog);
    row->addStretch(1);
    connect(m_hdmi, &QPushButton::clicked, this, [this] { choose(AudioInput::hdmi); });
    connect(m_analog, &QPushButton::clicked, this, [this] { choose(AudioInput::analog); });
    // Needs both buttons, so it comes after they are made.
    showSource();
}

void EncAudioSourceControls::choose(AudioInput input)
{
    // When nothing was sent, the return keeps the marked button as it was.
    if (!m_encoder || m_controller.setAudioInput(*m_encoder, input) == Press::notSent)
        return;
    // The own copy is updated at once, so the buttons follow the click without waiting for the
    // device to report back.
    m_encoder->audioSource = input == AudioInput::analog ? QStringLiteral("ANALOG") : QStringLiteral("HDMI");
    showSource();
}

void EncAudioSourceControls::showSource()
{
    // The comparison ignores case. A missing source, or one with another name, is shown as HDMI.
    const bool analog = m_encoder && m_encoder->audioSource.value_or(QString()).toUpper() == QLatin1String("ANALOG");
    setChosen(m_hdmi, !analog);
    setChosen(m_analog, analog);
}

// m_volume is read through m_decoder, which works because m_decoder is declared before it;
// swapping the two fields would call an accessor not yet built. The accessor must be callable from
// here on.
OutputVolumeControls::OutputVolumeControls(AvipController &controller, DecoderAccess decoder, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_decoder(std::move(decoder)), m_volume(volumeOf(m_decoder()))
{
    setObjectName(QStringLiteral("outputVolume"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QFrame *box = captionedCard(column, QStringLiteral("Output Settings"), this);
    auto *outer = new QHBoxLayout(box);
    auto *inner = new QWidget(box);
    inner->setMaximumWidth(300);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    m_down = controlIconButton(QStringLiteral("volume_down"), QStringLiteral("Volume Down"), QStringLiteral("volumeDownButton"), inner);
    m_up = controlIconButton(QStringLiteral("volume_up"), QStringLiteral("Volume Up"), QStringLiteral("volumeUpButton"), inner);
    m_slider = new LevelSlider(m_volume, inner);
    m_slider->setObjectName(QStringLiteral("volumeSlider"));
    m_value = new QLabel(inner);
    m_value->setObjectName(QStringLiteral("volumeValue"));
    // Wide enough for the longest text, so the label does not change width as the level moves
    // between "0.0" and "100.0".
    m_value->setMinimumWidth(QFontMetrics(m_value->font()).horizontalAdvance(QStringLiteral("100.0")) + 4);
    m_value->setVisible(false);
    row->addWidget(m_down);
    row->addWidget(m_slider, 1);
    row->addWidget(m_value);
    row->addWidget(m_up);
    outer->addWidget(inner);

    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_slider->markTouched();
        m_value->setVisible(true);
    });
    // LevelSlider connected its own handler first, and its correction can emit sliderMoved(50)
    // from within sliderMoved(47). The 47 then reaches this slot last, and snapping it here keeps
    // the label at "50.0".
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int value) { m_value->setText(LevelSlider::levelText(LevelSlider::snapped(value))); });
    // A drag sends once, at its end, not at each step on the way.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_value->setVisible(false);
        sendVolume(m_slider->value());
    });
    // A tap on the track or a key moves it by a step and sends at once.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Moves of a held handle are left to sliderReleased; without this check a drag would send
        // at every move.
        if (action == QAbstractSlider::SliderMove || m_slider->isSliderDown())
            return;
        m_slider->markTouched();
        // actionTriggered comes before the slider takes its new value: a right arrow at 50 still
        // reads 50 here, and 60 once the queued call runs. With `this` as the context, the call is
        // dropped if the controls are deleted first.
        QMetaObject::invokeMethod(this, [this] { sendVolume(m_slider->value()); }, Qt::QueuedConnection);
    });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-LevelSlider::kStep); });
    connect(m_up, &QToolButton::clicked, this, [this] { step(LevelSlider::kStep); });
}

void OutputVolumeControls::sendVolume(int volume)
{
    m_volume = volume;
    m_controller.setVolume(m_decoder(), volume);
}

void OutputVolumeControls::step(int delta)
{
    // Counts from the last volume without snapping it: 75 goes up to 85, and 95 stops at 100.
    m_volume = std::clamp(m_volume + delta, 0, 100);
    // Blocked so that listeners do not take the button's step for a move of the slider; the handle
    // still moves, as its repaint needs no signal.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(m_volume);
    m_controller.setVolume(m_decoder(), m_volume);
}

} // namespace kelzo::avip
