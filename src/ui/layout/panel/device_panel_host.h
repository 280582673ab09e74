#pragma once

// The one device panel of a layout device page: which device it shows and
// in which phase. Opening one sets the device's pad-active mark in the hub's
// controller pool (the hub then sends nothing to that member), logs the
// device in when its adapter needs a logged-in object, and has the adapter
// build the content; closing takes all of it back. Every open, close and
// dispose starts a new generation, so the last request wins: an open that
// finds itself superseded after any awaited step gives back what it took
// and changes nothing.
#include "core/devices/framework/login_switch.h"
#include "ui/layout/panel/device_panel_adapter.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace kelzo::hub {
class RemoteControllerPool;
}

namespace kelzo::layout {

enum class DevicePanelPhase { idle, opening, open, error };

struct DevicePanelRequest
{
    qint64 targetDeviceId = 0;
};

struct DevicePanelSession
{
    DevicePanelRequest request;
    DevicePanelPhase phase = DevicePanelPhase::idle;
    DeviceItem device;
    std::optional<QString> errorText;
    // Owned by the host; deleted when the session ends.
    QPointer<QWidget> panel;
    DevicePanelRelease releaseOnClose;
};

class DevicePanelHost : public QObject
{
    Q_OBJECT
public:
    using LoginFunction = std::function<QCoro::Task<LoginResult>(DeviceItem record)>;

    // The default registry, the login dispatch and the hub's shared pool.
    explicit DevicePanelHost(AppContext &context, QObject *parent = nullptr);
    DevicePanelHost(AppContext &context, DevicePanelAdapterRegistry registry, LoginFunction login,
                    hub::RemoteControllerPool *pool, QObject *parent = nullptr);
    // Ends the session without waiting for its release.
    ~DevicePanelHost() override;

    const std::optional<DevicePanelSession> &session() const { return m_session; }
    // A session opening, open or in error.
    bool isOpen() const;
    int generation() const { return m_generation; }
    // The device with that id in the device store's list.
    std::optional<DeviceItem> resolveDevice(qint64 id) const;

    // True when the panel of the device ends up open or in error; false when
    // superseded or the device is unknown.
    QCoro::Task<bool> open(DevicePanelRequest request);
    QCoro::Task<> close();
    // Starts close() for a caller that does not wait (a button of the panel).
    void requestClose();

Q_SIGNALS:
    void changed();

private:
    // Steps of open() after the opening session shows; throws what they throw.
    static QCoro::Task<bool> openSteps(QPointer<DevicePanelHost> self, int g, DevicePanelRequest request,
                                       DeviceItem device, DevicePanelRelease clearMark);
    void setSession(std::optional<DevicePanelSession> session);
    // Ends the session at once; its release is left to the caller.
    std::optional<DevicePanelSession> takeSession();

    AppContext &m_context;
    DevicePanelAdapterRegistry m_registry;
    LoginFunction m_login;
    QPointer<hub::RemoteControllerPool> m_pool;
    std::optional<DevicePanelSession> m_session;
    int m_generation = 0;
};

// What a control on the page calls: the panel of that device, or the message
// "Device not found (id <id>)" under `context` and false. True only when the
// panel is open (an error panel counts as not opened).
QCoro::Task<bool> openDevicePanelFor(QPointer<DevicePanelHost> host, QPointer<QWidget> context, qint64 deviceId);

} // namespace kelzo::layout
