#pragma once

// Wizard step 2 (port-plan template): a planned role per port (encoder,
// decoder or skip) and a room or zone label for the installer. The toolbar
// with the legend and the bulk actions stays at the top while the grid scrolls.
#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace kelzo::provisioning {

class SetupStepController;
class AvWizardPortGrid;
class JobSummaryStrip;

class PortPlanStep : public QWidget
{
    Q_OBJECT
public:
    explicit PortPlanStep(SetupStepController &setup, QWidget *parent = nullptr);

    void refresh();
    // 148 below 360 wide, 96 when wide enough and not compact, else 128.
    static int toolbarHeight(int windowWidth, bool compactChrome);

    AvWizardPortGrid *grid() const { return m_grid; }
    QLabel *counts() const { return m_counts; }
    QLabel *footer() const { return m_footer; }
    QWidget *toolbar() const { return m_toolbar; }

    QCoro::Task<void> openRangeDialog();
    QCoro::Task<void> openLabelDialog(int port);

private:
    void buildToolbar();

    SetupStepController &m_setup;
    bool m_compactActions = false;
    JobSummaryStrip *m_strip = nullptr;
    QWidget *m_toolbar = nullptr;
    QLabel *m_counts = nullptr;
    QScrollArea *m_scroll = nullptr;
    AvWizardPortGrid *m_grid = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace kelzo::provisioning
