/*
 * Lets the user choose the switch ports a run works on, without keeping a selection of its own.
 * Clicks on the grid and the toolbar buttons go straight to the SetupStepController, and refresh()
 * reads the job back from it and rewrites the texts, the warning and the grid cells. The handlers
 * change the setup but do not call refresh() themselves, so whoever reacts to a change of the job
 * has to call it for the new state to show.
 */
#include "ui/tools/provisioning/provision_ports_step.h"

#include "core/common/list_in_words.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_port_grid.h"
#include "ui/tools/provisioning/job_summary_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace kelzo::provisioning {

ProvisionPortsStep::ProvisionPortsStep(SetupStepController &setup, QWidget *parent)
    : QWidget(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("provisionPortsStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    m_strip = new JobSummaryStrip(this);
    column->addWidget(m_strip);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("portsNote"));
    m_note->setWordWrap(true);
    setTextRole(m_note, TextRole::muted);
    column->addWidget(m_note);

    auto *toolbar = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("portsTitle"));
    setTextRole(m_title, TextRole::strong);
    toolbar->addWidget(m_title, 1);
    m_all = new QPushButton(this);
    m_all->setObjectName(QStringLiteral("selectAllPorts"));
    m_none = new QPushButton(this);
    m_none->setObjectName(QStringLiteral("deselectAllPorts"));
    auto *reset = new QPushButton(QStringLiteral("Default"), this);
    reset->setObjectName(QStringLiteral("defaultPorts"));
    for (QPushButton *b : {m_all, m_none, reset}) {
        setButtonKind(b, ButtonKind::compact);
        toolbar->addWidget(b);
    }
    // The three buttons and the grid's tap handler capture this and go through m_setup, a
    // reference, so the controller must outlive this widget.
    connect(m_all, &QPushButton::clicked, this, [this] { m_setup.selectAllProvisionPorts(); });
    connect(m_none, &QPushButton::clicked, this, [this] { m_setup.deselectAllProvisionPorts(); });
    connect(reset, &QPushButton::clicked, this, [this] { m_setup.resetProvisionPortsToDefault(); });
    column->addLayout(toolbar);

    m_warning = new QLabel(QStringLiteral("No ports left untouched — ensure the PC path stays reachable."), this);
    m_warning->setObjectName(QStringLiteral("noUntouchedWarning"));
    m_warning->setWordWrap(true);
    setTextRole(m_warning, TextRole::error);
    column->addWidget(m_warning);

    m_grid = new AvWizardPortGrid(this);
    connect(m_grid, &AvWizardPortGrid::tapped, this, [this](int port) { m_setup.toggleProvisionPort(port); });
    column->addWidget(m_grid);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("portsFooter"));
    setTextRole(m_footer, TextRole::small);
    column->addWidget(m_footer);
    column->addStretch(1);
    // Runs last because refresh() uses the strip, labels, buttons and grid without null checks; a
    // widget created after this call would still be null in it.
    refresh();
}

// Turns the default critical ports for this port count into the words in brackets in the note. If
// those are 23 and 24, the text names these two as the exception, although they are the ports that
// stay unselected.
QString ProvisionPortsStep::defaultDescription(int portCount)
{
    // The default leaves these ports out: the words name what it selects.
    const QList<int> ports = ProvisioningModels::defaultCriticalPortsForPortCount(portCount);
    QStringList numbers;
    for (int p : ports)
        numbers << QString::number(p);
    return QStringLiteral("default: all ports but %1").arg(listInWords(numbers, QStringLiteral("and")));
}

void ProvisionPortsStep::refresh()
{
    const ProvisionJob &job = m_setup.job();
    m_strip->setJob(job);
    // The window size is read only here, so the short or long button texts change at the next
    // refresh(), not at the moment of a resize.
    const bool compact = AvWizardLayout::useCompactChrome(AvWizardLayout::windowSize(this));
    m_all->setText(compact ? QStringLiteral("All") : QStringLiteral("Select all"));
    m_none->setText(compact ? QStringLiteral("None") : QStringLiteral("Deselect all"));
    m_note->setText(QStringLiteral("Select AVoIP ports to isolate and provision. Unselected ports are left alone (") +
                    defaultDescription(job.portCount) + QStringLiteral(")."));
    const QList<int> selected = PortPlan::isolationPortsForJob(job.criticalPorts, job.portCount);
    // The set makes the lookup per port cheap and folds duplicates, so the counts below are of
    // distinct ports. With ports 1 to 22 selected on a 24-port switch, the title reads "22 of 24
    // ports".
    const QSet<int> chosen(selected.cbegin(), selected.cend());
    m_title->setText(QStringLiteral("%1 of %2 ports").arg(chosen.size()).arg(job.portCount));
    // Tied to the critical ports, not to the count of selected ones: the warning shows exactly
    // when the job keeps no port out.
    m_warning->setVisible(job.criticalPorts.isEmpty());
    QList<AvWizardPortCellLook> cells;
    // Port numbers start at 1, and the last one equals portCount.
    for (int port = 1; port <= job.portCount; ++port)
        cells.append({port, chosen.contains(port) ? AvWizardPortCellLook::Kind::selected
                                                  : AvWizardPortCellLook::Kind::unselected, QString()});
    m_grid->setCells(cells);
    m_footer->setText(QStringLiteral("Click to include or exclude · %1 of %2 selected").arg(chosen.size()).arg(job.portCount));
}

} // namespace kelzo::provisioning
