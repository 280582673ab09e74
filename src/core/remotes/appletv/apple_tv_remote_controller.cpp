/*
 * Keeps one Companion session usable for an Apple TV. Sending a key connects first when needed; an
 * attempt builds a new client from the stored record, connects it and, when the error points at
 * the port, looks for a new port over mDNS and tries a second time. The client calls back for the
 * PIN and for saving new credentials, and its phases become the controller's connection state.
 * Coroutines can outlive the controller, so those that go on after a wait check a QPointer before
 * they touch members.
 */
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/remote_record.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/remotes/appletv/apple_tv_discovery.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace kelzo::appletv {

namespace {

const QString kAppleTvBrand = QStringLiteral("Apple TV");

// Trimmed because it is compared as text with the addresses discovery reports; empty when the
// record has none, which rules out a port lookup.
QString appleTvAddress(const DeviceItem &record)
{
    return record.ipaddr.isSet() ? record.ipaddr.get().trimmed() : QString();
}

// The stored Companion port, or the default one when none (or no usable one) is stored.
quint16 appleTvCompanionPort(const DeviceItem &record)
{
    const std::optional<int> stored = RemotePairStore::readAppleTvPort(record);
    // A stored 65535 is used, while 70000 falls back to the default port instead of being cut to
    // 4464 by the cast.
    return stored && *stored <= 65535 ? quint16(*stored) : AppleTvRemoteController::kDefaultPort;
}

RemoteError appleTvDisposedError()
{
    return RemoteError(RemoteErrorKind::state, QStringLiteral("Disposed"));
}

} // namespace

// Shared by requestPin, its timer and whoever answers, so it stays alive for the last of them even
// when the controller is gone. A release with the text left empty means cancelled; timedOut tells
// a time-out apart from that.
struct AppleTvRemoteController::PinWait
{
    SignalLatch answered;
    QString text;
    bool timedOut = false;
};

AppleTvRemoteController::AppleTvRemoteController(DeviceItem record, AppleTvRemoteServices services,
                                                 std::shared_ptr<CompanionClient> client, QObject *parent)
    : RemoteControllerLifecycle(parent)
    , m_record(std::move(record))
    , m_services(services)
    , m_portRefreshBrowse_ms(AppleTvDiscovery::kPortRefreshBrowse_ms)
{
    // Even the first client goes through attachClient, which hooks up its phase signal; no session
    // is opened yet.
    attachClient(client ? std::move(client) : rebuildClient());
}

AppleTvRemoteController::~AppleTvRemoteController()
{
    // Deleted without dispose(): a pairing still waiting for the PIN ends
    // here, and the attempt it belongs to stops without touching this object.
    m_closing = true;
    // The client is shared and may live on, so its signals must not reach an object that is half
    // destroyed.
    if (m_client)
        QObject::disconnect(m_client.get(), nullptr, this, nullptr);
    // A QPointer to this object is still set while the destructor runs, so m_closing is what makes
    // a requestPin resumed right here throw instead of carrying on.
    if (m_pinWait)
        m_pinWait->answered.release();
}

bool AppleTvRemoteController::gone() const
{
    return m_closing || isDisposed();
}

QString AppleTvRemoteController::connectingText()
{
    return QStringLiteral("Connecting to Apple TV\u2026");
}

QString AppleTvRemoteController::enterPinText()
{
    return QStringLiteral("Enter the PIN shown on the Apple TV");
}

QString AppleTvRemoteController::notReadyText()
{
    return QStringLiteral("Apple TV remote is not ready");
}

// Without requestPin, a client that has no usable stored credentials cannot connect, because
// pairSetup throws.
std::shared_ptr<CompanionClient> AppleTvRemoteController::makeClient(const DeviceItem &record,
                                                                     CompanionClient::PinRequest requestPin,
                                                                     CompanionClient::PairedCallback onPaired)
{
    auto *client = new CompanionClient(RemotePairStore::readAppleTvCredentials(record), appleTvAddress(record),
                                       appleTvCompanionPort(record), std::move(requestPin), std::move(onPaired));
    // Released on the loop, so that a coroutine of the client that is still
    // on the stack when its last owner lets go finishes first.
    return std::shared_ptr<CompanionClient>(client, [](CompanionClient *c) { c->deleteLater(); });
}

std::shared_ptr<CompanionClient> AppleTvRemoteController::rebuildClient()
{
    // The callbacks hold a QPointer instead of this: the client is shared and can call them after
    // the controller was deleted.
    QPointer<AppleTvRemoteController> self(this);
    CompanionClient::PinRequest pin = [self]() -> QCoro::Task<std::optional<QString>> {
        if (!self)
            throw appleTvDisposedError();
        QCoro::Task<std::optional<QString>> asking = self->requestPin();
        co_return co_await std::move(asking);
    };
    CompanionClient::PairedCallback paired = [self](const QString &credentials) -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> saving = self->persistCredentials(credentials);
        co_await std::move(saving);
    };
    return makeClient(m_record, std::move(pin), std::move(paired));
}

