#pragma once

// A small matrix on one managed switch for the port editor: every port has a
// name and a role kept by the switch, and each role or name change is posted
// to the switch's port edit page (an HttpPeer on loopback in the tests) with
// the form the single-switch matrices use.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

namespace kelzo::test::matrix {

class FakeSwitchMatrix : public MatrixDevice, public PortRoles
{
    Q_OBJECT
public:
    // The factory split: the first half less one inputs, as many outputs, two management ports.
    explicit FakeSwitchMatrix(const FamilyServices &context, int ports = 24);

    int portCount() const { return m_portCount; }
    void setPortName(int port, const QString &name);

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<> getAllSettings() override { co_return; }
    QCoro::Task<Outcome> setPortRole(MatrixPort port, PortRole role, QString name) override;
    QCoro::Task<Outcome> resetPortRoles() override;

    // The three requests that give the switch its factory split of roles.
    static QStringList resetBodies(int portCount);

private:
    void factorySplit();
    void show();
    QCoro::Task<Outcome> post(QString body);

    int m_portCount;
    QList<PortRole> m_roles;
    QStringList m_names;
};

} // namespace kelzo::test::matrix
