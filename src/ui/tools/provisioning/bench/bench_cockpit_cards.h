#pragma once

// What the Run step shows of the bench: the bench auto card while the job
// uses bench auto, and under it the troubleshooting card of the latest bench
// failure while the bench is paused or a registry entry has failed. The
// troubleshooting card is made anew only when its error changes, so an
// operator's collapse survives unrelated changes.
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class BenchTroubleshootingCard;
class Ip687BenchAutoCard;

class BenchCockpitCards : public QWidget
{
    Q_OBJECT
public:
    explicit BenchCockpitCards(AvBulkProvisionWizard &controller, QWidget *parent = nullptr);

    Ip687BenchAutoCard *benchCard() const { return m_bench; }
    BenchTroubleshootingCard *troubleshooting() const { return m_troubleshooting; }

private:
    void refresh();

    AvBulkProvisionWizard &m_controller;
    Ip687BenchAutoCard *m_bench = nullptr;
    QVBoxLayout *m_column = nullptr;
    BenchTroubleshootingCard *m_troubleshooting = nullptr;
    std::optional<std::optional<QString>> m_shownError;
};

// The bench card for the Run step's cockpit.
QWidget *makeBenchCockpitCard(AvBulkProvisionWizard &controller, QWidget *parent);

} // namespace kelzo::provisioning
