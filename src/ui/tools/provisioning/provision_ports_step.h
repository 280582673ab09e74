#pragma once

// Wizard step 1 (switch control only): which switch ports the run isolates
// and provisions. Ports left out are the job's critical ports, which the run
// never touches.
#include <QWidget>

class QLabel;
class QPushButton;

namespace kelzo::provisioning {

class SetupStepController;
class AvWizardPortGrid;
class JobSummaryStrip;

class ProvisionPortsStep : public QWidget
{
    Q_OBJECT
public:
    explicit ProvisionPortsStep(SetupStepController &setup, QWidget *parent = nullptr);

    void refresh();
    // "default: last 2 (23, 24)", "default: last port (16)".
    static QString defaultDescription(int portCount);

    AvWizardPortGrid *grid() const { return m_grid; }
    QLabel *title() const { return m_title; }
    QLabel *warning() const { return m_warning; }
    QLabel *footer() const { return m_footer; }

private:
    SetupStepController &m_setup;
    JobSummaryStrip *m_strip = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_all = nullptr;
    QPushButton *m_none = nullptr;
    QLabel *m_warning = nullptr;
    AvWizardPortGrid *m_grid = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace kelzo::provisioning
