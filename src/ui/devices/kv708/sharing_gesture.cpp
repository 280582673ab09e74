/*
 * Turns a sharing gesture into an engine run and a message. startGesture finds the page and
 * detaches shareGesture, which awaits the device, ends the poll hold and then reports a problem or
 * a notice. Two helpers supply the icon and text of a presenter.
 */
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
                               std::optional<Presenter> dragged, std::optional<Presenter> target, DeviceObject::PollHold hold)
{
    QString problem;
    QString notice;
    try {
        const SharingOutcome outcome = co_await device->sharePresenter(origin, std::move(dragged), std::move(target));
        notice = outcome.plan.notice;
    } catch (const std::exception &error) {
        problem = errorText(error);
    }
    // Reached after success and after a caught exception alike, so the poll resumes before any
    // message is shown.
    hold.release();
    if (!problem.isEmpty()) {
        // Logged even when the page has closed during the wait; the message needs the page.
        qInfo().noquote() << QStringLiteral("KV708: sharing failed: ") + problem;
        if (page)
            showAdvice(page, problem);
    } else if (!notice.isEmpty() && page) {
        showNSnackbar(page, notice);
    }
}

void startGesture(const std::shared_ptr<Device> &device, QWidget *context, SharingOrigin origin,
                  std::optional<Presenter> dragged, std::optional<Presenter> target, DeviceObject::PollHold hold)
{
    // The page is looked up now, while context exists; the guarded pointer turns null if the page
    // goes before the engine is done.
    detach(shareGesture(device, QPointer<QWidget>(pageOf(context)), origin, std::move(dragged), std::move(target),
                        std::move(hold)),
           QStringLiteral("Sharing"));
}

QString hardwareIcon(std::optional<int> type, const QString &fallback)
{
    if (!type)
        return fallback;
    const auto found = hwTypes().constFind(*type);
    return found == hwTypes().constEnd() ? fallback : found->icon;
}

QString presenterText(const Presenter &presenter)
{
    if (presenter.name.isEmpty())
        return QString();
    return presenter.name + QLatin1Char('\n') + presenter.ip;
}

} // namespace kelzo::kv708
