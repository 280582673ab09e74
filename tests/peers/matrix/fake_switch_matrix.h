#pragma once

// A small device object of the single-switch video matrix family for the
// switch port editor: its port list lives in `settings` as the switch reports
// it, and each role or description change is posted to the switch's web CGI
// (an HttpPeer on loopback in the tests).
#include "core/matrix/switch_port_device.h"

namespace kelzo::test::matrix {

class FakeSwitchMatrix : public SwitchPortDevice
{
    Q_OBJECT
public:
    explicit FakeSwitchMatrix(AppContext &context, int ports = 24) : SwitchPortDevice(context), m_portCount(ports)
    {
        init();
    }

    int portCount() const override { return m_portCount; }
    void init() override;
    QCoro::Task<bool> setPortMode(QString description, int index, QString role) override;
    QCoro::Task<ConnResult> login(DeviceItem record) override;

    // The family's state before anything was stored: the factory split of roles.
    static Json defaultSettings(int ports);

private:
    int m_portCount;
};

} // namespace kelzo::test::matrix
