/*
 * Shows scenes as a list of buttons and recalls one after a confirmation. scenesOf() does the
 * filtering; the constructor makes a button for every scene it is given. A click starts
 * confirmScene(), which waits for the answer and then passes the scene to the device.
 */
#include "ui/devices/kv670/scenes_column.h"
#include "ui/widgets/device_text.h"

#include "core/devices/kv670/device.h"
#include "ui/devices/kinds/avip_controller/confirm_choice.h"
#include "ui/devices/kinds/avip_controller/wall_presets.h"
#include "ui/widgets/detach_shown.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kelzo::kv670 {

QList<avip::Scene> ScenesColumn::scenesOf(const avip::ControllerState &state, const QString &wallName)
{
    // Both names are cut at their first "-" and compared exactly: wall "Lobby-A" takes the scenes
    // "Lobby-Day" and "Lobby-2-Night", but not "Lobby2-Day".
    const QString prefix = wallName.section(QLatin1Char('-'), 0, 0);
    QList<avip::Scene> scenes;
    for (const avip::Scene &scene : state.scenes)
        if (scene.shown && scene.label.section(QLatin1Char('-'), 0, 0) == prefix)
            scenes << scene;
    return scenes;
}

ScenesColumn::ScenesColumn(Device &device, QList<avip::Scene> scenes, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("scenesColumn"));
    const auto [scroll, buttons] = avip::headedButtonList(this, QStringLiteral("Scenes"));
    // Tab goes to the scene buttons, not to the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    for (const avip::Scene &scene : scenes) {
        auto *button = new QPushButton(buttonText(labelOf(scene)), scroll->widget());
        button->setObjectName(QStringLiteral("sceneButton"));
        // The button shows just the last part, so "Lobby-2-Night" reads "Night"; the tooltip gives
        // the full name to tell equal labels apart.
        button->setToolTip(plainToolTip(scene.label));
        buttons->addWidget(button);
        m_buttons << button;
        connect(button, &QPushButton::clicked, this,
                [this, scene] { detachShown(this, confirmScene(scene), QStringLiteral("Selecting a scene")); });
    }
    buttons->addStretch(1);
}

// The scene is taken by value because the coroutine goes on after the caller's argument may be
// gone.
QCoro::Task<void> ScenesColumn::confirmScene(avip::Scene scene)
{
    QPointer<ScenesColumn> self(this);
    qInfo().noquote() << QStringLiteral("scene ") + scene.label;
    const bool confirmed = co_await avip::confirmChoice(this, QStringLiteral("sceneDialog"), QStringLiteral("Select Scene"),
                                                  QStringLiteral("Are you sure you want to select scene ") + labelOf(scene)
                                                      + QStringLiteral("? Your current routing for these receivers may be replaced"),
                                                  QStringLiteral("Select"), true);
    // The column can be deleted while the question is open. Then self is null and m_device must
    // not be reached through this.
    if (!confirmed || !self)
        co_return;
    m_device.recallScene(scene);
}

} // namespace kelzo::kv670
