#pragma once

// "Command Mode": the syntax of the mix-point commands, "RS232" or "TCP",
// as one switch. The choice takes effect at once and is kept with the
// device's settings; volumes always use the TCP syntax.
#include <QDialog>
#include <memory>

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::kv746 {

class Device;

class CmdSetModal : public QDialog
{
    Q_OBJECT
public:
    explicit CmdSetModal(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    ToggleSwitch *tcpSwitch() const { return m_switch; }

private:
    std::shared_ptr<Device> m_device;
    ToggleSwitch *m_switch;
};

} // namespace kelzo::kv746
