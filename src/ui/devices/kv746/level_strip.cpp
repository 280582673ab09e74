/*
 * Keeps the slider, the number box and the device's stored level in step, and sends the user's
 * changes to the matrix. A move or a typed level is written to the device object first and then
 * goes out through sendVolume, whose failure path puts m_confirmed back. m_settingSlider and
 * m_settingText are raised around the strip's own writes to the widgets, so that their change
 * signals are not taken for user input. Changes made elsewhere come in through follow, which
 * leaves text being typed alone.
 */
#include "ui/devices/kv746/level_strip.h"

#include "core/devices/kv746/device.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/number_field.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <limits>

namespace kelzo::kv746 {

namespace {

// Gives nothing for a leading plus or for blanks at either end: "+5" and " 5" are both refused.
std::optional<int> wholeNumberOf(const QString &text)
{
    if (text.startsWith(QLatin1Char('+')) || text.trimmed() != text)
        return std::nullopt;
    const std::optional<qint64> value = typedWholeNumber(text);
    // Checked before narrowing to int, where 4294967300 would turn into 4 and look like a valid
    // level.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

// The signals are connected before the first level is shown; the flags in showStored keep that
// first display from counting as an edit or a move.
LevelStrip::LevelStrip(std::shared_ptr<Device> device, AudioSide side, int index, QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent), m_device(std::move(device)), m_side(side), m_index(index)
{
    const bool across = orientation == Qt::Horizontal;
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(across ? 8 : 0, 4, across ? 8 : 0, 4);
    m_rows->setSpacing(4);
    m_name = new QLabel(this);
    m_name->setAlignment(Qt::AlignCenter);
    // As wide as the level field under it: "Output 16" fits whole.
    m_name->setFixedWidth(kNameWidth);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("levelField"));
    m_field->setFixedWidth(80);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->installEventFilter(this);
    if (across) {
        auto *top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(m_name);
        top->addStretch(1);
        top->addWidget(m_field);
        m_rows->addLayout(top);
    } else {
        m_rows->addWidget(m_name, 0, Qt::AlignHCenter);
        m_rows->addWidget(m_field, 0, Qt::AlignHCenter);
    }
    m_slider = new QSlider(orientation, this);
    m_slider->setObjectName(QStringLiteral("levelSlider"));
    m_slider->setRange(kLevelMin, kLevelMax);
    m_slider->setSingleStep(1);
    // Only a drag that starts on the handle moves the level.
    m_slider->setPageStep(0);
    m_slider->setTickPosition(QSlider::NoTicks);
    if (across)
        m_rows->addWidget(m_slider);
    else
        m_rows->addWidget(m_slider, 2, Qt::AlignHCenter);

    // Starting a running timer begins its 500 ms again, so movements at 0, 200 and 400 ms give one
    // send at 900 ms, with the level last put in m_pending.
    m_delayedSend.setSingleShot(true);
    m_delayedSend.setInterval(500);
    connect(&m_delayedSend, &QTimer::timeout, this,
            [this] { detachShown(this, sendVolume(m_pending), QStringLiteral("Setting the volume")); });
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        if (m_settingText)
            return;
        m_edited = true;
        validateInput();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { commitTyped(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_settingSlider)
            moved(value);
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { released(); });

    showName();
    // Both begin at the stored level, so a refused entry or a failed first send has a level to
    // return to.
    m_previous = m_confirmed = storedLevel();
    showStored();
}

void LevelStrip::showName()
{
    // Measured in the font the label is drawn in, which its style gives it.
    m_name->ensurePolished();
    const QString name = portName();
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth - 4));
    m_name->setToolTip(name);
}

QString LevelStrip::portName() const
{
    // Ports are looked up counting from 1, while level and setLevel take the index counting from
    // 0.
    const std::optional<AudioPort> port = m_device->audioPort(m_side, m_index + 1);
    if (port && !port->name.isEmpty())
        return port->name;
    return (m_side == AudioSide::inputs ? QStringLiteral("Input ") : QStringLiteral("Output ")) + QString::number(m_index + 1);
}

int LevelStrip::storedLevel() const
{
    return m_device->level(m_side, m_index);
}

void LevelStrip::setStoredLevel(int level)
{
    m_device->setLevel(m_side, m_index, level);
}

// Drops any text being typed. The box gets the level as stored, the slider the nearest one it can
// show: a stored 20 reads 20 in the box with the slider at 12.
void LevelStrip::showStored()
{
    const int level = storedLevel();
    m_settingSlider = true;
    m_slider->setValue(std::clamp(level, kLevelMin, kLevelMax));
    m_settingSlider = false;
    m_settingText = true;
    m_field->setText(shownWholeNumber(level));
    m_settingText = false;
    m_edited = false;
}

