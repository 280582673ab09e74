/*
 * Logs a device in by waiting for its session to greet, and leaves the reason in
 * device.loginFailure when that fails. The wait suspends the coroutine, so the device may be
 * destroyed before it resumes.
 */
#include "core/devices/kinds/avip_controller/session_greeting.h"

#include "core/common/line_session.h"
#include "core/devices/framework/device_endpoint.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::avip {

QCoro::Task<ConnResult> loginOnSession(DeviceObject &device, LineSession *session, SessionLogin login)
{
    // Becomes null when the device is destroyed, which the plain reference cannot show.
    QPointer<DeviceObject> self(&device);
    const QString address = device.item.ipaddr.isSet() ? device.item.ipaddr.get() : QString();
    if (!login.addressValid) {
        device.loginFailure
            = QStringLiteral("\"%1\" is not a valid IPv4 address. Edit the device and enter the controller's address.").arg(address);
        co_return ConnResult::failed;
    }
    // Every login may connect again, also after an earlier one failed or the page went away.
    session->setReconnectEnabled(true);
    if (session->isGreeted())
        co_return ConnResult::success;
    session->connectNow();
    const bool greeted = co_await session->waitGreeted(5000);
    // The device owns the session, so once it is gone neither may be touched.
    if (!self)
        co_return ConnResult::failed;
    if (!greeted) {
        // Taken before close(), so that closing cannot affect the reason reported.
        const PeerFailure failure = session->lastFailure();
        qInfo().noquote() << login.timeoutLog;
        session->close();
        const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
        // With no failure recorded, or a silent peer, the caller's own text is used; other
        // failures are worded by peerFailureText.
        device.loginFailure = failure == PeerFailure::none || failure == PeerFailure::silent
                                  ? login.noGreetingText.arg(address)
                                  : peerFailureText(failure, login.subject.arg(address), address,
                                                    endpoint ? endpoint->host : address);
        co_return ConnResult::failed;
    }
    co_return ConnResult::success;
}

} // namespace kelzo::avip
