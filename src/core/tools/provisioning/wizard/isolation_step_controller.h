#pragma once

// The wizard's port isolation: the job's isolation mode, the switch session
// that the isolation controls and the review watch share, and the manual
// isolation controls (a status per port, a focus port to open or isolate,
// isolate all, restore all, the ports' state read from the switch). It
// announces its changes with the wizard's changed().
#include "core/common/keyed_turns.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class SwitchApi;
class SwitchSession;

enum class PortIsolationUiStatus { unknown, isolated, open, busy, error };

class IsolationStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit IsolationStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~IsolationStepController() override;


    bool workingPortsIsolated() const { return m_workingPortsIsolated; }
    std::optional<int> isolationFocusPort() const { return m_isolationFocusPort; }
    const QMap<int, PortIsolationUiStatus> &isolationStatus() const { return m_isolationStatus; }
    PortIsolationUiStatus isolationStatusFor(int port) const;
    bool isolationBusy() const { return m_isolationBusy; }
    const std::optional<QString> &isolationMessage() const { return m_isolationMessage; }
    bool hasIsolationSession() const { return bool(m_isolationSession); }

    void setPortIsolationMode(PortIsolationMode mode);
    void suggestManualIsolationIfNeeded();
    void setIsolationFocusPort(int port);
    PortIsolationUiStatus focusIsolationStatus() const;
    bool canUseIsolationControls() const;
    bool canFetchFocusPort() const;
    QCoro::Task<bool> fetchFocusPort();
    QCoro::Task<void> isolateFocusPort();
    QCoro::Task<void> isolateAll();
    QCoro::Task<void> restoreAllPorts();
    QCoro::Task<void> refreshPortIsolationStatus();

    // --- for the wizard ---
    // What the wizard's close hands to the background restore.
    struct ReleasedSession {
        std::shared_ptr<SwitchSession> session;
        std::shared_ptr<ProvisionJob> job;
        // A working port was isolated, by the run or by hand, or a switch
        // operation was still under way.
        bool someIsolated = false;
        // The turns on the session: the restore waits for the operation under way.
        KeyedTurns turns;
    };
    // The wizard closes: the step lets go of its session and forgets every port's state.
    ReleasedSession releaseSession();

    // --- for the run and the review watch, which share the switch session ---
    const std::shared_ptr<SwitchSession> &isolationSession() const { return m_isolationSession; }
    // The job the session was made for.
    const std::shared_ptr<ProvisionJob> &isolationSessionJob() const { return m_isolationSessionJob; }
    // Forgets the session when it is still that one.
    void dropIsolationSession(const std::shared_ptr<SwitchSession> &session);
    // What a switch operation holds across its waits, so that neither the
    // session nor the job it reads goes under it.
    struct HeldSession {
        std::shared_ptr<SwitchSession> session;
        std::shared_ptr<ProvisionJob> job;
        // Throws "Switch session not connected" unless connected.
        SwitchApi &api() const;
    };
    // The isolation session, made on first use; throws for a preview job, which sends nothing.
    HeldSession holdIsolationSession();
    // One switch operation at a time on the session: the manual operations,
    // the review watch's opening and its close each hold a turn while they
    // talk to the switch, and the close comes after what runs before it.
    QCoro::Task<KeyedTurns::Turn> takeSwitchTurn() { return switchTurn(m_switchTurns); }
    static QCoro::Task<KeyedTurns::Turn> switchTurn(KeyedTurns turns);
    bool switchOperationInFlight() const;
    QCoro::Task<bool> ensureFocusPortOpen();
    // After the run's own isolation batch: every working port isolated (or open).
    void syncIsolationStatusAfterOrchestratorBatch(bool isolated);
    void setWorkingPortsIsolated(bool on) { m_workingPortsIsolated = on; }
    void markPortsStatus(const QList<int> &ports, PortIsolationUiStatus status);
    void markPortStatus(int port, PortIsolationUiStatus status) { m_isolationStatus.insert(port, status); }
    void clearIsolationStatusMap();
    // The focus follows the run or the watch; the caller announces it.
    void moveFocusPort(int port) { m_isolationFocusPort = port; }
    void setIsolationMessage(const QString &message) { m_isolationMessage = message; }
    // "Ports 3, 5 may still be isolated", for a restore that failed.
    static QString mayStillBeIsolated(const QList<int> &ports);

private:
    friend class AvBulkProvisionControllerTestAccess;

    // The session of the isolation controls and the review watch, made on first use.
    SwitchSession &_ensureIsolationSession();
    using IsolationCall = std::function<QCoro::Task<>(SwitchApi &)>;
    struct IsolationOutcome {
        std::optional<QString> error;
        // Set when the call failed and putting the ports back failed too.
        std::optional<QString> stillIsolated;
    };
    // The frame of every manual switch operation: busy, the starting text,
    // the switch call and its settle; a failed call is undone when `undo` is given.
    QCoro::Task<IsolationOutcome> _isolationOperation(QString starting, QList<int> busy, IsolationCall call,
                                                      IsolationCall undo, QString settle);
    void _endIsolationOperation(const QString &message, const std::optional<QString> &log);
    QCoro::Task<void> _isolationSettle(QString text);

    bool m_workingPortsIsolated = false;
    std::optional<int> m_isolationFocusPort;
    QMap<int, PortIsolationUiStatus> m_isolationStatus;
    bool m_isolationBusy = false;
    std::optional<QString> m_isolationMessage;
    std::shared_ptr<SwitchSession> m_isolationSession;
    std::shared_ptr<ProvisionJob> m_isolationSessionJob;
    // Copies share the turns.
    KeyedTurns m_switchTurns;
};

} // namespace kelzo::provisioning
