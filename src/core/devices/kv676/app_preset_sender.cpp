#include "core/devices/kv676/app_preset_sender.h"

#include "core/common/detach.h"
#include "core/devices/kv676/device.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

namespace kelzo::kv676 {

AppPresetSender::AppPresetSender(Device *device, std::chrono::milliseconds pace, QObject *parent)
    : QObject(parent), m_device(device), m_pace(pace)
{
}

void AppPresetSender::start()
{
    if (m_running || !m_device)
        return;
    m_running = true;
    m_hold = m_device->holdPolling();
    detach(run(), QStringLiteral("Sending an app preset"));
}

QCoro::Task<void> AppPresetSender::run()
{
    QPointer<AppPresetSender> self(this);
    while (m_sent < kOutputs) {
        // Each tick waits for the post before it, so the outputs go once and in order.
        co_await QCoro::sleepFor(m_pace);
        if (!self)
            co_return;
        if (m_cancelled || !m_device) {
            finish(true);
            co_return;
        }
        const Outcome sent = co_await m_device->resendRoute(m_sent + 1);
        if (!self)
            co_return;
        if (!sent)
            qInfo().noquote() << QStringLiteral("App preset: output %1 was not taken: ").arg(m_sent + 1) + sent.problem;
        ++m_sent;
        Q_EMIT progressed(m_sent);
    }
    finish(false);
}

void AppPresetSender::finish(bool cancelled)
{
    m_running = false;
    m_hold.release();
    if (m_device)
        m_device->announce(DeviceChange::status);
    Q_EMIT finished(cancelled);
}

} // namespace kelzo::kv676
