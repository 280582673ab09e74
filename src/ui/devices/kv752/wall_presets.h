#pragma once

// A KV-752 video wall's presets in its output dialog, and the wall commands'
// numbers: the controller takes a wall, a preset and a window by number only.
#include "core/common/json.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QPushButton;

namespace kelzo::kv752 {

class Device;

// The two-digit form of a wall handle, preset or window; nothing when the
// text has no digits (a wall known only by a name), since the controller
// would read its words as more of the command.
std::optional<QString> wallNumber(const QString &text);
// Tells the user that the wall cannot be addressed and what to do.
void adviseWallWithoutNumber(QWidget *context, const QString &wallName);
// Tells the user that an encoder's number is unknown, so nothing was sent.
void adviseEncoderWithoutNumber(QWidget *context, const QString &encoderName);

// Recalls a preset of one wall; false (and nothing sent) when the handle has no number.
bool applyWallPreset(Device &device, const QString &preset, const QString &wallHandle);

// "Wall Presets": nine buttons recalling presets 01 to 09 of the wall, the current one marked.
class WallPresetsColumn : public QWidget
{
    Q_OBJECT
public:
    WallPresetsColumn(Device &device, Json &wall, QWidget *parent = nullptr);
    QPushButton *button(int preset) const;

private:
    void showCurrent();

    QPointer<Device> m_device;
    Json &m_wall;
    QList<QPushButton *> m_buttons;
};

} // namespace kelzo::kv752
