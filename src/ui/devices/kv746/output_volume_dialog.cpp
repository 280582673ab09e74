/*
 * Builds one line per input with a slider and a number box, both editing the same mix level in the
 * device object. Changes from either widget go through setStoredLevel, and showLevel writes the
 * stored level back to both. m_setting is raised during such writes so that they do not come back
 * as user input. The shape of the parent window, read once at construction, decides how typing
 * behaves: wide waits for Enter, tall stores at each valid keystroke.
 */
#include "ui/devices/kv746/output_volume_dialog.h"

#include "core/devices/kv746/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv746/level_strip.h"
#include "ui/widgets/number_field.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace kelzo::kv746 {

namespace {

// Refuses a leading plus and blanks at either end, so only the bare number counts as a level.
std::optional<int> typedLevel(const QString &text)
{
    if (text.startsWith(QLatin1Char('+')) || text.trimmed() != text)
        return std::nullopt;
    const std::optional<qint64> value = typedWholeNumber(text);
    // The limit check has to precede the cast: 4294967297 would narrow to 1, a level within the
    // range.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// Selects a box's text when it takes the focus and shows the stored level
// again when it loses it.
class LevelBoxFocus : public QObject
{
public:
    // The box becomes the parent and deletes this object with itself, so the caller keeps no
    // pointer to it.
    LevelBoxFocus(QLineEdit *box, std::function<void()> left) : QObject(box), m_box(box), m_left(std::move(left))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Deferred by one event loop turn, because a click's own handling follows the focus event
        // and would undo the selection. With the box as context, the call is dropped if the box is
        // deleted first.
        if (watched == m_box && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_box, [box = m_box] { box->selectAll(); });
        else if (watched == m_box && event->type() == QEvent::FocusOut)
            m_left();
        // The event is only watched; the box must still receive it to draw its cursor and handle
        // the focus.
        return false;
    }

private:
    QLineEdit *m_box;
    std::function<void()> m_left;
};

} // namespace

OutputVolumeModal::OutputVolumeModal(std::shared_ptr<Device> device, int output, QWidget *parent)
    : QDialog(parent), m_device(std::move(device)), m_output(output)
{
    setObjectName(QStringLiteral("outputVolumeModal"));
    setModal(true);
    const QWidget *host = parent ? parent->window() : nullptr;
    // Fixed for the life of the dialog, even if the window is resized later. No parent counts as
    // wide, a square window as tall.
    m_wide = !host || host->width() > host->height();
    const std::optional<AudioPort> port = m_device->audioPort(AudioSide::outputs, output);
    const QString title = QStringLiteral("Output Volume: ") + (port ? port->name : QString());
    setWindowTitle(title);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::titleLarge);
    layout->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *lines = new QWidget(scroll);
    auto *grid = new QGridLayout(lines);
    for (int input = 0; input < m_device->inputCount(); ++input) {
        auto *label = new QLabel(QStringLiteral("Input %1").arg(input + 1), lines);
        auto *slider = new QSlider(Qt::Horizontal, lines);
        slider->setObjectName(QStringLiteral("mixLevel%1").arg(input + 1));
        slider->setRange(kLevelMin, kLevelMax);
        slider->setSingleStep(1);
        // On a wide window only the handle moves the level; on a tall one the track takes taps too.
        slider->setPageStep(m_wide ? 0 : 1);
        auto *box = new QLineEdit(lines);
        box->setObjectName(QStringLiteral("mixLevelField%1").arg(input + 1));
        box->setFixedWidth(80);
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        grid->addWidget(label, input, 0);
        grid->addWidget(slider, input, 1);
        grid->addWidget(box, input, 2);
        // Both widgets join the lists before showLevel runs, since it finds them by the input's
        // index.
        m_sliders << slider;
        m_fields << box;
        showLevel(input, true);
        connect(slider, &QSlider::valueChanged, this, [this, input](int value) {
            if (m_setting)
                return;
            // Stored first, because showLevel reads the level back from the device object and
            // would otherwise reset the slider to the old value.
            setStoredLevel(input, value);
            showLevel(input, true);
        });
        connect(box, &QLineEdit::textChanged, this, [this, input] {
            if (!m_setting)
                typed(input);
        });
        connect(box, &QLineEdit::returnPressed, this, [this, input] { entered(input); });
        new LevelBoxFocus(box, [this, input] { showLevel(input, true); });
    }
    grid->setColumnStretch(1, 1);
    scroll->setWidget(lines);
    layout->addWidget(scroll, 1);

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter in a level box commits that level; it never closes the dialog.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] {
        m_device->announce(DeviceChange::status);
        accept();
    });
    layout->addWidget(close, 0, Qt::AlignRight);

    if (host) {
        const int width = int(host->width() * (m_wide ? 0.5 : 0.75));
        // For a host of 1000 by 700 and 16 inputs, the width is 500 and the height the smaller of
        // 660 and 80 + 44 * 16 = 784, so 660; the remaining lines scroll.
        resize(std::max(width, 320), std::min(host->height() - 40, 80 + 44 * m_device->inputCount()));
    }
}

