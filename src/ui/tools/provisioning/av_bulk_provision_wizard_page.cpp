#include "ui/tools/provisioning/av_bulk_provision_wizard_page.h"

#include "core/app/app_context.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_chrome.h"
#include "ui/tools/provisioning/av_wizard_panel_host.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"
#include "ui/tools/provisioning/av_wizard_panel_scroll_body.h"
#include "ui/tools/provisioning/bench/bench_cockpit_cards.h"
#include "ui/tools/provisioning/bench/ip_pool_config_from_controller.h"
#include "ui/tools/provisioning/bench/ip_pool_subnet_sweep_card.h"
#include "ui/tools/provisioning/device_pipeline_panel_body.h"
#include "ui/tools/provisioning/device_pipeline_summary.h"
#include "ui/tools/provisioning/device_status_bottom_drawer.h"
#include "ui/tools/provisioning/job_setup_step.h"
#include "ui/tools/provisioning/job_summary_strip.h"
#include "ui/tools/provisioning/port_isolation_controls_card.h"
#include "ui/tools/provisioning/port_plan_step.h"
#include "ui/tools/provisioning/provision_ports_step.h"
#include "ui/tools/provisioning/results/commit_step.h"
#include "ui/tools/provisioning/results/failed_registry_panel.h"
#include "ui/tools/provisioning/results/manual_provisioning_guide_card.h"
#include "ui/tools/provisioning/results/registry_entry_detail.h"
#include "ui/tools/provisioning/results/technical_log_panel_body.h"
#include "ui/tools/provisioning/results/verify_step.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/tools/provisioning/run_step.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/permissions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace kelzo::provisioning {

namespace {

QCoro::Task<void> askLocalNetwork()
{
    co_await triggerLocalNetworkPermission();
}

// Opens the scanner over the wizard and ends when it closes.
QCoro::Task<void> openScanner(QPointer<QWidget> page)
{
    Navigator *navigator = page ? Navigator::of(page) : nullptr;
    if (!navigator)
        co_return;
    co_await navigator->pushNamedForResult(QStringLiteral("/tools/network-scanner"));
}

} // namespace

AvBulkProvisionServices AvBulkProvisionWizardPage::servicesFor(AppContext &context)
{
    auto registry = std::make_shared<JobRegistry>(context.settings(), context.secrets());
    AvBulkProvisionServices s = AvBulkProvisionServices::over(context, *registry);
    // The registry lives as long as the functions that write through it.
    s.jobs.load = [registry] { return registry->loadJob(); };
    s.jobs.save = [registry](std::shared_ptr<const ProvisionJob> job, std::function<bool()> stillCurrent) {
        return registry->saveJob(std::move(job), std::move(stillCurrent));
    };
    s.jobs.clear = [registry] { return registry->clearSavedJob(); };
    s.jobs.bumpGeneration = [registry] { registry->bumpGeneration(); };
    s.jobs.generation = [registry] { return registry->generation(); };
    s.jobs.passwordSetAside = [registry] { return registry->passwordSetAside(); };
    s.orchestrator.persist = [registry](std::shared_ptr<const ProvisionJob> job) { return registry->saveJob(std::move(job)); };
    s.localNetworkPermission = askLocalNetwork;
    AppContext *where = &context;
    s.importToDeviceList = [where](ProvisionJob job, QString tag) {
        return ProvisionJobDeviceListExporter::importToDeviceList(*where, std::move(job), std::move(tag));
    };
    return s;
}

std::unique_ptr<AvBulkProvisionWizard> AvBulkProvisionWizardPage::makeController(AvBulkProvisionServices services,
                                                                                    QWidget *page)
{
    if (!services.openNetworkScanner) {
        QPointer<QWidget> where(page);
        services.openNetworkScanner = [where] { return openScanner(where); };
    }
    return AvBulkProvisionWizard::make(std::move(services));
}

