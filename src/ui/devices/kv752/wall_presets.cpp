#include "ui/devices/kv752/wall_presets.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "ui/app/theme.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv752 {

namespace {

QString wallHandleText(const Json &wall)
{
    if (isSetText(wall, "wallHandle"))
        return textAt(wall, "wallHandle");
    if (isSetText(wall, "videoWallName"))
        return textAt(wall, "videoWallName");
    return QStringLiteral("01");
}

QString wallPresetText(const Json &wall)
{
    return isSetText(wall, "preset") ? textAt(wall, "preset") : QStringLiteral("01");
}

} // namespace

std::optional<QString> wallNumber(const QString &text)
{
    const QString padded = padSlotId(text);
    if (padded.isEmpty() || !std::all_of(padded.cbegin(), padded.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return padded;
}

void adviseWallWithoutNumber(QWidget *context, const QString &wallName)
{
    qInfo().noquote() << QStringLiteral("KV752: wall without a number, nothing sent: ") + wallName;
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

bool applyWallPreset(Device &device, const QString &preset, const QString &wallHandle)
{
    const std::optional<QString> handle = wallNumber(wallHandle);
    const std::optional<QString> slot = wallNumber(preset);
    if (!handle || !slot)
        return false;
    const QString command = buildApplyWall(*slot, *handle);
    qInfo().noquote() << QStringLiteral("KV752: ") + command;
    device.writeCommand(command);
    return true;
}

WallPresetsColumn::WallPresetsColumn(Device &device, Json &wall, QWidget *parent)
    : QWidget(parent), m_device(&device), m_wall(wall)
{
    setObjectName(QStringLiteral("wallPresets"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Wall Presets"), this);
    setTextRole(heading, TextRole::strong);
    column->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget();
    auto *buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 4, 0);
    for (int n = 1; n <= 9; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        auto *button = new QPushButton(QStringLiteral("Preset ") + number, list);
        button->setObjectName(QStringLiteral("wallPreset") + number);
        buttons->addWidget(button);
        m_buttons << button;
        connect(button, &QPushButton::clicked, this, [this, number] {
            if (!m_device)
                return;
            if (!applyWallPreset(*m_device, number, wallHandleText(m_wall))) {
                adviseWallWithoutNumber(this, textAt(m_wall, "videoWallName"));
                return;
            }
            m_wall["preset"] = number;
            showCurrent();
        });
    }
    buttons->addStretch(1);
    scroll->setWidget(list);
    setTransparent(scroll);
    setTransparent(scroll->viewport());
    setTransparent(list);
    column->addWidget(scroll, 1);
    showCurrent();
}

QPushButton *WallPresetsColumn::button(int preset) const
{
    return m_buttons.value(preset - 1);
}

void WallPresetsColumn::showCurrent()
{
    const QString current = padSlotId(wallPresetText(m_wall));
    for (int i = 0; i < m_buttons.size(); ++i)
        setPresetButton(m_buttons[i], m_buttons[i]->text().endsWith(current));
}

} // namespace kelzo::kv752
