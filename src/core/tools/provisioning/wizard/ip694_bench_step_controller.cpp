#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_udp_client.h"

#include <QPointer>

namespace kelzo::provisioning {

namespace {

const QString kIp694FactoryIp = QStringLiteral("192.168.0.200");
constexpr qint64 kIp694DecoderType = 24;
constexpr std::chrono::milliseconds kIp694PreviewScan{200};

ip694::Ip694ScanCandidate ip694CandidateAtFactory(const QString &channelId)
{
    ip694::Ip694ScanCandidate c;
    c.channelId = channelId;
    c.address = kIp694FactoryIp;
    c.deviceType = kIp694DecoderType;
    return c;
}

QString hexDigitsOf(const QString &id)
{
    QString out;
    for (const QChar ch : id)
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'))
            out.append(ch);
    return out;
}

} // namespace

Ip694BenchStepController::Ip694BenchStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

Ip694BenchStepController::~Ip694BenchStepController() = default;

void Ip694BenchStepController::forgetScan()
{
    m_lastScan.clear();
    m_queueError.reset();
}

QSet<QString> Ip694BenchStepController::_usedChannelIds() const
{
    QSet<QString> used;
    for (const DeviceRegistryEntry &e : std::as_const(_job().registry))
        if (e.assignedMac && !e.assignedMac->isEmpty() && e.status != ProvisioningStatus::failed)
            used.insert(ip694::Ip694Allocate::normalizeChannelId(*e.assignedMac));
    return used;
}

bool Ip694BenchStepController::queueIp694ManualChannel(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto refuse = [this](const QString &why) {
        m_queueError = why;
        m_wizard.notifyNow();
        return false;
    };
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("Enter a channel id"));
    const QString id = ip694::Ip694Allocate::normalizeChannelId(trimmed);
    if (hexDigitsOf(id).size() != 16)
        return refuse(QStringLiteral("Need 8-octet channel id (e.g. 2e-a4-7b-01-d5-16-00-00)"));
    if (_usedChannelIds().contains(id) || m_channelQueue.contains(id))
        return refuse(QStringLiteral("Channel ") + id + QStringLiteral(" already queued or provisioned"));
    m_channelQueue.append(id);
    m_queueError.reset();
    _job().appendLog(QStringLiteral("[bench] Queued manual IP694 channel ") + id);
    m_wizard.notifyNow();
    return true;
}

void Ip694BenchStepController::clearIp694ManualChannelQueue()
{
    m_channelQueue.clear();
    m_queueError.reset();
    m_wizard.notifyNow();
}

QCoro::Task<QList<ip694::Ip694ScanCandidate>> Ip694BenchStepController::_scan()
{
    if (m_wizard.services().scanIp694)
        co_return co_await m_wizard.services().scanIp694();
    if (!m_wizard.services().probeTools.makeIp694Client)
        co_return QList<ip694::Ip694ScanCandidate>{};
    const std::chrono::milliseconds listen = m_wizard.services().probeTools.ip694ScanListen;
    const ip694::Ip694UdpClient client = co_await m_wizard.services().probeTools.makeIp694Client();
    co_return co_await client.scan(listen);
}

