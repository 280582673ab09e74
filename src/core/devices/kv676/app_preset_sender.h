#pragma once

// The run that sends the routing of a loaded app preset to the matrix, one
// output a tick in output order, with the poll held for the whole run. A
// post that fails counts as sent; a cancel ends the run at the next tick.
#include "core/devices/framework/device_object.h"

#include <QObject>
#include <QPointer>
#include <chrono>

namespace kelzo::kv676 {

class Device;

class AppPresetSender : public QObject
{
    Q_OBJECT
public:
    AppPresetSender(Device *device, std::chrono::milliseconds pace, QObject *parent = nullptr);

    static constexpr int kOutputs = 16;

    // The first output goes one tick after the start.
    void start();
    void cancel() { m_cancelled = true; }
    int sent() const { return m_sent; }
    bool running() const { return m_running; }

Q_SIGNALS:
    void progressed(int sent);
    void finished(bool cancelled);

private:
    QCoro::Task<void> run();
    void finish(bool cancelled);

    QPointer<Device> m_device;
    DeviceObject::PollHold m_hold;
    std::chrono::milliseconds m_pace;
    int m_sent = 0;
    bool m_cancelled = false;
    bool m_running = false;
};

} // namespace kelzo::kv676
