/*
 * Sends one routing change as a coroutine and reports how it ended. An exception becomes a failed
 * Outcome, so both kinds of failure share one path.
 */
#include "ui/devices/kv661/routing_change.h"

#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv661/device.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace kelzo::kv661 {

namespace {

constexpr int kRoutingHold_ms = 3000;

} // namespace

QCoro::Task<void> runRoutingChange(QWidget *view, Device *device, QString what, RoutingSend send)
{
    // The view and the device can each be destroyed during the send, so both are checked again
    // afterwards.
    QPointer<QWidget> page(view);
    QPointer<Device> target(device);
    // Held before sending, so the wait already covers the send.
    delayRefresh(device, kRoutingHold_ms);
    Outcome outcome;
    try {
        QCoro::Task<Outcome> sending = send(device);
        outcome = co_await std::move(sending);
    } catch (const std::exception &error) {
        outcome = Outcome::failure(errorText(error));
    }
    if (!target)
        co_return;
    // Announced before the outcome is looked at, so the views redraw after a failure too.
    target->announce(DeviceChange::status);
    if (outcome.ok)
        co_return;
    const QString problem = outcome.problem.isEmpty() ? QStringLiteral("the matrix did not take it") : outcome.problem;
    qInfo().noquote() << QStringLiteral("KV661: ") + what + QStringLiteral(" failed: ") + problem;
    if (page)
        showNSnackbar(page, QStringLiteral("Command failed: ") + problem);
}

void startRoutingChange(QWidget *view, Device *device, const QString &what, RoutingSend send)
{
    detachShown(view, runRoutingChange(view, device, what, std::move(send)), what);
}

} // namespace kelzo::kv661
