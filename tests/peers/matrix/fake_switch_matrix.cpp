/*
 * Keeps a role and a name per port in memory, publishes them as matrix state, and sends role
 * changes to the switch as HTTP forms. setPortRole() and resetPortRoles() publish before they
 * post, so the state shows the wanted roles even when the switch then refuses them. For a real
 * switch login() must come first, since the record it stores gives the address and tells a demo
 * from a device.
 */
#include "peers/matrix/fake_switch_matrix.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/services/http/http_service.h"

namespace kelzo::test::matrix {

namespace {

QString roleWord(PortRole role)
{
    return role == PortRole::input ? QStringLiteral("Input") : role == PortRole::output ? QStringLiteral("Output") : QStringLiteral("Mgmt");
}

} // namespace

FakeSwitchMatrix::FakeSwitchMatrix(const FamilyServices &context, int ports) : MatrixDevice(context), m_portCount(ports)
{
    factorySplit();
}

void FakeSwitchMatrix::factorySplit()
{
    // Half the ports less one: 24 ports give 11 inputs, 11 outputs and 2 management ports, 48 give
    // 23, 23 and 2.
    const int inputs = m_portCount / 2 - 1;
    m_roles.clear();
    m_names.clear();
    for (int p = 0; p < m_portCount; ++p) {
        m_roles << (p < inputs ? PortRole::input : p < 2 * inputs ? PortRole::output : PortRole::management);
        m_names << QString();
    }
    show();
}

void FakeSwitchMatrix::setPortName(int port, const QString &name)
{
    m_names[port] = name;
    show();
}

void FakeSwitchMatrix::show()
{
    // The state is built anew from both lists; management ports appear in state.ports alone.
    MatrixState state;
    for (int p = 0; p < m_portCount; ++p) {
        MatrixPort port;
        port.role = m_roles.at(p);
        port.port = p;
        port.name = m_names.at(p);
        state.ports << port;
        if (port.role == PortRole::input)
            state.inputs << port;
        else if (port.role == PortRole::output)
            state.outputs << port;
    }
    state.admin = true;
    publishLocal(state);
}

QCoro::Task<ConnResult> FakeSwitchMatrix::login(DeviceItem record)
{
    // No request is sent, so login succeeds even when the switch cannot be reached.
    item = record;
    co_return ConnResult::success;
}

QStringList FakeSwitchMatrix::resetBodies(int portCount)
{
    // The ranges match factorySplit() for 24 and 48 ports; a count other than 48 gets the ranges
    // for 24.
    const bool wide = portCount == 48;
    const QString ranges[3][2] = {
        {wide ? QStringLiteral("P1-P23") : QStringLiteral("P1-P11"), QStringLiteral("Input")},
        {wide ? QStringLiteral("P24-P46") : QStringLiteral("P12-P22"), QStringLiteral("Output")},
        {wide ? QStringLiteral("P47-P48") : QStringLiteral("P23-P24"), QStringLiteral("Mgmt")},
    };
    QStringList bodies;
    for (const auto &range : ranges)
        bodies.append(QStringLiteral("_ds=1&portList=%1&descp=&modetype=%2&_de=1").arg(range[0], range[1]));
    return bodies;
}

QCoro::Task<Outcome> FakeSwitchMatrix::post(QString body)
{
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"));
    options.totalTimeout_ms = 4000;
    try {
        const HttpResponse response = co_await services().http.post(
            DeviceEndpoint::of(item.ipaddr.get()).url(QStringLiteral("/cgi/set.cgi?cmd=port_hdmiportEdit")), body.toUtf8(), options);
        if (response.statusCode == 200)
            co_return Outcome::success();
        co_return Outcome::failure(QStringLiteral("the switch answered %1").arg(response.statusCode));
    } catch (const std::exception &error) {
        // An exception from the request ends here as a failed outcome, which lets resetPortRoles()
        // go on to its next range.
        co_return Outcome::failure(errorText(error));
    }
}

QCoro::Task<Outcome> FakeSwitchMatrix::setPortRole(MatrixPort port, PortRole role, QString name)
{
    m_roles[port.port] = role;
    m_names[port.port] = name;
    show();
    if (item.isDemo())
        co_return Outcome::success();
    // Ports count from 0 here and from 1 on the switch, so port 0 is sent as P1. Spaces are
    // encoded by hand: "Room A" becomes "Room%20A".
    co_return co_await post(QStringLiteral("_ds=1&portList=P%1&descp=%2&modetype=%3&_de=1")
                                .arg(port.port + 1)
                                .arg(QString(name).replace(QLatin1Char(' '), QStringLiteral("%20")), roleWord(role)));
}

QCoro::Task<Outcome> FakeSwitchMatrix::resetPortRoles()
{
    factorySplit();
    if (item.isDemo())
        co_return Outcome::success();
    Outcome all = Outcome::success();
    for (const QString &body : resetBodies(m_portCount)) {
        const Outcome one = co_await post(body);
        // The first failure is the one reported, and the remaining ranges are still sent.
        if (!one.ok && all.ok)
            all = one;
    }
    co_return all;
}

} // namespace kelzo::test::matrix
