/*
 * Shows the port plan as a clickable grid and sends edits to the setup controller, which holds the
 * job. The constructor builds the fixed parts once, then refresh() derives the counts, cell looks
 * and footer from the current job, rebuilding the toolbar when the window changes between compact
 * and normal chrome. Clicks and bulk actions change the controller and don't repaint by
 * themselves, so refresh() must run again to show the result. The two dialogs are coroutines: they
 * wait for an answer, then write to the controller if the step still exists.
 */
#include "ui/tools/provisioning/port_plan_step.h"

#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_port_grid.h"
#include "ui/tools/provisioning/job_summary_strip.h"
#include "ui/tools/provisioning/port_label_dialog.h"
#include "ui/tools/provisioning/port_range_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace kelzo::provisioning {

namespace {

QWidget *legendDot(const QString &text, const QColor &color, QWidget *parent)
{
    auto *item = new QWidget(parent);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QPixmap dot(10, 10);
    // A new pixmap has undefined contents, so it is cleared before the circle is painted; the
    // corners stay transparent.
    dot.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label. A pixmap
        // shouldn't be copied while a painter is still active on it.
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(0, 0, 10, 10);
    }
    auto *glyph = new QLabel(item);
    glyph->setPixmap(dot);
    row->addWidget(glyph);
    auto *label = new QLabel(text, item);
    setTextRole(label, TextRole::small);
    row->addWidget(label);
    return item;
}

} // namespace

