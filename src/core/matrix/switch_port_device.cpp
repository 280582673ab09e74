/*
 * Translates between the switch's role names and the short ones, reads the port list from the
 * settings and sends port edits as form posts. A reset builds one body per port range and posts
 * them in turn through postPortEdit, which turns every failed request into false and a log line,
 * so one failure does not stop the rest.
 */
#include "core/matrix/switch_port_device.h"

#include "core/common/error_text.h"
#include "core/matrix/chip_model.h"
#include "core/services/http/http_service.h"

#include <QDebug>

namespace kelzo {

namespace {

constexpr int kSwitchRequestTimeout_ms = 4000;

} // namespace

QString SwitchPortDevice::parsePortMode(const Json &port)
{
    const QString mode = port.is_object() && port.contains("modetype") ? portText(port["modetype"]) : QString();
    if (mode == kSwitchInputMode)
        return QStringLiteral("Input");
    if (mode == kSwitchOutputMode)
        return QStringLiteral("Output");
    return QStringLiteral("Mgmt");
}

QString SwitchPortDevice::switchModeName(const QString &role)
{
    if (role == QLatin1String("Input"))
        return kSwitchInputMode;
    if (role == QLatin1String("Output"))
        return kSwitchOutputMode;
    return kSwitchMgmtMode;
}

Json SwitchPortDevice::portList() const
{
    // Points at the stored entry without copying it; each level is then checked, and the caller
    // gets a copy of the ports list.
    const Json *entry = settings.is_object() && settings.contains(kSwitchPortListKey) ? &settings[kSwitchPortListKey] : nullptr;
    if (entry && entry->is_object() && entry->contains("data") && (*entry)["data"].is_object()
        && (*entry)["data"].contains("ports") && (*entry)["data"]["ports"].is_array())
        return (*entry)["data"]["ports"];
    return Json::array();
}

QStringList portModeResetBodies(int portCount)
{
    // Any count other than 48 gets the 24-port split: 11 inputs, 11 outputs and 2 management
    // ports, against 23, 23 and 2 for 48.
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

// The texts are taken by value so that they live in the coroutine while it waits; `http` is a
// reference and must outlive the task.
QCoro::Task<bool> postPortEdit(HttpService &http, QString ip, QString body)
{
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"));
    options.totalTimeout_ms = kSwitchRequestTimeout_ms;
    try {
        const HttpResponse response =
            co_await http.post(QStringLiteral("http://") + ip + QLatin1String(kSwitchPortEditPath), body.toUtf8(), options);
        if (response.statusCode == 200)
            co_return true;
        qInfo().noquote() << QStringLiteral("port edit: the switch answered %1").arg(response.statusCode);
    } catch (const std::exception &e) {
        // Exceptions end here as a log line, so callers only have to look at the result.
        qInfo().noquote() << QStringLiteral("port edit failed: ") + errorText(e);
    }
    co_return false;
}

QCoro::Task<bool> resetPortModes(HttpService &http, QString ip, int portCount)
{
    bool all = true;
    for (const QString &body : portModeResetBodies(portCount)) {
        qInfo().noquote() << QStringLiteral("reset PortMode: ") + body;
        // The post stands left of && so that it runs even when an earlier one failed; with `all`
        // first, a false would skip the remaining ranges. Awaiting inside the loop also keeps the
        // requests one after the other.
        all = (co_await postPortEdit(http, ip, body)) && all;
    }
    co_return all;
}

} // namespace kelzo