QCoro::Task<void> Ip694BenchStepController::runBenchAutoLoop(int generation)
{
    const BenchStepController::BenchLoopScope running(&m_wizard.benchStep());
    QPointer<Ip694BenchStepController> self(this);
    const auto current = [&self, generation] { return self && self->m_wizard.benchStep().benchLoopCurrent(generation); };
    int previewCounter = 0;
    while (current()) {
        std::chrono::milliseconds delay = m_wizard.services().timings.benchRunningWait;
        const bool preview = _job().dryRun;
        if (m_wizard.isRunning()) {
            // A run or an operator's provision owns the bench meanwhile.
        } else if (m_wizard.benchStep().benchCooling(DeviceRole::decoder) || m_wizard.benchStep().benchSettling(DeviceRole::decoder)) {
            if (preview)
                m_wizard.benchStep().setAutoStatusLine(QStringLiteral("Preview: cooling…"));
            else if (m_wizard.benchStep().benchAwaitedIp(DeviceRole::decoder))
                m_wizard.benchStep().setAutoStatusLine(QStringLiteral("→ ") + *m_wizard.benchStep().benchAwaitedIp(DeviceRole::decoder) + QStringLiteral(" · waiting at new IP"));
            else
                m_wizard.benchStep().setAutoStatusLine(QStringLiteral("Waiting before next IP694 unit…"));
            m_wizard.benchStep().syncAutoPhase();
            m_wizard.notifyThrottled();
            delay = m_wizard.services().timings.benchRepoll;
        } else {
            std::optional<ip694::Ip694ScanCandidate> candidate;
            if (preview) {
                const QString id = QStringLiteral("2e-a4-7b-01-d5-%1-00-00").arg((previewCounter + 1) % 256, 2, 16, QLatin1Char('0'));
                candidate = ip694CandidateAtFactory(id);
                m_lastScan = {*candidate};
                co_await m_wizard.pause(kIp694PreviewScan);
                previewCounter = (previewCounter + 1) % 256;
            } else {
                QList<ip694::Ip694ScanCandidate> scan = co_await _scan();
                if (!current())
                    break;
                m_lastScan = scan;
                // A queued id that a scan-driven pass provisioned meanwhile is not taken twice.
                while (!candidate && !m_channelQueue.isEmpty()) {
                    const QString id = m_channelQueue.takeFirst();
                    if (_usedChannelIds().contains(ip694::Ip694Allocate::normalizeChannelId(id))) {
                        _job().appendLog(QStringLiteral("[bench] Queued channel ") + id + QStringLiteral(" already provisioned — skipped"));
                        continue;
                    }
                    const auto seen = std::find_if(scan.cbegin(), scan.cend(), [&id](const ip694::Ip694ScanCandidate &c) {
                        return ip694::Ip694Allocate::normalizeChannelId(c.channelId) == ip694::Ip694Allocate::normalizeChannelId(id);
                    });
                    if (seen != scan.cend()) {
                        candidate = *seen;
                        _job().appendLog(QStringLiteral("[bench] Using queued channel ") + id + QStringLiteral(" (seen in scan)"));
                    } else {
                        candidate = ip694CandidateAtFactory(id);
                        _job().appendLog(QStringLiteral("[bench] Using queued channel ") + id +
                                         QStringLiteral(" (scan miss — operator override)"));
                    }
                }
                if (!candidate)
                    candidate = ip694::Ip694Allocate::nextUnusedDecoderCandidate(scan, _usedChannelIds());
            }
            if (!current())
                break;
            if (!candidate) {
                m_wizard.benchStep().setAutoPhase(BenchAutoPhase::polling);
                if (preview)
                    m_wizard.benchStep().setAutoStatusLine(QStringLiteral("Preview: watching for channel ids…"));
                else if (m_lastScan.isEmpty())
                    m_wizard.benchStep().setAutoStatusLine(QStringLiteral("No IP694 scan replies — check PC has 192.168.0.x, decoder on, or "
                                                           "Queue channel id from the ⋮ menu"));
                else
                    m_wizard.benchStep().setAutoStatusLine(QStringLiteral("No new unused decoder channels at 192.168.0.200 — waiting…"));
                m_wizard.notifyThrottled();
                delay = m_wizard.benchStep().nextPollDelay();
            } else {
                const QString id = ip694::Ip694Allocate::normalizeChannelId(candidate->channelId);
                m_wizard.benchStep().setAutoPhase(BenchAutoPhase::detected);
                m_wizard.benchStep().setAutoStatusLine(QStringLiteral("Detected ") + id + QStringLiteral(" — provisioning…"));
                m_wizard.benchStep().beginLaneWork(DeviceRole::decoder, kIp694FactoryIp);
                if (!m_wizard.inBatchEdit()) {
                    m_wizard.invalidateJourneyCache();
                    m_wizard.flushNotify();
                }
                const QString address =
                    candidate->address && !candidate->address->isEmpty() ? *candidate->address : kIp694FactoryIp;
                std::optional<BenchFactorySettings> unit = BenchFactorySettings{address, id};
                co_await m_wizard.benchStep().runLaneProvision(preview, kIp694FactoryIp, DeviceRole::decoder, std::move(unit));
                if (!self)
                    co_return;
                m_wizard.benchStep().endLaneWork(DeviceRole::decoder);
                if (!current() || m_wizard.benchStep().benchAutoPhase() == BenchAutoPhase::error)
                    break;
                m_wizard.benchStep().syncAutoPhase();
                if (!m_wizard.inBatchEdit()) {
                    m_wizard.invalidateJourneyCache();
                    m_wizard.flushNotify();
                }
                delay = m_wizard.benchStep().benchCooling(DeviceRole::decoder) || m_wizard.benchStep().benchSettling(DeviceRole::decoder) ? m_wizard.services().timings.benchRepoll
                                                                                    : m_wizard.benchStep().nextPollDelay();
            }
        }
        co_await m_wizard.pause(delay);
    }
    if (self && !isDisposed() && m_wizard.benchStep().benchGeneration() == generation && !m_wizard.benchStep().benchAutoActive() &&
        m_wizard.benchStep().benchAutoPhase() != BenchAutoPhase::error) {
        m_wizard.benchStep().setAutoPhase(BenchAutoPhase::idle);
        m_wizard.notifyNow();
    }
}

} // namespace kelzo::provisioning
