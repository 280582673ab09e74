#pragma once

// The manual cabling guide: before a run, what to plug where and whether
// this computer has an address on the product line's bench subnet ("Refresh
// IP" looks again); while a run waits for the operator, the unit to connect
// and the button that releases the wait. Address lookups may overlap; each
// takes a new generation and only the latest may show its answer.
#include "core/tools/provisioning/provision_job.h"
#include "ui/tools/provisioning/results/manual_provisioning_guide.h"
#include "ui/tools/provisioning/results/results_tinted_card.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class AppLifecycle;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class ManualProvisioningGuideCard : public ResultsTintedCard
{
    Q_OBJECT
public:
    struct Inputs {
        ProvisionJob job{QString(), std::nullopt, EndpointProductLine::kv687};
        ManualGuideVariant variant = ManualGuideVariant::beforeRun;
        ManualProvisioningGuide::Wait wait;
        std::function<void()> confirm;
        bool confirmEnabled = true;
    };
    // This computer's address on a prefix ("192.168.168."), none when it has none there.
    using Lookup = std::function<QCoro::Task<std::optional<QString>>(QString prefix)>;

    // Without a lookup the card asks the network service of its navigator's context.
    ManualProvisioningGuideCard(Inputs inputs, Lookup lookup = {}, AppLifecycle *lifecycle = nullptr,
                                QWidget *parent = nullptr);

    // The card over the wizard controller, following it: the job, the
    // manual-connection wait and, for the active port, its confirm button
    // (enabled while a run is in progress).
    static ManualProvisioningGuideCard *over(AvBulkProvisionWizard &controller, ManualGuideVariant variant,
                                             QWidget *parent);
    // Answers on the next turn of the event loop, from the computer's cards.
    static Lookup localLookup(const NetworkInfo *network);

    // A job of another product line, or another variant, starts a new lookup.
    void setInputs(Inputs inputs);
    // "Refresh IP".
    void refreshLocalIp();

    const std::optional<QString> &localPcIp() const { return m_localPcIp; }
    bool localIpChecked() const { return m_localIpChecked; }
    bool localIpLoading() const { return m_localIpLoading; }
    int localIpGeneration() const { return m_localIpGeneration; }
    QLabel *titleLabel() const { return m_title; }
    QStringList bulletTexts() const;
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    bool showsNetworkActions() const;
    QCoro::Task<void> maybeLoadLocalPcIp(bool clearCurrent);
    void startLookup(bool clearCurrent);
    void resetLocalIp();
    void redraw();

    Inputs m_in;
    Lookup m_lookup;
    std::optional<QString> m_localPcIp;
    bool m_localIpChecked = false;
    bool m_localIpLoading = false;
    int m_localIpGeneration = 0;

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_bullets = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace kelzo::provisioning