void LevelStrip::follow()
{
    showName();
    m_settingSlider = true;
    m_slider->setValue(std::clamp(storedLevel(), kLevelMin, kLevelMax));
    m_settingSlider = false;
    // A box being edited keeps what the user types.
    if (!m_edited && m_field->text() != QString::number(storedLevel()) && !m_slider->isSliderDown()) {
        m_settingText = true;
        m_field->setText(shownWholeNumber(storedLevel()));
        m_settingText = false;
        m_previous = storedLevel();
    }
    // During a drag or a waiting send the stored level is one the user has just chosen, so it must
    // not become the level that a failed send falls back to.
    if (!m_delayedSend.isActive() && !m_slider->isSliderDown())
        m_confirmed = storedLevel();
}

// Runs at every user change of the text, so it lets an empty box or a lone minus pass: both occur
// on the way to a number such as -5.
void LevelStrip::validateInput()
{
    const QString text = m_field->text();
    if (text.isEmpty() || text == QLatin1String("-") || text == QStringLiteral("\u2212"))
        return;
    const std::optional<int> value = wholeNumberOf(text);
    // With m_previous at 0, typing 13 brings back 0 and gives up the focus; typing a letter brings
    // back 0 but keeps the focus, so the user can go on typing.
    if (!value || *value < kLevelMin || *value > kLevelMax) {
        m_settingText = true;
        m_field->setText(shownWholeNumber(m_previous));
        m_settingText = false;
        // The box shows a level that was taken already: nothing to commit.
        m_edited = false;
        if (value)
            m_field->clearFocus();
    }
}

void LevelStrip::commitTyped()
{
    // Text that is no whole number, such as a lone minus, stays in the box and nothing is sent.
    const std::optional<int> value = wholeNumberOf(m_field->text());
    if (!value)
        return;
    m_settingText = true;
    if (*value < kLevelMin || *value > kLevelMax) {
        m_field->setText(shownWholeNumber(storedLevel()));
        m_settingText = false;
        m_edited = false;
        return;
    }
    m_field->setText(shownWholeNumber(*value));
    m_settingText = false;
    // Must be cleared before clearFocus below: leaving the box calls leftField, and an output
    // strip would commit and send the same level a second time if the box still counted as edited.
    m_edited = false;
    // Stored before the focus goes, because an input strip shows the stored level again on leaving
    // and would otherwise bring back the old one.
    setStoredLevel(*value);
    m_previous = *value;
    // The flag keeps moved from starting the delayed send; the typed level goes out at once below.
    m_settingSlider = true;
    m_slider->setValue(*value);
    m_settingSlider = false;
    m_field->clearFocus();
    detachShown(this, sendVolume(*value), QStringLiteral("Setting the volume"));
}

// Stores the level at once but only schedules the send. Arrow keys and the wheel also arrive here,
// and as they cause no release, the delayed send is their only one.
void LevelStrip::moved(int level)
{
    setStoredLevel(level);
    m_settingText = true;
    m_field->setText(shownWholeNumber(level));
    m_settingText = false;
    m_edited = false;
    m_pending = level;
    m_delayedSend.start();
}

void LevelStrip::released()
{
    // Taken from the slider itself, so the final level goes out without waiting for the timer.
    const int level = m_slider->value();
    setStoredLevel(level);
    m_device->announce(DeviceChange::status);
    detachShown(this, sendVolume(level), QStringLiteral("Setting the volume"));
}

bool LevelStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        // Selecting waits for the next turn of the event loop, since the mouse press that gave the
        // focus is handled after this event and would clear the selection.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
                if (field)
                    field->selectAll();
            });
        else if (event->type() == QEvent::FocusOut)
            leftField();
    }
    return QWidget::eventFilter(watched, event);
}

// May outlive the strip: the local shared pointer keeps the device alive across the wait, and no
// member is touched after it until self has been checked.
QCoro::Task<> LevelStrip::sendVolume(int level)
{
    QPointer<LevelStrip> self(this);
    const std::shared_ptr<Device> device = m_device;
    const std::optional<QString> problem = co_await device->sendLevel(m_side, m_index, level);
    if (!self)
        co_return;
    if (!problem) {
        // If the stored level has changed during the wait, this answer is about an older level and
        // must not confirm the newer one.
        if (storedLevel() == level)
            m_confirmed = level;
        co_return;
    }
    // The matrix keeps its level: so does the page, unless the user moved on meanwhile.
    if (storedLevel() == level && !m_slider->isSliderDown() && !m_delayedSend.isActive()) {
        // With -10 confirmed and -5 refused, the strip returns to -10; had the user gone on to -3
        // during the wait, -3 would stay and only the message would appear.
        setStoredLevel(m_confirmed);
        m_previous = m_confirmed;
        showStored();
        device->announce(DeviceChange::status);
    }
    showNSnackbar(this, QStringLiteral("Set volume failed: ") + *problem);
}

} // namespace kelzo::kv746
