/*
 * Runs a device panel from request to release in coroutines that can outlast the host. open() ends
 * the old session, stores an opening one and awaits openSteps(), which marks the pad, logs in if
 * needed and builds the content. Outcomes are stored through setSession(), whose changed() signal
 * tells listeners to read session() again. An open remembers the m_generation value it drew and,
 * after later awaits, compares it and checks a QPointer to the host before touching members.
 */
#include "ui/layout/panel/device_panel_host.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remote_hub/remote_hub.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QWidget>

namespace kelzo::layout {

namespace {

// Clears the pad mark one open set, once, whichever path of that open gets
// there first; a mark a newer open of the same device set stays.
DevicePanelRelease clearMarkOnce(QPointer<hub::RemoteControllerPool> pool, qint64 deviceId)
{
    // The flag is shared, not copied: the session's release and the running open hold copies of
    // this function, and the first to run makes the others do nothing. It is set before the await,
    // so a second call during the clearing also returns at once.
    auto cleared = std::make_shared<bool>(false);
    return [pool, deviceId, cleared]() -> QCoro::Task<> {
        if (*cleared)
            co_return;
        *cleared = true;
        if (pool)
            co_await pool->clearPadActive(deviceId);
    };
}

// The built panel's release, then the pad mark; a failing release still
// clears the mark and then fails.
DevicePanelRelease releaseThenClear(DevicePanelRelease release, DevicePanelRelease clearMark)
{
    return [release, clearMark]() -> QCoro::Task<> {
        // A co_await is not allowed inside a catch block, so the exception is kept here and
        // rethrown after the mark has been cleared.
        std::exception_ptr failure;
        if (release) {
            try {
                co_await release();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        co_await clearMark();
        if (failure)
            std::rethrow_exception(failure);
    };
}

void dropPanel(QWidget *panel)
{
    if (panel)
        panel->deleteLater();
}

} // namespace

// The login lambda and m_context refer to the context without owning it, so the context must
// outlive the host.
DevicePanelHost::DevicePanelHost(AppContext &context, QObject *parent)
    : DevicePanelHost(
          context, defaultDevicePanelRegistry(context),
          [&context](DeviceItem record) { return loginSwitch(context, std::move(record)); },
          &hub::RemoteHub::of(context).pool(), parent)
{
}

DevicePanelHost::DevicePanelHost(AppContext &context, DevicePanelAdapterRegistry registry, LoginFunction login,
                                 hub::RemoteControllerPool *pool, QObject *parent)
    : QObject(parent), m_context(context), m_registry(std::move(registry)), m_login(std::move(login)), m_pool(pool)
{
}

DevicePanelHost::~DevicePanelHost()
{
    // An open still suspended sees a changed generation from here on. The session is taken out
    // directly instead of through takeSession(), so no changed() is emitted from a half-destroyed
    // host.
    ++m_generation;
    std::optional<DevicePanelSession> old = std::exchange(m_session, std::nullopt);
    if (!old)
        return;
    dropPanel(old->panel);
    if (old->releaseOnClose)
        detach(old->releaseOnClose(), QStringLiteral("DevicePanelHost releaseOnClose"));
}

bool DevicePanelHost::isOpen() const
{
    return m_session && m_session->phase != DevicePanelPhase::idle;
}

std::optional<DeviceItem> DevicePanelHost::resolveDevice(qint64 id) const
{
    // A linear search that returns a copy, so the caller's record stays valid if the list changes
    // during a later await.
    for (const DeviceItem &record : std::as_const(m_context.devices().allDevices))
        if (record.id.isSet() && record.id.get() == id)
            return record;
    return std::nullopt;
}

void DevicePanelHost::setSession(std::optional<DevicePanelSession> session)
{
    // Replaces the session without running its release or deleting its panel; callers must have
    // dealt with both before.
    m_session = std::move(session);
    Q_EMIT changed();
}

std::optional<DevicePanelSession> DevicePanelHost::takeSession()
{
    // The session is emptied and the generation raised before the signal, so listeners already see
    // the closed state. The panel is dropped only after it, which lets a view take the widget out
    // of its layout first.
    std::optional<DevicePanelSession> old = std::exchange(m_session, std::nullopt);
    ++m_generation;
    Q_EMIT changed();
    if (old)
        dropPanel(old->panel);
    return old;
}

QCoro::Task<> DevicePanelHost::close()
{
    std::optional<DevicePanelSession> old = takeSession();
    if (!old || !old->releaseOnClose)
        co_return;
    try {
        // The old session lives in this coroutine's frame, which keeps the release and its
        // captures alive while it runs. No member is used after this await, so the host may be
        // destroyed meanwhile.
        co_await old->releaseOnClose();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("DevicePanelHost releaseOnClose failed: ") + errorText(e);
    }
}

void DevicePanelHost::requestClose()
{
    detach(close(), QStringLiteral("DevicePanelHost close"));
}

QCoro::Task<bool> DevicePanelHost::open(DevicePanelRequest request)
{
    const QPointer<DevicePanelHost> self(this);
    // Only a panel that is fully open is reused. The same device in the opening or error phase is
    // closed and started again, which makes a retry after an error possible.
    if (m_session && m_session->request.targetDeviceId == request.targetDeviceId
        && m_session->phase == DevicePanelPhase::open)
        co_return true;
    co_await close();
    if (!self)
        co_return false;
    // Drawn after close(), which raises the number itself: from 4, close() makes it 5 and this
    // open owns 6. Any later close or open moves it past 6.
    const int g = ++m_generation;
    const std::optional<DeviceItem> found = resolveDevice(request.targetDeviceId);
    // The previous panel is already closed at this point, so an unknown id leaves the host without
    // a session.
    if (!found)
        co_return false;
    const DeviceItem device = *found;
    const DevicePanelRelease clearMark = clearMarkOnce(m_pool, request.targetDeviceId);

    DevicePanelSession opening;
    opening.request = request;
    opening.phase = DevicePanelPhase::opening;
    opening.device = device;
    // A close during the opening phase runs this release; the cleanup in openSteps() then calls
    // the same function to no effect.
    opening.releaseOnClose = clearMark;
    setSession(opening);

    bool result = false;
    QString failure;
    bool failed = false;
    try {
        // Argument copies are made outside the awaited expression.
        QCoro::Task<bool> steps = openSteps(self, g, request, device, clearMark);
        result = co_await std::move(steps);
    } catch (const std::exception &e) {
        failure = errorText(e);
        failed = true;
    }
    if (!failed)
        co_return result;
    qWarning().noquote() << QStringLiteral("DevicePanelHost.open failed: ") + failure;
    // Comes before the check for the host, so the mark is given back even when the host is gone or
    // the open was superseded. The error session below therefore carries no release.
    co_await clearMark();
    if (!self || self->m_generation != g)
        co_return false;
    DevicePanelSession broken;
    broken.request = request;
    broken.phase = DevicePanelPhase::error;
    broken.device = device;
    broken.errorText = failure;
    self->setSession(broken);
    co_return true;
}

QCoro::Task<bool> DevicePanelHost::openSteps(QPointer<DevicePanelHost> self, int g, DevicePanelRequest request,
                                             DeviceItem device, DevicePanelRelease clearMark)
{
    // This function is static and takes its arguments by value, so they stay valid in the
    // coroutine frame if the host dies. The host must still exist on entry, since the pool is read
    // from it unchecked.
    const qint64 id = request.targetDeviceId;
    const QPointer<hub::RemoteControllerPool> pool = self->m_pool;
    if (pool)
        co_await pool->markPadActive(id);
    if (!self || self->m_generation != g) {
        co_await clearMark();
        co_return false;
    }
    // Only kinds with a panel of their own are logged in: the others show a
    // note and need nothing of the device.
    std::shared_ptr<DevicePanelAdapter> adapter = self->m_registry.resolve(device);
    if (!adapter)
        adapter = std::make_shared<UnsupportedDevicePanelAdapter>();
    DeviceObjectPtr object;
    if (adapter->needsLogin()) {
        // Copied into the frame, because the host's own member could be destroyed while the login
        // is awaited.
        const LoginFunction login = self->m_login;
        QCoro::Task<LoginResult> loggingIn = login(device);
        const LoginResult outcome = co_await std::move(loggingIn);
        if (!self || self->m_generation != g) {
            co_await clearMark();
            co_return false;
        }
        if (outcome.result != ConnResult::success) {
            // Clearing the mark is another await, so the generation has to be checked again before
            // the error session is stored.
            co_await clearMark();
            if (!self || self->m_generation != g)
                co_return false;
            DevicePanelSession failed;
            failed.request = request;
            failed.phase = DevicePanelPhase::error;
            failed.device = device;
            failed.errorText = QStringLiteral("Could not connect to ") + devicePanelTitle(device);
            self->setSession(failed);
            co_return true;
        }
        object = outcome.device;
    }
    // The panel's close callback holds only a weak pointer and does nothing once the host is gone.
    const std::function<void()> onClose = [self] {
        if (self)
            self->requestClose();
    };
    QCoro::Task<DevicePanelBuildResult> building = adapter->buildPanel(std::move(object), device, onClose);
    DevicePanelBuildResult built = co_await std::move(building);
    if (!self || self->m_generation != g) {
        // Superseded while building: what was built goes at once.
        dropPanel(built.panel);
        const DevicePanelRelease release = releaseThenClear(built.release, clearMark);
        co_await release();
        co_return false;
    }
    DevicePanelSession shown;
    shown.request = request;
    shown.phase = DevicePanelPhase::open;
    shown.device = device;
    shown.panel = built.panel;
    shown.releaseOnClose = releaseThenClear(built.release, clearMark);
    self->setSession(shown);
    co_return true;
}

QCoro::Task<bool> openDevicePanelFor(QPointer<DevicePanelHost> host, QPointer<QWidget> context, qint64 deviceId)
{
    if (!host) {
        if (context)
            showNSnackbar(context, QStringLiteral("Device panel is unavailable"));
        co_return false;
    }
    // Checked before open() is called, so an unknown id shows the message and leaves a panel that
    // is already showing untouched.
    if (!host->resolveDevice(deviceId)) {
        if (context)
            showNSnackbar(context, QStringLiteral("Device not found (id %1)").arg(deviceId));
        co_return false;
    }
    const bool opened = co_await host->open(DevicePanelRequest{deviceId});
    // open() also returns true for an error session, so the phase is tested here. The host is
    // tested again because it may have been destroyed during the await.
    co_return opened && host && host->session() && host->session()->phase == DevicePanelPhase::open;
}

} // namespace kelzo::layout
