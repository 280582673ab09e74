#include "core/home/device_login.h"

#include "core/common/conn_result.h"
#include "core/common/error_text.h"
#include "core/devices/framework/device_object.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <chrono>
#include <exception>
#include <optional>

namespace kelzo {

QString loginFailureText(const LoginResult &login)
{
    if (login.result == ConnResult::success)
        return QString();
    if (login.device && !login.device->loginFailure.isEmpty())
        return login.device->loginFailure;
    return connResultMessage(login.result);
}

QCoro::Task<DeviceLoginOutcome> logInAsOpening(ServiceProvider &services, DeviceItem record, int retryDelay_ms,
                                               std::function<bool()> keepGoing,
                                               std::function<void(int attempt)> beforeAttempt,
                                               QPointer<HttpCancelToken> cancel)
{
    const auto going = [&keepGoing] { return !keepGoing || keepGoing(); };
    DeviceLoginOutcome outcome;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!going()) {
            outcome.ended = false;
            co_return outcome;
        }
        if (beforeAttempt)
            beforeAttempt(attempt);
        if (attempt > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(retryDelay_ms));
            if (!going()) {
                outcome.ended = false;
                co_return outcome;
            }
        }
        std::optional<QString> raised;
        try {
            outcome.login = co_await loginSwitch(services, record, cancel);
        } catch (const std::exception &e) {
            raised = errorText(e);
        }
        if (raised) {
            // The family's login raised: the user reads why instead of a
            // "Connecting..." that ends in nothing.
            outcome.login = LoginResult{ConnResult::exception, nullptr};
            outcome.failure = QStringLiteral("Could not connect: ") + *raised;
            co_return outcome;
        }
        if (!going()) {
            outcome.ended = false;
            co_return outcome;
        }
        if (outcome.login.result == ConnResult::success) {
            qInfo().noquote() << QStringLiteral("logged in on attempt %1").arg(attempt);
            co_return outcome;
        }
    }
    outcome.failure = loginFailureText(outcome.login);
    co_return outcome;
}

} // namespace kelzo
