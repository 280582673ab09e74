#pragma once

// A video wall's presets in its output dialog, and what the user is told
// when a wall or an encoder cannot be addressed.
#include "core/devices/kinds/avip_controller/avip_controller.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelzo::avip {

// A heading over a column of buttons that scrolls up and down, filling
// `owner`; the caller adds the buttons (children of the column's widget).
struct ButtonList
{
    QScrollArea *scroll;
    QVBoxLayout *buttons;
};
ButtonList headedButtonList(QWidget *owner, const QString &heading);

// Tells the user that the wall cannot be addressed and what to do.
void adviseWallWithoutNumber(QWidget *context, const QString &wallName);
// Tells the user that an encoder's number is unknown, so nothing was sent.
void adviseEncoderWithoutNumber(QWidget *context, const QString &encoderName);
// Says why a wall took nothing, when it did not.
void adviseWallSend(QWidget *context, WallSend sent, const QString &wallName, const QString &encoderName);

// "Wall Presets": nine buttons recalling presets 01 to 09 of the wall, the current one marked.
class WallPresetsColumn : public QWidget
{
    Q_OBJECT
public:
    WallPresetsColumn(AvipController &controller, const Wall &wall, QWidget *parent = nullptr);
    QPushButton *button(int preset) const;

private:
    void showCurrent();

    AvipController &m_controller;
    QString m_wallName;
    // The preset the wall shows, two digits.
    QString m_current;
    QList<QPushButton *> m_buttons;
};

} // namespace kelzo::avip
