#pragma once

// The wizard's setup steps: the edits of the job's switch, product line,
// pools and modes, of its port plan and of the ports taking part, and the
// switch address suggestions (the scanner's last session, a quick
// discovery). Edits change the job in memory only; it is written at the
// next save point. None is taken while a run, bench work or a sweep uses the
// job. It announces its changes with the wizard's changed().
#include "core/tools/provisioning/ip_pool_config.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class ProvisioningNetworkDiscover;

class SetupStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit SetupStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~SetupStepController() override;

    // Setup and plan edits are refused meanwhile.
    bool isSetupLocked() const;

    // --- job setup ---
    void setSwitchModel(std::optional<SwitchModel> model);
    void setSwitchIp(const QString &text);
    void setEndpointProductLine(EndpointProductLine line);
    void setIpPools(const IpPoolConfig &config);
    void resetIpPoolsToDefaults();
    void setFastMode(bool on);
    void setDryRun(bool on);

    // --- port plan ---
    void setPortPlanRole(int port, PortPlanRole role);
    void cyclePortRole(int port);
    void setPortRangeRole(int first, int last, PortPlanRole role);
    void setAllPortRoles(PortPlanRole role);
    void clearAllNonCriticalPorts();
    void setPortInstallerLabel(int port, const QString &text);

    // --- ports to provision ---
    QList<int> provisionPorts() const;
    void toggleProvisionPort(int port);
    void setProvisionPorts(const QList<int> &ports);
    void setCriticalPorts(const QList<int> &ports);
    void resetProvisionPortsToDefault();
    void selectAllProvisionPorts();
    void deselectAllProvisionPorts();

    // --- switch address suggestions ---
    const QStringList &scannerSuggestionIps() const { return m_scannerSuggestionIps; }
    const std::optional<QDateTime> &scannerSessionAt() const { return m_scannerSessionAt; }
    bool isDiscovering() const { return m_isDiscovering; }
    int discoveryDone() const { return m_discoveryDone; }
    int discoveryTotal() const { return m_discoveryTotal; }
    const std::optional<QString> &discoveryMessage() const { return m_discoveryMessage; }
    const std::optional<QString> &discoveryError() const { return m_discoveryError; }
    QCoro::Task<void> loadScannerSuggestions();
    // "Last scan 14:05 · 3 reachable".
    std::optional<QString> scannerSessionLabel() const;
    QCoro::Task<void> openNetworkScanner();
    QCoro::Task<void> runQuickNetworkDiscovery();
    void cancelNetworkDiscovery();
    // The status line of a finished discovery.
    static QString discoveryMessageFor(int foundCount, const std::optional<QString> &subnetLabel);
    // The template plan of an isolation mode, or none for a mode without one.
    static void applyDefaultPlanForMode(ProvisionJob &job, PortIsolationMode mode);

    // --- for the wizard ---
    // Reads the scanner's last session; the wizard announces it.
    QCoro::Task<void> refreshScannerSuggestions();
    // The wizard closes: a discovery in progress stops, unannounced.
    void abandonDiscovery();

private:
    bool _isPlanEditable(int port) const;

    QStringList m_scannerSuggestionIps;
    std::optional<QDateTime> m_scannerSessionAt;
    bool m_isDiscovering = false;
    int m_discoveryDone = 0;
    int m_discoveryTotal = 0;
    std::optional<QString> m_discoveryMessage;
    std::optional<QString> m_discoveryError;
    // Held by a discovery under way too, which goes on after the wizard closes until its scan stops.
    std::shared_ptr<ProvisioningNetworkDiscover> m_networkDiscover;
};

} // namespace kelzo::provisioning
