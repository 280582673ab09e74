#pragma once

// The wizard's IP694 channel bench: its units share one factory address and
// are told apart by channel id, so bench auto scans for a decoder channel no
// registry entry holds (or takes the next id the operator queued) and
// provisions it through the decoder lane, with the channel id in the place
// of the MAC. It announces its changes with the wizard's changed().
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::provisioning {


class Ip694BenchStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit Ip694BenchStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~Ip694BenchStepController() override;


    const QList<ip694::Ip694ScanCandidate> &ip694LastScan() const { return m_lastScan; }
    QStringList ip694ManualChannelQueue() const { return m_channelQueue; }
    int ip694ManualChannelQueueLength() const { return int(m_channelQueue.size()); }
    const std::optional<QString> &ip694QueueError() const { return m_queueError; }
    // A channel id the bench scan misses; false (and ip694QueueError says why) when refused.
    bool queueIp694ManualChannel(const QString &text);
    void clearIp694ManualChannelQueue();

    // --- for the wizard and bench auto ---
    // When bench auto stops or a new job starts: the last scan and a refusal are forgotten.
    void forgetScan();
    // Bench auto's loop on this line, until its generation ends.
    QCoro::Task<void> runBenchAutoLoop(int generation);

private:
    QSet<QString> _usedChannelIds() const;
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> _scan();

    QList<ip694::Ip694ScanCandidate> m_lastScan;
    QStringList m_channelQueue;
    std::optional<QString> m_queueError;
};

} // namespace kelzo::provisioning