AvBulkProvisionWizardPage::AvBulkProvisionWizardPage(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : AvBulkProvisionWizardPage(context, servicesFor(context), arguments, parent)
{
}

AvBulkProvisionWizardPage::AvBulkProvisionWizardPage(AppContext &context, AvBulkProvisionServices services,
                                                     const QVariantMap &arguments, QWidget *parent)
    : PageScaffold(QStringLiteral("AV Bulk Provisioning"), parent), m_context(context),
      m_controller(makeController(std::move(services), this))
{
    setObjectName(QStringLiteral("avBulkProvisionWizardPage"));
    m_run = AvWizardRunActions::over(*m_controller);
    setPanelBody(AvWizardPanelKind::ipPools, [this](QWidget *parent) -> QWidget * {
        return new AvWizardPanelScrollBody(new IpPoolConfigFromController(*m_controller), {16, 12, 16, 16}, parent);
    });
    setPanelBody(AvWizardPanelKind::subnet, [this](QWidget *parent) -> QWidget * {
        auto *card = new IpPoolSubnetSweepCard(*m_controller, &m_context.settings(), m_context.platform().get<NetworkInfo>());
        return new AvWizardPanelScrollBody(card, {16, 12, 16, 16}, parent);
    });
    build();
    AvBulkProvisionWizard *c = m_controller.get();
    setStepBuilder(4, [this](AvBulkProvisionWizard &controller, QWidget *parent) -> StepView {
        VerifyStep::Inputs in;
        in.isBench = [this] { return m_run.usesBenchSubnet && m_run.usesBenchSubnet(); };
        in.subnetBody = panelBody(AvWizardPanelKind::subnet);
        in.pipelineBody = [this, &controller](QWidget *parent) -> QWidget * {
            auto *body = new DevicePipelinePanelBody(controller, false, parent);
            QPointer<AvBulkProvisionWizardPage> self(this);
            body->setEntryOpener([self](const DeviceRegistryEntry &entry, bool sequenceNumbering) {
                if (self)
                    showRegistryEntryDetail(self, entry, sequenceNumbering);
            });
            return body;
        };
        auto *w = new VerifyStep(controller, std::move(in), parent);
        return {w, [w] { w->refresh(); }};
    });
    setStepBuilder(5, [](AvBulkProvisionWizard &controller, QWidget *parent) -> StepView {
        auto *w = new CommitStep(controller.commit(), parent);
        return {w, [w] { w->refresh(); }};
    });
    setPanelBody(AvWizardPanelKind::technicalLog, [c](QWidget *parent) -> QWidget * {
        return new AvWizardPanelScrollBody(new TechnicalLogPanelBody(c->commit()), QMargins(16, 12, 16, 16), parent);
    });
    setPanelBody(AvWizardPanelKind::registry, [c](QWidget *parent) -> QWidget * {
        return new AvWizardPanelScrollBody(new FailedRegistryPanel(c->commit()), QMargins(16, 12, 16, 16), parent);
    });
    connect(m_controller.get(), &AvBulkProvisionWizard::changed, this, &AvBulkProvisionWizardPage::scheduleRebuild);
    connect(&m_panels, &AvWizardPanelController::changed, this, &AvBulkProvisionWizardPage::scheduleRebuild);
    connect(&m_panels, &AvWizardPanelController::drawerOpenRequested, this, &AvBulkProvisionWizardPage::openEndDrawer);
    {
        QPointer<AvBulkProvisionWizardPage> self(this);
        RunStepCards cards;
        cards.benchAuto = [](AvBulkProvisionWizard &controller, QWidget *parent) {
            return makeBenchCockpitCard(controller, parent);
        };
        cards.manualGuide = [](AvBulkProvisionWizard &controller, ManualGuideVariant variant, QWidget *parent) {
            return static_cast<QWidget *>(ManualProvisioningGuideCard::over(controller, variant, parent));
        };
        setRunStepCards(std::move(cards));
        m_statusDrawer->setEntryOpener([self](const DeviceRegistryEntry &entry, bool sequenceNumbering) {
            if (self)
                showRegistryEntryDetail(self, entry, sequenceNumbering);
        });
    }
    setStatusDrawer([this] { m_drawerState.expand(); },
                    [this] { return DevicePipelineSummary::pipelineSummaryFor(*m_controller); });
    setPanelBody(AvWizardPanelKind::isolation, [c](QWidget *parent) -> QWidget * {
        return new AvWizardPanelScrollBody(new PortIsolationControlsCard(*c, false), {16, 12, 16, 16}, parent);
    });
    rebuild();
    detachShown(this, start(arguments), QStringLiteral("Opening the provisioning wizard"));
}

AvBulkProvisionController &AvBulkProvisionWizardPage::controller() const
{
    return m_controller->controller();
}

AvBulkProvisionWizardPage::~AvBulkProvisionWizardPage()
{
    disconnect(m_controller.get(), nullptr, this, nullptr);
    disconnect(&m_panels, nullptr, this, nullptr);
    if (m_drawer)
        delete m_drawer;
    // The screens go before the controller they read.
    delete m_views;
    m_views = nullptr;
    m_controller->dispose();
}

void AvBulkProvisionWizardPage::setStepBuilder(int step, StepBuilder builder)
{
    m_stepBuilders.insert(step, std::move(builder));
    if (step == m_shownStep)
        m_shownStep = -1;
    scheduleRebuild();
}

void AvBulkProvisionWizardPage::setRunStepCards(RunStepCards cards)
{
    m_runCards = std::move(cards);
    if (m_shownStep == 3)
        m_shownStep = -1;
    scheduleRebuild();
}

void AvBulkProvisionWizardPage::setPanelBody(AvWizardPanelKind kind, AvWizardPanelBuilder builder)
{
    m_panelBodies.insert(int(kind), std::move(builder));
}

QString AvBulkProvisionWizardPage::stepSubtitle(int step, bool manualCabling)
{
    switch (step) {
    case 0:
        return QStringLiteral("Endpoints first; switch only if you use switch control");
    case 1:
        return QStringLiteral("Choose which switch ports to use");
    case 2:
        return QStringLiteral("Optionally assign encoder or decoder");
    case 3:
        return QStringLiteral("Provision units on the bench");
    case 4:
        return manualCabling ? QStringLiteral("Confirm the bench matches your devices")
                             : QStringLiteral("Confirm results after Verify");
    case 5:
        return QStringLiteral("Save switch config when ready");
    default:
        return QString();
    }
}

void AvBulkProvisionWizardPage::build()
{
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("wizardMenuButton"));
    m_menuButton->setToolTip(QStringLiteral("More"));
    m_menuButton->setAccessibleName(QStringLiteral("More"));
    m_menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), colorScheme().onSurface));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("wizardMenu"));
    m_menuButton->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &AvBulkProvisionWizardPage::fillMenu);
    addAction(m_menuButton);

    m_views = new QStackedWidget(this);
    m_loading = new QWidget(m_views);
    m_loading->setObjectName(QStringLiteral("wizardLoading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    auto *spinner = new BusySpinner(m_loading, colorScheme().primary);
    spinner->setFixedSize(40, 40);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_views->addWidget(m_loading);

    m_main = new QWidget(m_views);
    m_main->setObjectName(QStringLiteral("wizardMain"));
    auto *column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_chrome = new AvWizardChrome(*m_controller, m_main);
    column->addWidget(m_chrome);
    m_host = new AvWizardPanelHost(m_panels, m_main);
    auto *hostColumn = new QVBoxLayout(m_host);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    hostColumn->setSpacing(0);
    m_scroll = new QScrollArea(m_host);
    m_scroll->setObjectName(QStringLiteral("stepScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_scroll);
    hostColumn->addWidget(m_scroll, 1);
    // Room for the device status drawer of the later steps.
    m_band = new QWidget(m_host);
    m_band->setObjectName(QStringLiteral("statusDrawerBand"));
    m_band->setFixedHeight(kStatusDrawerBand);
    hostColumn->addWidget(m_band);
    m_statusDrawer = new DeviceStatusBottomDrawer(*m_controller, m_drawerState, m_host);
    m_statusDrawer->hide();
    column->addWidget(m_host, 1);

    auto *bar = new QWidget(m_main);
    // The page's bottom navigation: message bars stand above it, never over Back and Continue.
    bar->setObjectName(QStringLiteral("bottomNavigation"));
    setFooter(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    m_back = new QPushButton(QStringLiteral("Back"), bar);
    m_back->setObjectName(QStringLiteral("wizardBack"));
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, [this] { detachShown(this, back(), QStringLiteral("Going back")); });
    row->addWidget(m_back);
    row->addStretch(1);
    m_forward = new QPushButton(QStringLiteral("Continue"), bar);
    m_forward->setObjectName(QStringLiteral("wizardForward"));
    m_forward->setAutoDefault(false);
    fillWhileEnabled(m_forward);
    connect(m_forward, &QPushButton::clicked, this, [this] {
        if (m_forward->property("confirm").toBool())
            detachShown(this, confirmResults(), QStringLiteral("Confirming the results"));
        else
            detachShown(this, continueFromStep(), QStringLiteral("Continuing"));
    });
    row->addWidget(m_forward);
    column->addWidget(bar);
    m_views->addWidget(m_main);
    setBody(m_views);
}

bool AvBulkProvisionWizardPage::isLoadingShown() const
{
    return m_views->currentWidget() == m_loading;
}

// --- rebuilding ---

void AvBulkProvisionWizardPage::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QWindow *handle = isVisible() ? window()->windowHandle() : nullptr;
    if (!handle) {
        // Not drawn: rebuilt when it shows.
        return;
    }
    if (m_watchedWindow != handle) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = handle;
        handle->installEventFilter(this);
    }
    handle->requestUpdate();
}

bool AvBulkProvisionWizardPage::eventFilter(QObject *watched, QEvent *event)
{
    // The frame is drawn right after this event: the rebuild follows it.
    if (watched == m_watchedWindow && event->type() == QEvent::UpdateRequest && m_rebuildScheduled &&
        !m_rebuildQueued) {
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, &AvBulkProvisionWizardPage::runScheduledRebuild);
    }
    return PageScaffold::eventFilter(watched, event);
}

