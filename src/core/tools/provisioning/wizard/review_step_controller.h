#pragma once

// The wizard's port review after a run: the cursor over the run's ports,
// whether the unit answers at the port's expected address, and the watch
// that isolates every working port, opens only the reviewed one and shows
// which unit sits behind it. The watch only shows; it never provisions or
// answers a gate. It announces its changes with the wizard's changed().
#include "core/tools/provisioning/port_ledger_entry.h"
#include "core/tools/provisioning/port_plan_entry.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace kelzo::provisioning {


class ReviewStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit ReviewStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~ReviewStepController() override;


    bool portReviewMode() const { return m_portReviewMode; }
    int reviewCursor() const { return m_reviewCursor; }
    std::optional<bool> reviewProbeReachable() const { return m_reviewProbeReachable; }
    int reviewProbeGeneration() const { return m_reviewProbeGeneration; }
    const std::optional<QString> &reviewWatchNote() const { return m_reviewWatchNote; }
    std::optional<int> reviewWatchPort() const { return m_reviewWatchPort; }
    const std::optional<QString> &reviewWatchMessage() const { return m_reviewWatchMessage; }
    // An opening or a close of the watch is under way.
    bool reviewWatchBusy() const { return m_reviewWatchWork > 0; }
    int reviewWatchGeneration() const { return m_reviewWatchGeneration; }

    void enterPortReviewMode();
    void exitPortReviewMode();
    // The same, ending once the watch has closed.
    QCoro::Task<void> leavePortReviewMode();
    QCoro::Task<void> closeReviewPortWatch();
    QCoro::Task<void> openReviewPortWatch();
    std::optional<PortPlanEntry> portReviewEntry() const;
    std::optional<PortLedgerEntry> portReviewLedger() const;
    bool canOpenReviewPortWatch() const;
    bool canCloseReviewPortWatch() const;
    bool canNextReviewPort() const;
    bool isReviewWatchingCurrent() const;
    bool canAttemptFetchPort() const;
    void nextReviewPort();
    void previousReviewPort();
    void jumpReviewPort(int port);

    // --- for the wizard ---
    // The wizard closes: the watch stops and forgets its port.
    void stopWatch();

private:
    // Counts an opening or a close as busy until it ends, however it ends.
    class WatchWork
    {
    public:
        explicit WatchWork(ReviewStepController *review);
        ~WatchWork() { end(); }
        WatchWork(const WatchWork &) = delete;
        WatchWork &operator=(const WatchWork &) = delete;
        void end();

    private:
        // The frame may outlive the controller.
        QPointer<ReviewStepController> m_review;
    };

    QList<PortPlanEntry> _reviewPortPlan() const;
    void _afterReviewCursorMove();
    void _schedulePortReviewProbe();
    QCoro::Task<void> _runPortReviewProbe(int port, QString address, int generation);
    QCoro::Task<void> _reviewWatchPollLoop(int port, int generation);
    QCoro::Task<void> _reviewWatchSettle(QString text);

    bool m_portReviewMode = false;
    int m_reviewCursor = 0;
    std::optional<bool> m_reviewProbeReachable;
    int m_reviewProbeGeneration = 0;
    std::optional<int> m_reviewWatchPort;
    std::optional<QString> m_reviewWatchMessage;
    std::optional<QString> m_reviewWatchNote;
    int m_reviewWatchWork = 0;
    int m_reviewWatchGeneration = 0;
};

} // namespace kelzo::provisioning