PortPlanStep::PortPlanStep(SetupStepController &setup, QWidget *parent)
    : QWidget(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("portPlanStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    m_strip = new JobSummaryStrip(this);
    column->addWidget(m_strip);
    auto *note = new QLabel(QStringLiteral("Optional — leave ports unassigned to infer encoder/decoder from factory IP "
                                           "during the run."),
                            this);
    note->setWordWrap(true);
    setTextRole(note, TextRole::muted);
    column->addWidget(note);
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("planToolbar"));
    column->addWidget(m_toolbar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("planScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    setTransparent(content);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 12);
    m_grid = new AvWizardPortGrid(content);
    inner->addWidget(m_grid);
    m_footer = new QLabel(content);
    m_footer->setObjectName(QStringLiteral("planFooter"));
    m_footer->setWordWrap(true);
    setTextRole(m_footer, TextRole::small);
    inner->addWidget(m_footer);
    inner->addStretch(1);
    // content was created without a parent; setWidget hands it to the scroll area, which then owns
    // it and the grid and footer inside. It already has its layout at this point.
    m_scroll->setWidget(content);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);

    connect(m_grid, &AvWizardPortGrid::tapped, this, [this](int port) { m_setup.cyclePortRole(port); });
    // A long press starts the label coroutine. The handler returns at once and detachShown takes
    // over the task.
    connect(m_grid, &AvWizardPortGrid::longPressed, this, [this](int port) {
        detachShown(this, openLabelDialog(port), QStringLiteral("Labelling a port"));
    });
    // Comes last because refresh() uses the strip, toolbar, grid and footer without null checks.
    // This first call also builds the toolbar.
    refresh();
}

int PortPlanStep::toolbarHeight(int windowWidth, bool compactChrome)
{
    // The narrow case is tested first and wins whatever the chrome: 359 gives 148. From 360 to 419
    // the result is 128, and from 420 up it is 96, or 128 with compact chrome.
    if (windowWidth < 360)
        return 148;
    if (!compactChrome && windowWidth >= 420)
        return 96;
    return 128;
}

// Fills the toolbar in the form m_compactActions asks for, so that flag must be set before the
// call. The count label starts empty; the caller writes its text.
void PortPlanStep::buildToolbar()
{
    for (QObject *child : m_toolbar->children())
        if (child->isWidgetType())
            delete child;
    // A widget holds one layout at a time, so the old one has to go before a new one can be
    // installed. On the first build this deletes a null pointer, which does nothing.
    delete m_toolbar->layout();
    auto *column = new QVBoxLayout(m_toolbar);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto *legend = new QWidget(m_toolbar);
    auto *flow = new FlowLayout(legend);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacings(12, 4);
    flow->addWidget(legendDot(QStringLiteral("Skip"), QColor(0xFF9E9E9Eu), legend));
    flow->addWidget(legendDot(QStringLiteral("Enc"), QColor(0xFF42A5F5u), legend));
    flow->addWidget(legendDot(QStringLiteral("Dec"), QColor(0xFF26A69Au), legend));
    flow->addWidget(legendDot(QStringLiteral("Uplink"), QColor(0xFFFFC107u), legend));
    // Each build makes a new label, so code should ask counts() again after a refresh instead of
    // keeping the pointer.
    m_counts = new QLabel(legend);
    m_counts->setObjectName(QStringLiteral("planCounts"));
    setTextRole(m_counts, TextRole::strong);
    flow->addWidget(m_counts);
    column->addWidget(legend);

    // One entry serves both button forms: the icon and tip are used in compact mode, the text
    // otherwise. The tip also becomes the accessible name, as an icon button has no text to read
    // out.
    struct Action {
        QString name, icon, tip, text;
        std::function<void()> run;
    };
    const QList<Action> actions{
        {QStringLiteral("allEncoders"), QStringLiteral("upload"), QStringLiteral("All encoders"), QStringLiteral("All encoders"),
         [this] { m_setup.setAllPortRoles(PortPlanRole::encoder); }},
        {QStringLiteral("allDecoders"), QStringLiteral("download"), QStringLiteral("All decoders"), QStringLiteral("All decoders"),
         [this] { m_setup.setAllPortRoles(PortPlanRole::decoder); }},
        {QStringLiteral("clearAll"), QStringLiteral("clear_all"), QStringLiteral("Clear all"), QStringLiteral("Clear"),
         [this] { m_setup.clearAllNonCriticalPorts(); }},
        {QStringLiteral("portRange"), QStringLiteral("linear_scale"), QStringLiteral("Port range"), QStringLiteral("Range…"),
         [this] { detachShown(this, openRangeDialog(), QStringLiteral("Assigning a port range")); }},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (const Action &a : actions) {
        QAbstractButton *button = nullptr;
        if (m_compactActions) {
            auto *tool = new QToolButton(m_toolbar);
            tool->setIcon(materialIcon(a.icon, colorScheme().primary, 20));
            tool->setToolTip(a.tip);
            tool->setAccessibleName(a.tip);
            tool->setAutoRaise(true);
            button = tool;
        } else {
            auto *push = new QPushButton(a.text, m_toolbar);
            setButtonKind(push, ButtonKind::compact);
            button = push;
        }
        // Both forms get the same object name, so a lookup by name works in either mode.
        button->setObjectName(a.name);
        // connect stores its own copy of the function, so the handlers outlive this local list.
        connect(button, &QAbstractButton::clicked, this, a.run);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void PortPlanStep::refresh()
{
    const ProvisionJob &job = m_setup.job();
    const QSize window = AvWizardLayout::windowSize(this);
    const bool compact = AvWizardLayout::useCompactChrome(window);
    // A null m_counts marks the first call. After that the toolbar is rebuilt on a change of
    // chrome and not on each refresh, so focus and hover on its buttons survive ordinary updates.
    if (!m_counts || compact != m_compactActions) {
        // Set before buildToolbar(), which reads it to choose between icon and text buttons.
        m_compactActions = compact;
        buildToolbar();
    }
    // Set on each refresh, since the height also depends on the width: going from 370 to 350 wide
    // changes it from 128 to 148 even if the chrome stays the same.
    m_toolbar->setFixedHeight(toolbarHeight(window.width(), compact));
    m_strip->setJob(job);
    int encoders = 0;
    int decoders = 0;
    // The totals cover the entries activePortPlanEntries returns, while the grid below gets a cell
    // for each entry in the plan.
    for (const PortPlanEntry &e : PortPlan::activePortPlanEntries(job.portPlan)) {
        encoders += e.role == PortPlanRole::encoder ? 1 : 0;
        decoders += e.role == PortPlanRole::decoder ? 1 : 0;
    }
    m_counts->setText(QStringLiteral("%1 enc · %2 dec").arg(encoders).arg(decoders));
    const bool switchControl = job.portIsolationMode == PortIsolationMode::switchAutomated;
    QList<AvWizardPortCellLook> cells;
    for (const PortPlanEntry &e : job.portPlan) {
        using Kind = AvWizardPortCellLook::Kind;
        Kind kind = Kind::skip;
        // Locked outranks the role, but just under automated switch control. A critical port
        // planned as encoder is drawn locked in that mode and as an encoder in the others.
        if (switchControl && job.criticalPorts.contains(e.port))
            kind = Kind::locked;
        else if (e.role == PortPlanRole::encoder)
            kind = Kind::encoder;
        else if (e.role == PortPlanRole::decoder)
            kind = Kind::decoder;
        cells.append({e.port, kind, e.installerLabel.value_or(QString())});
    }
    m_grid->setCells(cells);
    m_footer->setText(switchControl ? QStringLiteral("Click = cycle role · right-click = room/zone label · untouched ports locked")
                                    : QStringLiteral("Click = cycle role · right-click = room/zone label"));
}

QCoro::Task<void> PortPlanStep::openRangeDialog()
{
    // The step can be destroyed while the dialog is open, since the coroutine is suspended
    // meanwhile. self is tested before the dialog and the answer, so nothing touches m_setup
    // through a dead this.
    QPointer<PortPlanStep> self(this);
    auto *dialog = new PortRangeDialog(m_setup.job().portCount, window());
    QPointer<PortRangeDialog> guard(dialog);
    const int answer = co_await execAsync(dialog);
    if (!self || !guard || answer != QDialog::Accepted)
        co_return;
    // Read after the dialog was accepted, so its fields have passed the check behind "Apply".
    // Bounds are passed on in the order typed, even if reversed.
    const PortRangeDialog::Range r = guard->range();
    m_setup.setPortRangeRole(r.from, r.to, r.role);
}

QCoro::Task<void> PortPlanStep::openLabelDialog(int port)
{
    const ProvisionJob &job = m_setup.job();
    // Ports drawn as locked can't be labelled; the test matches the one refresh() uses for the
    // lock.
    if (job.portIsolationMode == PortIsolationMode::switchAutomated && job.criticalPorts.contains(port))
        co_return;
    const PortPlanEntry *entry = nullptr;
    for (const PortPlanEntry &e : job.portPlan)
        if (e.port == port)
            entry = &e;
    // A port that isn't in the plan opens no dialog.
    if (!entry)
        co_return;
    QPointer<PortPlanStep> self(this);
    // job and entry point into the controller's data and are used just up to here. The plan may
    // change while the dialog is open, so after the wait the code works from the port number
    // alone.
    auto *dialog = new PortLabelDialog(port, entry->installerLabel.value_or(QString()), window());
    QPointer<PortLabelDialog> guard(dialog);
    const int answer = co_await execAsync(dialog);
    if (!self || !guard || answer != QDialog::Accepted)
        co_return;
    m_setup.setPortInstallerLabel(port, guard->text());
}

} // namespace kelzo::provisioning
