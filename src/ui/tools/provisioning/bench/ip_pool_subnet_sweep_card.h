#pragma once

// Starts, follows and reports the subnet sweep of the job's pools and
// factory addresses: the scan or stop button, for IP694 jobs the network
// card choice, for bench jobs the bench map, the sweep's message, its
// progress, and the last result with its findings. It follows the
// controller one turn of the loop after each change; the map and the card
// choice stay, and the result's sections are made anew only for a new result.
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QBoxLayout;
class QVBoxLayout;

namespace kelzo {
class AppData;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class DiscoveryBindNicSelector;
class IpPoolBenchMap;
class IpPoolSweepResultView;

class IpPoolSubnetSweepCard : public QWidget
{
    Q_OBJECT
public:
    // The network card choice needs the settings; without them it is left out.
    explicit IpPoolSubnetSweepCard(AvBulkProvisionWizard &controller, AppData *settings = nullptr,
                                   const NetworkInfo *network = nullptr, QWidget *parent = nullptr);

    QLabel *headline() const { return m_headline; }
    QPushButton *actionButton() const { return m_action; }
    QLabel *description() const { return m_description; }
    DiscoveryBindNicSelector *nicSelector() const { return m_nic; }
    IpPoolBenchMap *benchMap() const { return m_map; }
    QLabel *message() const { return m_message; }
    QProgressBar *progress() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }
    IpPoolSweepResultView *resultView() const { return m_result; }
    // Refreshes now instead of on the next turn of the loop.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void press();
    void placeAction(bool narrow);

    AvBulkProvisionWizard &m_controller;
    std::optional<bool> m_narrow;
    std::optional<int> m_shownVersion;
    bool m_shownBlocked = false;
    QBoxLayout *m_headerRow = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_headline = nullptr;
    QPushButton *m_action = nullptr;
    QLabel *m_description = nullptr;
    DiscoveryBindNicSelector *m_nic = nullptr;
    IpPoolBenchMap *m_map = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_progressBox = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QVBoxLayout *m_resultSlot = nullptr;
    IpPoolSweepResultView *m_result = nullptr;
};

} // namespace kelzo::provisioning