void AvBulkProvisionWizardPage::showEvent(QShowEvent *event)
{
    PageScaffold::showEvent(event);
    if (m_rebuildScheduled && !m_rebuildQueued) {
        m_rebuildScheduled = false;
        scheduleRebuild();
    }
}

void AvBulkProvisionWizardPage::runScheduledRebuild()
{
    m_rebuildScheduled = false;
    m_rebuildQueued = false;
    if (isVisible())
        rebuild();
}

void AvBulkProvisionWizardPage::rebuild()
{
    ++m_rebuilds;
    AvBulkProvisionWizard &c = *m_controller;
    if (!c.isInitialized()) {
        m_views->setCurrentWidget(m_loading);
        titleLabel()->hide();
        setBackVisible(false);
        m_menuButton->hide();
        m_forward->setEnabled(false);
        return;
    }
    m_views->setCurrentWidget(m_main);
    titleLabel()->show();
    setBackVisible(true);
    m_menuButton->show();

    const ProvisionJob &job = c.job();
    const int step = c.step();
    const bool manual = job.portIsolationMode == PortIsolationMode::manualPhysical;
    AvWizardChrome::Inputs in;
    in.position = AvBulkProvisionWizard::wizardDisplayIndex(job, step) - 1;
    in.count = AvBulkProvisionWizard::includedWizardStepCount(job);
    in.title = AvBulkProvisionWizard::stepTitle(step);
    in.subtitle = stepSubtitle(step, manual);
    if (step >= 1 && (c.canContinueFromCurrentStep() || (job.dryRun && step == 3)))
        in.onStepTap = [this](int position) { detachShown(this, tapStep(position), QStringLiteral("Changing step")); };
    in.showSwitchIpNotice = c.needsSwitchSetup() && !job.switchSetupComplete() && step >= 1;
    in.showSavedProgress = !job.registry.isEmpty() && step >= 2;
    QStringList saveProblems;
    for (const std::optional<QString> &problem : {c.jobSaveError(), c.switchPasswordNotice()})
        if (problem)
            saveProblems << *problem;
    in.saveProblem = saveProblems.join(u'\n');
    m_chrome->set(in);

    showStep(step);
    if (m_stepView.refresh)
        m_stepView.refresh();
    m_band->setVisible(step >= 2);
    m_statusDrawer->setVisible(step >= 2);

    m_back->setEnabled(step >= 1);
    const bool last = AvBulkProvisionWizard::isWizardLastStep(job, step);
    const bool confirm = last && step == 4 && m_run.shouldConfirmProvisionResults && m_run.shouldConfirmProvisionResults();
    m_forward->setProperty("confirm", confirm);
    if (!last) {
        m_forward->setText(QStringLiteral("Continue"));
        m_forward->setEnabled(c.canContinueFromCurrentStep());
        m_forward->show();
    } else if (confirm) {
        m_forward->setText(QStringLiteral("Confirm results"));
        m_forward->setEnabled(c.isInitialized() && !c.resumePending());
        m_forward->show();
    } else {
        m_forward->hide();
    }

    applyKeyboardOrder();
    if (!m_panels.hasDrawer() && m_drawer)
        m_drawer->dismiss();
    if (step != 3 && step != 4) {
        QPointer<AvBulkProvisionWizardPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_controller->step() != 3 && self->m_controller->step() != 4)
                self->m_panels.setSidebarAvailable(false);
        });
    }
}

