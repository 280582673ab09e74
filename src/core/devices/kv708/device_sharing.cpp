#include "core/devices/kv708/device.h"

#include "core/common/error_text.h"

#include <QDebug>
#include <QPointer>
#include <exception>

namespace kelzo::kv708 {

namespace {

void sharingLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV708: ") + line;
}

QString ipText(const std::optional<Json> &record)
{
    if (!record || !record->is_object() || !record->contains("ip"))
        return QStringLiteral("null");
    const Json &ip = (*record)["ip"];
    return ip.is_string() ? ip.get<QString>() : toJsonText(ip);
}

Json *nameModeParam(Json &settings)
{
    const auto info = settings.find("/display/homeDisplaysInfo");
    if (info == settings.end() || !info->is_object())
        return nullptr;
    const auto params = info->find("params");
    if (params == info->end() || !params->is_array())
        return nullptr;
    for (Json &param : *params)
        if (param.is_object() && param.value("name", QString()) == QLatin1String("userNameMode"))
            return &param;
    return nullptr;
}

// Takes the run's changes of "position" and "sharing" into the live list,
// record by record where it still is the list the run started from.
void applyInputs(Json &ports, const Json &planned)
{
    Json &live = ports["inputs"];
    bool sameList = live.is_array() && live.size() == planned.size();
    for (size_t i = 0; sameList && i < planned.size(); ++i)
        sameList = live[i].value("ip", Json()) == planned[i].value("ip", Json());
    if (!sameList) {
        live = planned;
        return;
    }
    for (size_t i = 0; i < planned.size(); ++i) {
        for (const char *key : {"position", "sharing"})
            if (planned[i].contains(key))
                live[i][key] = planned[i][key];
    }
}

} // namespace

QCoro::Task<> Device::setNameMode(QString value)
{
    const Json body = {{"params", {{{"name", "userNameMode"}, {"val", value}}}}};
    co_await postRequest(toJsonText(body), address() + QStringLiteral("/display/homeDisplaysInfo"));
}

QCoro::Task<SharingOutcome> Device::routingFunc(SharingOrigin origin, std::optional<Json> dragged,
                                                std::optional<Json> target)
{
    QPointer<Device> self(this);
    sharingLog(QStringLiteral("routingFunc, ") + ipText(dragged) + QStringLiteral(" to ") + ipText(target));
    SharingOutcome outcome;
    if (isSharingNoOp(origin, dragged, target)) {
        pauseTimer = false;
        sharingLog(dragged && target ? QStringLiteral("no drag return from position")
                                     : QStringLiteral("no drag return to online devices null"));
        outcome.unchanged = true;
        co_return outcome;
    }
    pauseTimer = true;
    // Ends the pause even when the run never gets to its own delayed refresh.
    delayRefresh(8000);

    const ScreenLayout *layout = screenLayoutById(screenLayoutId);
    if (!layout)
        throw SharingError(QStringLiteral("The display reports screen layout %1, which this page does not know. "
                                          "Choose a screen layout, then try again.")
                               .arg(screenLayoutId));
    const Json *mode = nameModeParam(settings);
    if (!mode)
        throw SharingError(QStringLiteral("The display's name mode has not been read yet. Wait for the page to "
                                          "refresh, then try again."));
    outcome.plan = planSharing(ports.value("inputs", Json::array()), origin, dragged, target, layout->count);
    const SharingPlan &plan = outcome.plan;
    if (plan.mode.isEmpty()) {
        sharingLog(QStringLiteral("unknown routingFunc operation"));
        sharingLog(QStringLiteral("mode: ") + plan.mode);
        sharingLog(QStringLiteral("default"));
    } else {
        sharingLog(QStringLiteral("mode ") + plan.mode);
        sharingLog(plan.mode);
    }
    if (!plan.notice.isEmpty())
        pauseTimer = false;

    // The display shows the presenters' names while a batch rearranges them.
    const bool switchNameMode = mode->value("val", QString()) != QLatin1String("1");
    if (switchNameMode) {
        co_await setNameMode(QStringLiteral("1"));
        if (!self)
            co_return outcome;
    }

    applyInputs(ports, plan.inputs);
    announce(DeviceChange::routes);
    std::exception_ptr failure;
    try {
        co_await sendBatch(plan.batch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return outcome;
    if (!failure) {
        delayRefresh(1000);
        announce(DeviceChange::status);
    }
    if (switchNameMode) {
        if (Json *stored = nameModeParam(settings))
            (*stored)["val"] = "0";
        // Put back on every path, so a failed batch does not leave the display in name mode.
        std::exception_ptr restoreFailure;
        try {
            co_await setNameMode(QStringLiteral("0"));
        } catch (...) {
            restoreFailure = std::current_exception();
        }
        if (restoreFailure && failure) {
            try {
                std::rethrow_exception(restoreFailure);
            } catch (const std::exception &error) {
                sharingLog(QStringLiteral("routingFunc: the name mode could not be put back: ") + errorText(error));
            }
        } else if (restoreFailure) {
            failure = restoreFailure;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

} // namespace kelzo::kv708