void AppleTvRemoteController::attachClient(std::shared_ptr<CompanionClient> client)
{
    // The old client is unhooked before it is disposed, so its closing phase cannot overwrite the
    // state the new client sets.
    if (const std::shared_ptr<CompanionClient> previous = m_client) {
        QObject::disconnect(previous.get(), nullptr, this, nullptr);
        // The client goes in as a parameter, not a capture: the coroutine frame keeps its
        // parameters, while the captures die with the temporary lambda at the end of the
        // statement.
        detach([](std::shared_ptr<CompanionClient> old) -> QCoro::Task<> { co_await old->dispose(); }(previous),
               QStringLiteral("Closing the previous Apple TV session"));
    }
    m_client = std::move(client);
    connect(m_client.get(), &CompanionClient::phaseChanged, this, &AppleTvRemoteController::onPhase);
}

QCoro::Task<> AppleTvRemoteController::connectOnce()
{
    attachClient(rebuildClient());
    // The local reference keeps this client alive while connect is pending, even if m_client is
    // replaced meanwhile.
    const std::shared_ptr<CompanionClient> client = m_client;
    co_await client->connect();
}

QCoro::Task<> AppleTvRemoteController::ensureReady()
{
    co_await connectExclusively(&AppleTvRemoteController::attempt);
}

// Makes at most two connections: one with the stored port and, if that fails in a way that
// suggests a moved port and mDNS gives a different one, a second with the new port. The error of
// the last one is stored and shown; success clears it.
QCoro::Task<> AppleTvRemoteController::attempt()
{
    QPointer<AppleTvRemoteController> self(this);
    // An open session is kept; connectOnce would replace it with a new client.
    if (!gone() && m_client && m_client->isConnected())
        co_return;

    std::exception_ptr error;
    try {
        co_await connectOnce();
    } catch (...) {
        // Kept for the code below, because co_await is not allowed inside a catch block.
        error = std::current_exception();
    }
    // The controller may have been deleted or disposed during the wait; the attempt then ends
    // without storing or showing anything.
    if (!self || gone())
        co_return;
    if (!error) {
        setLastConnectError(nullptr);
        co_return;
    }

    bool portSuspect = false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        portSuspect = looksLikeWrongOrUnreachablePort(e);
    } catch (...) {
    }
    if (portSuspect) {
        const bool moved = co_await refreshCompanionPortFromMdns();
        if (!self || gone())
            co_return;
        if (moved) {
            std::exception_ptr again;
            try {
                co_await connectOnce();
            } catch (...) {
                again = std::current_exception();
            }
            if (!self || gone())
                co_return;
            if (!again) {
                setLastConnectError(nullptr);
                co_return;
            }
            // The second failure replaces the first, since it concerns the port that is stored
            // now.
            error = again;
        }
    }

    setLastConnectError(error);
    const ForgetRoutine forget = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // The TV no longer knows this pairing: the next attempt pairs anew.
        RemotePairStore::clearPairing(self->m_record);
        co_await self->saveRecord();
        // False when the controller was deleted or disposed during the save.
        co_return self && !self->gone();
    };
    co_await showConnectFailure(error, kAppleTvBrand, forget);
}