void AvBulkProvisionWizardPage::applyKeyboardOrder()
{
    // The step header, the step's own controls, then Back and the forward button.
    QList<QWidget *> chain;
    for (QWidget *tap : m_chrome->header()->stepTaps())
        if (tap->isEnabled())
            chain << tap;
    for (QWidget *w : m_chrome->findChildren<QWidget *>(QStringLiteral("noticeAction")))
        if (w->isVisibleTo(m_chrome))
            chain << w;
    if (m_stepView.widget)
        for (QWidget *w : m_stepView.widget->findChildren<QWidget *>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->window() == window())
                chain << w;
    chain << m_back << m_forward;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void AvBulkProvisionWizardPage::showStep(int step)
{
    if (step == m_shownStep && m_stepView.widget)
        return;
    m_shownStep = step;
    QWidget *old = m_stepView.widget;
    m_stepView = {};
    const bool ownScroll = step == 2 || step == 3;
    if (old) {
        if (m_scroll->widget() == old)
            m_scroll->takeWidget();
        old->hide();
        old->deleteLater();
    }
    QWidget *parent = ownScroll ? static_cast<QWidget *>(m_host) : m_scroll;
    if (auto it = m_stepBuilders.constFind(step); it != m_stepBuilders.constEnd())
        m_stepView = it.value()(*m_controller, parent);
    else
        m_stepView = defaultStepView(step, parent);
    if (!m_stepView.widget)
        m_stepView.widget = new QWidget(parent);
    if (ownScroll) {
        m_scroll->hide();
        static_cast<QVBoxLayout *>(m_host->layout())->insertWidget(0, m_stepView.widget, 1);
    } else {
        setTransparent(m_stepView.widget);
        m_scroll->setWidget(m_stepView.widget);
        m_scroll->show();
    }
    m_stepView.widget->show();
}

AvBulkProvisionWizardPage::StepView AvBulkProvisionWizardPage::defaultStepView(int step, QWidget *parent)
{
    AvBulkProvisionWizard &c = *m_controller;
    switch (step) {
    case 0: {
        auto *w = new JobSetupStep(c, parent);
        return {w, [w] { w->refresh(); }};
    }
    case 1: {
        auto *w = new ProvisionPortsStep(c.setup(), parent);
        return {w, [w] { w->refresh(); }};
    }
    case 2: {
        auto *w = new PortPlanStep(c.setup(), parent);
        return {w, [w] { w->refresh(); }};
    }
    case 3: {
        RunStep::Hooks hooks;
        hooks.run = m_run;
        hooks.panelBody = [this](AvWizardPanelKind kind) { return panelBody(kind); };
        hooks.panelTitle = [this](AvWizardPanelKind kind) { return panelTitle(kind); };
        hooks.cards = m_runCards;
        auto *w = new RunStep(c, std::move(hooks), parent);
        return {w, [w] { w->refresh(); }};
    }
    default: {
        // The later steps' screens are handed in; until then the job summary heads them.
        auto *w = new QWidget(parent);
        w->setObjectName(QStringLiteral("stepSlot%1").arg(step));
        auto *column = new QVBoxLayout(w);
        column->setContentsMargins(16, 12, 16, 16);
        auto *strip = new JobSummaryStrip(w);
        column->addWidget(strip);
        column->addStretch(1);
        return {w, [strip, &c] { strip->setJob(c.job()); }};
    }
    }
}

void AvBulkProvisionWizardPage::openEndDrawer()
{
    if (!m_panels.hasDrawer())
        return;
    if (m_drawer)
        m_drawer->dismiss();
    const QString title = m_panels.drawerTitle().value_or(QString());
    m_drawer = new AvWizardPanelOverlay(AvWizardPanelOverlay::Form::drawer, this,
                                        title.isEmpty() ? QStringLiteral("Details") : title, m_panels.drawerBuilder());
    AvWizardPanelOverlay *drawer = m_drawer;
    connect(drawer, &AvWizardPanelOverlay::closed, this, [this, drawer] {
        if (m_drawer == drawer && m_panels.hasDrawer())
            m_panels.clearDrawer();
    });
}

// --- keys and leaving ---

void AvBulkProvisionWizardPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_drawer) {
            m_drawer->dismiss();
            return;
        }
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_controller->isInitialized()) {
        // A focused button answers Enter itself; elsewhere Enter means the forward button.
        if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget()); button && isAncestorOf(button)) {
            button->click();
            return;
        }
        if (m_forward->isVisible() && m_forward->isEnabled()) {
            m_forward->click();
            return;
        }
    }
    PageScaffold::keyPressEvent(event);
}

bool AvBulkProvisionWizardPage::allowsPop() const
{
    return !m_controller->blocksWizardExit();
}

void AvBulkProvisionWizardPage::popHeld(const QVariant &)
{
    detachShown(this, leaveGuarded(), QStringLiteral("Leaving the wizard"));
}

} // namespace kelzo::provisioning
