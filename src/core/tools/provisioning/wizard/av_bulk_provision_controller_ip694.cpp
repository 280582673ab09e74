// The IP694 channel bench: its units share one factory address and are told
// apart by channel id, so bench auto scans for a decoder channel no registry
// entry holds (or takes the next id the operator queued) and provisions it
// through the decoder lane, with the channel id in the place of the MAC.
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_udp_client.h"

#include <QPointer>

namespace kelzo::provisioning {

namespace {

// The address that the units share. It also stands in for a candidate that came without an address
// of its own.
const QString kIp694FactoryIp = QStringLiteral("192.168.0.200");
constexpr qint64 kIp694DecoderType = 24;
// Preview pauses this long in place of a real scan.
constexpr std::chrono::milliseconds kIp694PreviewScan{200};

// Builds a candidate that no scan reported, for preview ids and for queued ids that the scan
// missed.
ip694::Ip694ScanCandidate ip694CandidateAtFactory(const QString &channelId)
{
    ip694::Ip694ScanCandidate c;
    c.channelId = channelId;
    c.address = kIp694FactoryIp;
    c.deviceType = kIp694DecoderType;
    return c;
}

// Only lower-case digits are kept, so the length test on the result relies on an id that has
// already been normalised; an upper-case A would not be counted.
QString hexDigitsOf(const QString &id)
{
    QString out;
    for (const QChar ch : id)
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'))
            out.append(ch);
    return out;
}

} // namespace

// Channel ids are stored in assignedMac. Failed entries are left out, so a channel whose
// provisioning failed can be offered or queued again.
QSet<QString> AvBulkProvisionController::_ip694UsedChannelIds() const
{
    QSet<QString> used;
    for (const DeviceRegistryEntry &e : std::as_const(m_job->registry))
        if (e.assignedMac && !e.assignedMac->isEmpty() && e.status != ProvisioningStatus::failed)
            used.insert(ip694::Ip694Allocate::normalizeChannelId(*e.assignedMac));
    return used;
}

bool AvBulkProvisionController::queueIp694ManualChannel(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Each refusal records its reason for the view and returns false, leaving the queue as it was.
    const auto refuse = [this](const QString &why) {
        m_ip694QueueError = why;
        _notifyNow();
        return false;
    };
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("Enter a channel id"));
    const QString id = ip694::Ip694Allocate::normalizeChannelId(trimmed);
    // Eight octets of two digits make 16. A six-octet MAC gives 12 and is refused, while
    // separators do not count.
    if (hexDigitsOf(id).size() != 16)
        return refuse(QStringLiteral("Need 8-octet channel id (e.g. 2e-a4-7b-01-d5-16-00-00)"));
    // The id is compared in normalised form with both the registry and the queue, so another
    // spelling of the same channel is caught as a duplicate.
    if (_ip694UsedChannelIds().contains(id) || m_ip694ChannelQueue.contains(id))
        return refuse(QStringLiteral("Channel ") + id + QStringLiteral(" already queued or provisioned"));
    m_ip694ChannelQueue.append(id);
    m_ip694QueueError.reset();
    m_job->appendLog(QStringLiteral("[bench] Queued manual IP694 channel ") + id);
    _notifyNow();
    return true;
}

// Affects only ids still waiting; one that the loop has already taken out carries on.
void AvBulkProvisionController::clearIp694ManualChannelQueue()
{
    m_ip694ChannelQueue.clear();
    m_ip694QueueError.reset();
    _notifyNow();
}

QCoro::Task<QList<ip694::Ip694ScanCandidate>> AvBulkProvisionController::_scanIp694()
{
    // An injected scan takes precedence over the UDP client. With neither available the result is
    // an empty list, which the loop treats like a scan without replies.
    if (m_services.scanIp694)
        co_return co_await m_services.scanIp694();
    if (!m_services.probeTools.makeIp694Client)
        co_return QList<ip694::Ip694ScanCandidate>{};
    // The listen time is read before the suspension, so nothing after the client is made needs the
    // controller.
    const std::chrono::milliseconds listen = m_services.probeTools.ip694ScanListen;
    const ip694::Ip694UdpClient client = co_await m_services.probeTools.makeIp694Client();
    co_return co_await client.scan(listen);
}

