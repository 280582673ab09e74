#include "ui/devices/kv708/sharing_gesture.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv708/device.h"
#include "core/devices/kv708/device_tables.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QWidget>

namespace kelzo::kv708 {

QCoro::Task<void> shareGesture(std::shared_ptr<Device> device, QPointer<QWidget> page, SharingOrigin origin,
                               std::optional<Json> dragged, std::optional<Json> target, DeviceObject::PollHold hold)
{
    QString problem;
    QString notice;
    try {
        const SharingOutcome outcome = co_await device->routingFunc(origin, std::move(dragged), std::move(target));
        notice = outcome.plan.notice;
    } catch (const std::exception &error) {
        problem = errorText(error);
    }
    hold.release();
    if (!problem.isEmpty()) {
        qInfo().noquote() << QStringLiteral("KV708: sharing failed: ") + problem;
        if (page)
            showAdvice(page, problem);
    } else if (!notice.isEmpty() && page) {
        showNSnackbar(page, notice);
    }
}

void startGesture(const std::shared_ptr<Device> &device, QWidget *context, SharingOrigin origin,
                  std::optional<Json> dragged, std::optional<Json> target, DeviceObject::PollHold hold)
{
    detach(shareGesture(device, QPointer<QWidget>(pageOf(context)), origin, std::move(dragged), std::move(target),
                        std::move(hold)),
           QStringLiteral("Sharing"));
}

QString hardwareIcon(const Json &record, const QString &fallback)
{
    const Json type = record.is_object() ? record.value("type", Json()) : Json();
    if (!type.is_number_integer())
        return fallback;
    const auto found = hwTypes().constFind(type.get<int>());
    return found == hwTypes().constEnd() ? fallback : found->icon;
}

QString recordText(const Json &record, const char *key)
{
    if (!record.is_object())
        return QString();
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<QString>() : QString();
}

QString presenterText(const Json &record)
{
    const QString name = recordText(record, "name");
    if (name.isEmpty())
        return QString();
    return name + QLatin1Char('\n') + recordText(record, "ip");
}

} // namespace kelzo::kv708