int OutputVolumeModal::storedLevel(int input) const
{
    // The output counts from 1 here and the input from 0, as in setStoredLevel.
    return m_device->mixLevel(m_output, input);
}

void OutputVolumeModal::setStoredLevel(int input, int level)
{
    m_device->setMixLevel(m_output, input, level);
}

// The slider is limited to its range but the box is not: a stored 20 puts the slider at 12 and
// shows 20. Without m_setting the slider's signal would store that 12.
void OutputVolumeModal::showLevel(int input, bool text)
{
    m_setting = true;
    m_sliders[input]->setValue(std::clamp(storedLevel(input), kLevelMin, kLevelMax));
    if (text)
        m_fields[input]->setText(shownWholeNumber(storedLevel(input)));
    m_setting = false;
}

// Reacts to each keystroke. An empty box and a lone minus are left alone, as a number may still
// follow.
void OutputVolumeModal::typed(int input)
{
    QLineEdit *box = m_fields[input];
    const QString text = box->text();
    if (text.isEmpty() || text == QLatin1String("-") || text == QStringLiteral("\u2212"))
        return;
    const std::optional<int> value = typedLevel(text);
    if (m_wide) {
        // Typing 13 brings the stored level back and drops the focus; a letter brings it back but
        // keeps the focus. A valid level stays in the box unstored until Enter, and leaving the
        // box discards it.
        if (!value || *value < kLevelMin || *value > kLevelMax) {
            showLevel(input, true);
            if (value)
                box->clearFocus();
        }
        return;
    }
    // A tall window: the level follows the typing, limited to the range.
    if (!value)
        return;
    // Typing 13 stores 12 and rewrites the box to 12. Text that already matches is not rewritten,
    // which leaves the cursor where the user is typing.
    const int level = std::clamp(*value, kLevelMin, kLevelMax);
    setStoredLevel(input, level);
    m_setting = true;
    if (level != *value)
        box->setText(shownWholeNumber(level));
    m_sliders[input]->setValue(level);
    m_setting = false;
}

void OutputVolumeModal::entered(int input)
{
    QLineEdit *box = m_fields[input];
    const std::optional<int> value = typedLevel(box->text());
    if (!value)
        return;
    // Out-of-range typing is dealt with in typed already; the limit matters when the box shows a
    // stored level beyond the range, where Enter on a shown 20 stores 12.
    const int level = std::clamp(*value, kLevelMin, kLevelMax);
    setStoredLevel(input, level);
    // Comes after the store, so that leaving the box below shows the new level.
    showLevel(input, true);
    if (m_wide)
        box->clearFocus();
}

} // namespace kelzo::kv746