QCoro::Task<void> AvBulkProvisionController::_benchAutoLoopIp694(int generation)
{
    const BenchLoopScope running(this);
    QPointer<AvBulkProvisionController> self(this);
    // Tells whether the controller still exists and this loop is still the current one. It has to
    // be asked again after a suspension, before members are used.
    const auto current = [&self, generation] { return self && self->_benchLoopCurrent(generation); };
    int previewCounter = 0;
    while (current()) {
        std::chrono::milliseconds delay = m_services.timings.benchRunningWait;
        const bool preview = m_job->dryRun;
        // Only the delay applies here; the status line and phase are left to whoever is running.
        if (m_isRunning) {
            // A run or an operator's provision owns the bench meanwhile.
        } else if (m_decoderLane.cooling || benchSettling(DeviceRole::decoder)) {
            if (preview)
                m_benchAutoStatusLine = QStringLiteral("Preview: cooling…");
            else if (m_decoderLane.awaitedIp)
                m_benchAutoStatusLine = QStringLiteral("→ ") + *m_decoderLane.awaitedIp + QStringLiteral(" · waiting at new IP");
            else
                m_benchAutoStatusLine = QStringLiteral("Waiting before next IP694 unit…");
            _syncBenchAutoPhase();
            _notifyThrottled();
            delay = m_services.timings.benchRepoll;
        } else {
            std::optional<ip694::Ip694ScanCandidate> candidate;
            if (preview) {
                // The counter supplies the sixth octet in two hex digits. The first pass gives 01,
                // a counter of 21 gives 16 (22 in hex), and 255 wraps to 00. It is local, so a
                // restarted loop begins at 01 again.
                const QString id = QStringLiteral("2e-a4-7b-01-d5-%1-00-00").arg((previewCounter + 1) % 256, 2, 16, QLatin1Char('0'));
                candidate = ip694CandidateAtFactory(id);
                m_ip694LastScan = {*candidate};
                co_await _pause(kIp694PreviewScan);
                // Touches only a local, so it may come before the test below that the loop is
                // still current.
                previewCounter = (previewCounter + 1) % 256;
            } else {
                QList<ip694::Ip694ScanCandidate> scan = co_await _scanIp694();
                if (!current())
                    break;
                m_ip694LastScan = scan;
                // A queued id that a scan-driven pass provisioned meanwhile is not taken twice.
                while (!candidate && !m_ip694ChannelQueue.isEmpty()) {
                    // The id leaves the queue as soon as it is taken, and this loop does not put
                    // it back if provisioning then fails.
                    const QString id = m_ip694ChannelQueue.takeFirst();
                    if (_ip694UsedChannelIds().contains(ip694::Ip694Allocate::normalizeChannelId(id))) {
                        m_job->appendLog(QStringLiteral("[bench] Queued channel ") + id + QStringLiteral(" already provisioned — skipped"));
                        continue;
                    }
                    const auto seen = std::find_if(scan.cbegin(), scan.cend(), [&id](const ip694::Ip694ScanCandidate &c) {
                        return ip694::Ip694Allocate::normalizeChannelId(c.channelId) == ip694::Ip694Allocate::normalizeChannelId(id);
                    });
                    // A scanned match is preferred because it carries the address the unit replied
                    // with. On a miss the operator's id is still used, at the factory address.
                    if (seen != scan.cend()) {
                        candidate = *seen;
                        m_job->appendLog(QStringLiteral("[bench] Using queued channel ") + id + QStringLiteral(" (seen in scan)"));
                    } else {
                        candidate = ip694CandidateAtFactory(id);
                        m_job->appendLog(QStringLiteral("[bench] Using queued channel ") + id +
                                         QStringLiteral(" (scan miss — operator override)"));
                    }
                }
                // The scan chooses only when the queue gave nothing, so queued ids go first.
                if (!candidate)
                    candidate = ip694::Ip694Allocate::nextUnusedDecoderCandidate(scan, _ip694UsedChannelIds());
            }
            if (!current())
                break;
            if (!candidate) {
                m_benchAutoPhase = BenchAutoPhase::polling;
                if (preview)
                    m_benchAutoStatusLine = QStringLiteral("Preview: watching for channel ids…");
                else if (m_ip694LastScan.isEmpty())
                    m_benchAutoStatusLine = QStringLiteral("No IP694 scan replies — check PC has 192.168.0.x, decoder on, or "
                                                           "Queue channel id from the ⋮ menu");
                else
                    m_benchAutoStatusLine = QStringLiteral("No new unused decoder channels at 192.168.0.200 — waiting…");
                _notifyThrottled();
                delay = _nextBenchPollDelay();
            } else {
                const QString id = ip694::Ip694Allocate::normalizeChannelId(candidate->channelId);
                m_benchAutoPhase = BenchAutoPhase::detected;
                m_benchAutoStatusLine = QStringLiteral("Detected ") + id + QStringLiteral(" — provisioning…");
                // The busy role and the working address are set before the flush, so the view
                // shows the unit as in work while provisioning is awaited.
                m_benchBusyRoles = {DeviceRole::decoder};
                m_decoderLane.workingIp = kIp694FactoryIp;
                if (!m_inBatchEdit) {
                    _invalidateJourneyCache();
                    _flushNotify();
                }
                const QString address =
                    candidate->address && !candidate->address->isEmpty() ? *candidate->address : kIp694FactoryIp;
                // The second field takes the normalised channel id where other units have their
                // MAC.
                std::optional<BenchFactorySettings> unit = BenchFactorySettings{address, id};
                co_await _runBenchLaneProvision(preview, kIp694FactoryIp, DeviceRole::decoder, std::move(unit));
                // Only the controller's existence is tested here. A loop that was stopped during
                // provisioning must still clear its busy marks before the test of the generation
                // ends it.
                if (!self)
                    co_return;
                m_benchBusyRoles.clear();
                m_decoderLane.workingIp.reset();
                // After a unit, polling starts again from the first backoff step.
                m_benchPollBackoffStep = 0;
                if (!current() || m_benchAutoPhase == BenchAutoPhase::error)
                    break;
                _syncBenchAutoPhase();
                if (!m_inBatchEdit) {
                    _invalidateJourneyCache();
                    _flushNotify();
                }
                delay = m_decoderLane.cooling || benchSettling(DeviceRole::decoder) ? m_services.timings.benchRepoll
                                                                                    : _nextBenchPollDelay();
            }
        }
        co_await _pause(delay);
    }
    // Only the loop that still owns the generation, with bench auto switched off, may set idle. A
    // newer loop keeps its own phase, and an error phase stays visible.
    if (self && !m_isDisposed && m_benchGeneration == generation && !m_benchAutoActive &&
        m_benchAutoPhase != BenchAutoPhase::error) {
        m_benchAutoPhase = BenchAutoPhase::idle;
        _notifyNow();
    }
}

} // namespace kelzo::provisioning
