#pragma once

// "Port Settings" of the single-switch video matrices: every switch port with
// its description and its role. A role change is sent at once, descriptions
// on Save; Reset gives the switch its factory split of roles. Each outcome
// shown is the switch's answer.
#include "core/matrix/switch_port_device.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class DeviceData;

class PortNameChangeModalSwitch : public QDialog
{
    Q_OBJECT
public:
    PortNameChangeModalSwitch(DeviceData &store, std::shared_ptr<SwitchPortDevice> device, QWidget *parent = nullptr);

    // {"ports": the device's port map} after a save or a reset; nothing otherwise.
    const std::optional<Json> &result() const { return m_result; }
    QLineEdit *field(int index) const { return m_fields.value(index); }
    QToolButton *modeButton(int index) const { return m_modeButtons.value(index); }

    QCoro::Task<> onPortModeButtonTap(int index, QString role);
    QCoro::Task<> save();
    QCoro::Task<> reset();

private:
    void rebuild();
    void updatePortModeButton(QToolButton *button, const Json &port);
    static QCoro::Task<> storeSettings(DeviceData &store, std::shared_ptr<SwitchPortDevice> device);

    DeviceData &m_store;
    std::shared_ptr<SwitchPortDevice> m_device;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QList<QLineEdit *> m_fields;
    QList<QToolButton *> m_modeButtons;
    // Descriptions typed but not saved yet survive a redraw.
    QHash<int, QString> m_typed;
    bool m_busy = false;
    std::optional<Json> m_result;
};

} // namespace kelzo
