// The TCL remote's ADB queue and its actions beyond keys: key codes, apps, text and the guide.
#include "core/remotes/tcl/tcl_remote_controller.h"

#include "core/remotes/androidtv/atv_remote_client.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/tcl/tcl_adb_client.h"
#include "core/remotes/tcl/tcl_lan_client.h"
#include "core/remotes/tcl/tcl_remote_failure.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::tcl {

namespace {

constexpr int kGuideCode = 172;

} // namespace

QCoro::Task<> TclRemoteController::runOnAdbQueue(Step step)
{
    co_await m_adbQueue.run(step);
}

QCoro::Task<> TclRemoteController::drainAdbQueue()
{
    co_await m_adbQueue.drain();
}

QCoro::Task<> TclRemoteController::sendViaAdbOnce(RemoteKey key)
{
    QPointer<TclRemoteController> self(this);
    const std::shared_ptr<TclAdbClient> adb = m_adb;
    std::exception_ptr failure;
    QString failureText;
    try {
        if (!adb->isConnected()) {
            setStatusText(tclAdbApprovalText());
            co_await adb->connect();
        }
        if (!adb->isConnected())
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("TCL ADB is not connected"));
        co_await adb->sendKey(key);
    } catch (const std::exception &e) {
        failure = std::current_exception();
        failureText = tclFriendlyError(e, brand());
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_current == TclTransport::lan) {
            setConnectionState(RemoteConnectionState::ready);
            setStatusText(failureText);
        }
        std::rethrow_exception(failure);
    }
    co_await afterSuccessfulSend(key);
}

QCoro::Task<> TclRemoteController::sendViaAdbOnceCode(int code)
{
    QPointer<TclRemoteController> self(this);
    const std::shared_ptr<TclAdbClient> adb = m_adb;
    if (!adb->isConnected())
        co_await adb->connect();
    co_await adb->sendKeyCode(code);
    if (self && m_current == TclTransport::lan) {
        setConnectionState(RemoteConnectionState::ready);
        setStatusText(connectedText(TclTransport::lan));
    }
}

QCoro::Task<> TclRemoteController::sendCodeViaAdbQueue(int code)
{
    QPointer<TclRemoteController> self(this);
    const Step step = [self, code]() -> QCoro::Task<> {
        if (!self)
            throw tclNotReadyError();
        co_await self->sendViaAdbOnceCode(code);
    };
    co_await runOnAdbQueue(step);
}

QCoro::Task<> TclRemoteController::connectAdbIfNeeded()
{
    const std::shared_ptr<TclAdbClient> adb = m_adb;
    if (!adb->isConnected())
        co_await adb->connect();
}

QCoro::Task<> TclRemoteController::sendExtraCode(int adbCode, std::optional<int> lanCode)
{
    if (isDisposed())
        co_return;
    QPointer<TclRemoteController> self(this);
    co_await readyOrThrow();
    if (!self)
        co_return;
    const TclTransport transport = *m_current;
    // A key the LAN channel lacks never goes out as some other LAN code.
    if (transport == TclTransport::lan && !lanCode) {
        co_await sendCodeViaAdbQueue(adbCode);
        co_return;
    }
    std::exception_ptr failure;
    try {
        if (transport == TclTransport::atv) {
            const std::shared_ptr<androidtv::AtvRemoteClient> atv = m_atv;
            co_await atv->sendKeyCode(adbCode);
        } else if (transport == TclTransport::lan) {
            const std::shared_ptr<TclLanClient> lan = m_lan;
            co_await lan->sendKeyCode(*lanCode);
        } else {
            const std::shared_ptr<TclAdbClient> adb = m_adb;
            co_await adb->sendKeyCode(adbCode);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        setConnectionState(RemoteConnectionState::ready);
        setStatusText(connectedText(transport));
        co_return;
    }
    if (transport == TclTransport::lan) {
        co_await sendCodeViaAdbQueue(adbCode);
        co_return;
    }
    std::rethrow_exception(failure);
}

QCoro::Task<bool> TclRemoteController::runShowingFailure(Step step)
{
    QPointer<TclRemoteController> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = step();
        co_await std::move(running);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        setStatusText(tclFriendlyError(failure, brand()));
        std::rethrow_exception(failure);
    }
    co_return true;
}

QCoro::Task<> TclRemoteController::runOnTransport(TransportStep step)
{
    if (isDisposed())
        co_return;
    QPointer<TclRemoteController> self(this);
    co_await readyOrThrow();
    if (!self)
        co_return;
    const TclTransport transport = *m_current;
    const Step onTransport = [step, transport]() { return step(transport); };
    const bool shown = co_await runShowingFailure(onTransport);
    if (shown)
        setStatusText(connectedText(transport));
}

QCoro::Task<> TclRemoteController::launchApp(QString target)
{
    QPointer<TclRemoteController> self(this);
    const TransportStep step = [self, target](TclTransport transport) -> QCoro::Task<> {
        if (transport == TclTransport::atv) {
            const std::shared_ptr<androidtv::AtvRemoteClient> atv = self->m_atv;
            co_await atv->launchApp(target);
        } else {
            const std::shared_ptr<TclAdbClient> adb = self->m_adb;
            co_await self->connectAdbIfNeeded();
            if (!target.contains(QStringLiteral("://")) && !target.contains(QLatin1Char('/')))
                co_await adb->launchResolvedPackage(target);
            else
                co_await adb->launchApp(target);
        }
    };
    co_await runOnTransport(step);
}

QCoro::Task<> TclRemoteController::sendText(QString text)
{
    QPointer<TclRemoteController> self(this);
    const TransportStep step = [self, text](TclTransport transport) -> QCoro::Task<> {
        if (transport == TclTransport::atv) {
            const std::shared_ptr<androidtv::AtvRemoteClient> atv = self->m_atv;
            co_await atv->sendText(text);
        } else {
            const std::shared_ptr<TclAdbClient> adb = self->m_adb;
            co_await self->connectAdbIfNeeded();
            co_await adb->sendText(text);
        }
    };
    co_await runOnTransport(step);
}

QCoro::Task<> TclRemoteController::openGuide()
{
    if (isDisposed())
        co_return;
    QPointer<TclRemoteController> self(this);
    const Step step = [self]() -> QCoro::Task<> {
        // A set on the Android TV protocol takes the guide key there; others over ADB.
        if (self->m_current == TclTransport::atv && self->isConnected(TclTransport::atv)) {
            const std::shared_ptr<androidtv::AtvRemoteClient> atv = self->m_atv;
            co_await atv->sendKeyCode(kGuideCode);
        } else {
            co_await self->sendCodeViaAdbQueue(kGuideCode);
        }
    };
    co_await runShowingFailure(step);
}

} // namespace kelzo::tcl
