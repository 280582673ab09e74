#pragma once

// "Scenes" of a KV-670 video wall: one button per scene of the wall, named
// by the last part of the scene's name. A scene is activated only after the
// user confirms it.
#include "core/devices/kinds/avip_controller/avip_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QPushButton;

namespace kelzo::kv670 {

class Device;

class ScenesColumn : public QWidget
{
    Q_OBJECT
public:
    ScenesColumn(Device &device, QList<avip::Scene> scenes, QWidget *parent = nullptr);

    const QList<QPushButton *> &buttons() const { return m_buttons; }
    // The part of a scene's name after its last "-".
    static QString labelOf(const avip::Scene &scene) { return scene.label.section(QLatin1Char('-'), -1); }
    // The scenes of the wall `wallName` that the filter shows: those whose name up to its first "-" is the wall's.
    static QList<avip::Scene> scenesOf(const avip::ControllerState &state, const QString &wallName);

    QCoro::Task<void> confirmScene(avip::Scene scene);

private:
    Device &m_device;
    QList<QPushButton *> m_buttons;
};

} // namespace kelzo::kv670
