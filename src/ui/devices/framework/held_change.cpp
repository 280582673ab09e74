/*
 * Shares one poll hold between the coroutine and a timer bound to the page, so polling stays held
 * while the change is sent and, if the page still stands, for the extra time too.
 */
#include "ui/devices/framework/held_change.h"

#include "core/common/error_text.h"
#include "core/devices/framework/device_object.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace kelzo {

QCoro::Task<Outcome> heldChange(QWidget *page, DeviceObject *device, QCoro::Task<Outcome> sending, int holdAfter_ms,
                                QString thrownPrefix)
{
    QPointer<QWidget> shown(page);
    auto hold = std::make_shared<DeviceObject::PollHold>(device->holdPolling());
    Outcome sent;
    try {
        sent = co_await std::move(sending);
    } catch (const std::exception &error) {
        sent = Outcome::failure(thrownPrefix + errorText(error));
    }
    // Should the page go first, Qt drops the timer's call.
    if (shown && holdAfter_ms > 0)
        QTimer::singleShot(holdAfter_ms, shown.data(), [hold] { hold->release(); });
    co_return sent;
}

} // namespace kelzo
