/*
 * Builds a small modal dialog with one switch between two labels and writes each toggle straight
 * to the shared device, so there is no accept or cancel step and closing the dialog undoes
 * nothing.
 */
#include "ui/devices/kv746/command_set_dialog.h"

#include "core/devices/kv746/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/toggle_switch.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::kv746 {

CmdSetModal::CmdSetModal(std::shared_ptr<Device> device, QWidget *parent) : QDialog(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("cmdSetModal"));
    setWindowTitle(QStringLiteral("Command Mode"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Command Mode"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("RS232"), this));
    m_switch = new ToggleSwitch(QString(), this);
    m_switch->setObjectName(QStringLiteral("tcpSwitch"));
    m_switch->setAccessibleName(QStringLiteral("TCP commands"));
    // The stored mode is set before toggled is connected, so opening the dialog writes nothing
    // back. Any value but "tcp" shows as RS232.
    m_switch->setChecked(m_device->cmdSet() == QLatin1String("tcp"));
    row->addWidget(m_switch);
    row->addWidget(new QLabel(QStringLiteral("TCP"), this));
    row->addStretch(1);
    layout->addLayout(row);
    // The device is set first, so the log line and whoever hears the announcement see the new
    // mode.
    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool tcp) {
        m_device->setCommandSet(tcp ? QStringLiteral("tcp") : QStringLiteral("rs232"));
        qInfo().noquote() << QStringLiteral("cmdSet: ") + (tcp ? QStringLiteral("true") : QStringLiteral("false"))
                                 + QStringLiteral(", setting: ") + m_device->cmdSet();
        m_device->announce(DeviceChange::status);
    });
}

} // namespace kelzo::kv746