bool AppleTvRemoteController::looksLikeWrongOrUnreachablePort(const std::exception &error)
{
    // The kind is checked before the text: a time-out is ruled out whatever its words, a socket
    // error counts whatever its words, and only the rest is judged by the text.
    if (const auto *remote = dynamic_cast<const RemoteError *>(&error)) {
        if (remote->kind() == RemoteErrorKind::timeout)
            return false;
        if (remote->kind() == RemoteErrorKind::socket)
            return true;
    }
    const QString text = remoteErrorTextForm(error).toLower();
    // The words must stay in lower case because the text was lowered: "OS Error" is found as "os
    // error".
    for (const char *word : {"connection refused", "network is unreachable", "failed host lookup", "os error"})
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// True only when a different port was written to the record, which is what makes a second attempt
// worthwhile. A missing address, a failed browse, no match and an unchanged port all give false.
QCoro::Task<bool> AppleTvRemoteController::refreshCompanionPortFromMdns()
{
    const QString address = appleTvAddress(m_record);
    if (address.isEmpty())
        co_return false;
    QPointer<AppleTvRemoteController> self(this);
    auto discovery = std::make_unique<AppleTvDiscovery>(m_services.browser);
    QList<AppleTvDiscoveredDevice> found;
    bool browsed = true;
    try {
        found = co_await discovery->browse(m_portRefreshBrowse_ms);
    } catch (const std::exception &e) {
        qDebug().noquote() << "AppleTv: looking up the Companion port failed -" << remoteErrorTextForm(e);
        // Noted in a flag instead of returning here, because the discovery still has to be
        // disposed and a catch block cannot await that.
        browsed = false;
    }
    co_await discovery->dispose();
    if (!browsed || !self)
        co_return false;
    for (const AppleTvDiscoveredDevice &device : std::as_const(found)) {
        // The TV is recognised by an exact match of the address text; entries without a port (0 by
        // default) are skipped.
        if (device.address != address || device.port <= 0)
            continue;
        // The port just tried: a second attempt there would fail the same way.
        if (device.port == appleTvCompanionPort(m_record))
            co_return false;
        qDebug().noquote() << "AppleTv: the Companion port moved to" << device.port;
        // Written to the record before the save, so the next connectOnce uses the new port even
        // when saving fails.
        RemotePairStore::writeAppleTvPort(m_record, device.port);
        co_await saveRecord();
        co_return true;
    }
    co_return false;
}

QCoro::Task<> AppleTvRemoteController::saveRecord()
{
    // The controller's own record is written and takes the answer; a failed
    // save leaves the change in it only. The controller may go meanwhile.
    const qint64 id = m_record.id.isSet() ? m_record.id.get() : -1;
    try {
        // After this wait only the copied id is used, because m_record may have gone with the
        // controller.
        if (!co_await saveRemoteRecord(m_services.devices, m_record))
            qWarning().noquote() << QStringLiteral("AppleTv: the pairing of device %1 was not saved").arg(id);
    } catch (const std::exception &e) {
        qDebug().noquote() << "AppleTv: saving the device record failed -" << errorText(e);
    }
}

// Raises the PIN request and waits until submitPin, the timer, dispose or the destructor releases
// the latch. Returns the typed text, or an empty one when cancelled, and throws a timeout error
// after m_pinTimeout_ms, 120000 by default, which is two minutes.
QCoro::Task<std::optional<QString>> AppleTvRemoteController::requestPin()
{
    if (gone())
        throw appleTvDisposedError();
    QPointer<AppleTvRemoteController> self(this);
    // In place before the flag goes up, so that an answer given at once counts.
    const auto wait = std::make_shared<PinWait>();
    m_pinWait = wait;
    // The lambda shares the wait and so keeps it alive until the timer fires; if an answer came
    // first, the latch is already released and the timer changes nothing.
    QTimer::singleShot(m_pinTimeout_ms, &wait->answered, [wait] {
        if (!wait->answered.isReleased()) {
            wait->timedOut = true;
            wait->answered.release();
        }
    });
    // State and text are set before the flag, so a listener of pinRequestedChanged finds them in
    // place.
    setConnectionState(RemoteConnectionState::awaitingTvApproval);
    setStatusText(enterPinText());
    setPinRequested(true);
    // A listener may have answered inside setPinRequested; the signal has then been emitted
    // already, and waiting for it now would never end.
    if (!wait->answered.isReleased())
        co_await qCoro(&wait->answered, &SignalLatch::released);
    // Tests m_closing and not gone(): after dispose the wait ends with an empty text, which the
    // client takes as a cancelled pairing.
    if (!self || m_closing)
        throw appleTvDisposedError();
    // A newer request may have put its own wait here, and that one must stay.
    if (m_pinWait == wait)
        m_pinWait.reset();
    if (!gone())
        setPinRequested(false);
    if (wait->timedOut)
        throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("Timed out waiting for Apple TV PIN"), m_pinTimeout_ms);
    co_return wait->text;
}

