/*
 * Offers the nine presets of a video wall as a scrolling column of buttons and tells the user when
 * a command for a wall could not be sent. A click asks the controller to recall the preset, and
 * the mark moves to that button only if the result is WallSend::sent. The mark follows the
 * column's own m_current, which starts from the wall given to the constructor and is not read from
 * the controller again.
 */
#include "ui/devices/kinds/avip_controller/wall_presets.h"

#include "ui/base/theme.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::avip {

void adviseWallWithoutNumber(QWidget *context, const QString &wallName)
{
    showAdvice(context, QStringLiteral("The video wall \"%1\" has no number the controller knows it by, so nothing was sent. "
                                       "Use Sync Controller in the menu to read the walls again, then try again.")
                            .arg(wallName));
}

void adviseEncoderWithoutNumber(QWidget *context, const QString &encoderName)
{
    showAdvice(context, QStringLiteral("The encoder \"%1\" has no number the controller knows it by, so nothing was sent. "
                                       "Use Sync Controller in the menu to read the units again, then try again.")
                            .arg(encoderName));
}

// WallSend::sent needs no message, so callers can pass on any result without checking it first.
void adviseWallSend(QWidget *context, WallSend sent, const QString &wallName, const QString &encoderName)
{
    if (sent == WallSend::noNumber)
        adviseWallWithoutNumber(context, wallName);
    else if (sent == WallSend::noEncoder)
        adviseEncoderWithoutNumber(context, encoderName);
}

// Installs its own layout on `owner`, which must not have one yet. The caller adds its buttons to
// the returned layout, and the list then grows inside the scroll area.
ButtonList headedButtonList(QWidget *owner, const QString &heading)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(heading, owner);
    setTextRole(label, TextRole::strong);
    column->addWidget(label);
    auto *scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *list = new QWidget;
    auto *buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the list here. Qt wants the widget's layout in place
    // before this call.
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return {scroll, buttons};
}

// Keeps the wall's name and preset rather than the wall itself. A wall that reports no preset
// starts with "01" marked.
WallPresetsColumn::WallPresetsColumn(AvipController &controller, const Wall &wall, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_wallName(wall.name),
      m_current(wall.preset.isEmpty() ? QStringLiteral("01") : wall.preset)
{
    setObjectName(QStringLiteral("wallPresets"));
    const auto [scroll, buttons] = headedButtonList(this, QStringLiteral("Wall Presets"));
    QWidget *list = scroll->widget();
    buttons->setContentsMargins(0, 0, 4, 0);
    for (int n = 1; n <= 9; ++n) {
        // Pads to two digits, so 3 becomes "03". The same text serves as caption, object name and
        // the value sent to the controller.
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        auto *button = new QPushButton(QStringLiteral("Preset ") + number, list);
        button->setObjectName(QStringLiteral("wallPreset") + number);
        buttons->addWidget(button);
        m_buttons << button;
        connect(button, &QPushButton::clicked, this, [this, number] {
            // Any result other than `sent` leaves m_current alone, so the previous preset stays
            // marked.
            if (m_controller.recallWallPreset(m_wallName, number) != WallSend::sent) {
                adviseWallWithoutNumber(this, m_wallName);
                return;
            }
            m_current = number;
            showCurrent();
        });
    }
    buttons->addStretch(1);
    setTransparent(scroll->viewport());
    setTransparent(list);
    showCurrent();
}

// `preset` counts from 1; a number outside 1 to 9 gives null.
QPushButton *WallPresetsColumn::button(int preset) const
{
    return m_buttons.value(preset - 1);
}

// Compares by the end of the caption: "03" marks "Preset 03", and so would "3". A preset such as
// "12" matches no caption and leaves every button unmarked.
void WallPresetsColumn::showCurrent()
{
    for (int i = 0; i < m_buttons.size(); ++i)
        setPresetButton(m_buttons[i], m_buttons[i]->text().endsWith(m_current));
}

} // namespace kelzo::avip