void AppleTvRemoteController::submitPin(const QString &text)
{
    // One answer counts per request: with nothing waiting, or after an answer or a time-out, the
    // text is dropped.
    if (!m_pinWait || m_pinWait->answered.isReleased())
        return;
    // Set before the release, which may resume requestPin at once.
    m_pinWait->text = text.trimmed();
    m_pinWait->answered.release();
}

QCoro::Task<> AppleTvRemoteController::persistCredentials(QString credentials)
{
    // The record takes the credentials before the save, so later attempts of this controller use
    // the new pairing even when saving fails.
    RemotePairStore::writeAppleTvCredentials(m_record, credentials);
    co_await saveRecord();
}

void AppleTvRemoteController::setPinRequested(bool requested)
{
    if (gone() || m_pinRequested == requested)
        return;
    m_pinRequested = requested;
    Q_EMIT pinRequestedChanged(requested);
}

// The client queues its phase signals, so one can arrive after the controller was disposed; it is
// then ignored.
void AppleTvRemoteController::onPhase(CompanionClientPhase phase)
{
    if (gone())
        return;
    switch (phase) {
    case CompanionClientPhase::idle:
        // Leaves the state as it is; a closed session is reported as disconnected, and that is
        // what maps to idle.
        break;
    case CompanionClientPhase::connecting:
        followClientPhase(RemoteConnectionState::connecting, connectingText());
        break;
    case CompanionClientPhase::awaitingPin:
        followClientPhase(RemoteConnectionState::awaitingTvApproval, enterPinText());
        break;
    case CompanionClientPhase::ready:
        followClientPhase(RemoteConnectionState::ready);
        break;
    case CompanionClientPhase::failed:
        followClientPhase(RemoteConnectionState::failed, QStringLiteral("Apple TV connection failed"));
        break;
    case CompanionClientPhase::disconnected:
        followClientPhase(RemoteConnectionState::idle);
        break;
    }
}

QCoro::Task<> AppleTvRemoteController::send(RemoteKey key)
{
    if (gone())
        co_return;
    QPointer<AppleTvRemoteController> self(this);
    if (!m_client || !m_client->isConnected()) {
        co_await ensureReady();
        if (!self || gone())
            co_return;
    }
    // Read only now because an attempt replaces m_client; the local copy keeps that client alive
    // during sendKey.
    const std::shared_ptr<CompanionClient> client = m_client;
    if (client && client->isConnected()) {
        co_await client->sendKey(key);
        co_return;
    }
    // attempt stores its error for later use, so this is where the caller of send learns that no
    // session could be made.
    throwNotReady(notReadyText());
}

// The order matters: the pairing is cleared first, so that the attempt at the end finds no
// credentials and asks for a PIN. disconnect then fails exchanges that still wait for a reply,
// which lets a running attempt end before the new one starts.
QCoro::Task<> AppleTvRemoteController::rePair()
{
    if (gone())
        co_return;
    QPointer<AppleTvRemoteController> self(this);
    RemotePairStore::clearPairing(m_record);
    RemotePairStore::clearTlsCertFp(m_record);
    co_await saveRecord();
    if (!self || gone())
        co_return;
    if (const std::shared_ptr<CompanionClient> client = m_client)
        co_await client->disconnect();
    if (!self || gone())
        co_return;
    co_await waitForConnectIdle();
    if (!self || gone())
        co_return;
    co_await ensureReady();
}

QCoro::Task<> AppleTvRemoteController::dispose()
{
    QPointer<AppleTvRemoteController> self(this);
    const ConnectRoutine release = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        if (self->m_pinWait && !self->m_pinWait->answered.isReleased())
            self->m_pinWait->answered.release(); // the pairing ends as cancelled
        const std::shared_ptr<CompanionClient> client = self->m_client;
        if (client) {
            // Unhooked before disposing, so no phase of the closing client reaches onPhase.
            QObject::disconnect(client.get(), nullptr, self.data(), nullptr);
            co_await client->dispose();
        }
        // A sleep of zero goes through the event loop once, which gives the coroutines woken above
        // a chance to finish.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    };
    co_await markDisposed(release);
}

} // namespace kelzo::appletv
