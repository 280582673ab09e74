#include "ui/tools/network_scanner/network_scanner_page.h"

#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "core/tools/network_scanner/target_sweep_catalog.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/import_review_dialog.h"
#include "ui/tools/network_scanner/scan_result_list.h"
#include "ui/tools/network_scanner/scanner_form_fields.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/permissions.h"
#include "ui/widgets/question_frame.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <tuple>

namespace kelzo::scanner {

namespace {

const QString kSpeedText = QStringLiteral("Faster sweep (HTTP port 80); enriches hosts as they are found");
const QString kDepthText = QStringLiteral("Slower sweep; full port and HTTP pass after the range completes");

QLabel *mutedLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::muted);
    label->setWordWrap(true);
    return label;
}

QCoro::Task<void> askLocalNetwork()
{
    co_await triggerLocalNetworkPermission();
}

} // namespace

NetworkScannerServices NetworkScannerPage::servicesFor(AppContext &context)
{
    NetworkScannerServices services;
    services.devices = &context.devices();
    services.catalog = &context.catalog();
    services.settings = &context.settings();
    services.network = context.platform().get<NetworkInfo>();
    services.localNetworkPermission = askLocalNetwork;
    return services;
}

NetworkScannerPage::NetworkScannerPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : NetworkScannerPage(context, servicesFor(context), parent)
{
}

NetworkScannerPage::NetworkScannerPage(AppContext &context, NetworkScannerServices services, QWidget *parent)
    : PageScaffold(QStringLiteral("Network IP Scanner"), parent), m_context(context),
      m_controller(std::make_unique<NetworkScannerController>(std::move(services)))
{
    setObjectName(QStringLiteral("networkScannerPage"));
    build();
    connect(m_controller.get(), &NetworkScannerController::changed, this, [this] { render(); });
    QPointer<NetworkScannerPage> self(this);
    auto start = [](QPointer<NetworkScannerPage> page) -> QCoro::Task<void> {
        co_await page->m_controller->initialize();
        if (page)
            page->refillRange();
    };
    detachShown(this, start(self), QStringLiteral("Opening the scanner"));
    render();
}

NetworkScannerPage::~NetworkScannerPage()
{
    m_controller->dispose();
}

// --- building ---

void NetworkScannerPage::build()
{
    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(body);
    m_scroll->setObjectName(QStringLiteral("scannerScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    setTransparent(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    m_intro = mutedLine(QStringLiteral("Scan for reachable hosts on your LAN or a documented factory subnet, tag them as "
                                       "managed devices, and import into your device list."),
                        content);
    column->addWidget(m_intro);
    column->addWidget(buildConfigCard());
    column->addWidget(buildProgressCard());

    m_error = new QFrame(content);
    m_error->setObjectName(QStringLiteral("errorBanner"));
    setProblemBanner(m_error);
    auto *errorRow = new QHBoxLayout(m_error);
    auto *errorIcon = new QLabel(m_error);
    errorIcon->setPixmap(materialIconPixmap(QStringLiteral("error_outline"), 20, colorScheme().onErrorContainer));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_error);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), m_error);
    dismiss->setObjectName(QStringLiteral("dismissError"));
    setButtonKind(dismiss, ButtonKind::link);
    connect(dismiss, &QPushButton::clicked, this, [this] { m_controller->dismissError(); });
    errorRow->addWidget(dismiss, 0, Qt::AlignTop);
    column->addWidget(m_error);

    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    setTextRole(m_status, TextRole::hint);
    column->addWidget(m_status);

    m_waiting = new QLabel(content);
    m_waiting->setObjectName(QStringLiteral("waitingHint"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setMinimumHeight(120);
    setTextRole(m_waiting, TextRole::muted);
    column->addWidget(m_waiting);

    column->addWidget(buildToolbar());
    m_results = new ScanResultList(m_context, *m_controller, m_scroll, content);
    column->addWidget(m_results);
    column->addStretch(1);
    m_scroll->setWidget(content);
    setTransparent(m_scroll);
    outer->addWidget(m_scroll, 1);
    outer->addWidget(buildActionBar());
    setBody(body);

    setTabOrder(m_profile, m_speed);
    setTabOrder(m_speed, m_depth);
    setTabOrder(m_depth, m_enrich);
    setTabOrder(m_enrich, m_startIp);
    setTabOrder(m_startIp, m_endIp);
    setTabOrder(m_endIp, m_useWifi);
    setTabOrder(m_useWifi, m_start);
    setTabOrder(m_start, m_results);
}

QWidget *NetworkScannerPage::buildConfigCard()
{
    m_config = new QFrame;
    m_config->setObjectName(QStringLiteral("scanConfigCard"));
    m_config->installEventFilter(this);
    setCard(m_config);
    auto *column = new QVBoxLayout(m_config);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *profileBox = new QVBoxLayout;
    profileBox->setSpacing(2);
    m_profileLabel = new QLabel(QStringLiteral("Sweep profile"), m_config);
    m_profileLabel->setProperty("role", QStringLiteral("fieldLabel"));
    m_profile = new QComboBox(m_config);
    m_profile->setObjectName(QStringLiteral("sweepProfile"));
    m_profile->setPlaceholderText(QStringLiteral("Custom"));
    m_profile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_profile->setMinimumContentsLength(18);
    for (const TargetSweepProfile &p : TargetSweepCatalog::profiles())
        m_profile->addItem(p.label, p.id);
    connect(m_profile, &QComboBox::activated, this, [this](int index) { chooseProfile(index); });
    profileBox->addWidget(m_profileLabel);
    profileBox->addWidget(m_profile);
    row->addLayout(profileBox, 1);

    m_speed = new SelectableChip(QStringLiteral("Speed"), m_config);
    m_speed->setObjectName(QStringLiteral("tuningSpeed"));
    m_speed->setToolTip(kSpeedText);
    m_depth = new SelectableChip(QStringLiteral("Depth"), m_config);
    m_depth->setObjectName(QStringLiteral("tuningDepth"));
    m_depth->setToolTip(kDepthText);
    connect(m_speed, &QPushButton::clicked, this, [this] { m_controller->setScanProfile(ScanTuningProfile::fast); });
    connect(m_depth, &QPushButton::clicked, this, [this] { m_controller->setScanProfile(ScanTuningProfile::thorough); });
    row->addWidget(m_speed, 0, Qt::AlignBottom);
    row->addWidget(m_depth, 0, Qt::AlignBottom);
    m_enrichLabel = new QLabel(QStringLiteral("Enrich"), m_config);
    row->addWidget(m_enrichLabel, 0, Qt::AlignBottom);
    m_enrich = new ToggleSwitch(QString(), m_config);
    m_enrich->setObjectName(QStringLiteral("enrichSwitch"));
    connect(m_enrich, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering)
            m_controller->setAutoEnrich(on);
    });
    row->addWidget(m_enrich, 0, Qt::AlignBottom);
    column->addLayout(row);

    m_tuningText = mutedLine(QString(), m_config);
    column->addWidget(m_tuningText);

    m_banner = new QFrame(m_config);
    m_banner->setObjectName(QStringLiteral("integratorBanner"));
    setOutlined(m_banner);
    auto *bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setSpacing(4);
    auto *bannerHead = new QHBoxLayout;
    auto *bannerIcon = new QLabel(m_banner);
    bannerIcon->setPixmap(materialIconPixmap(QStringLiteral("info"), 18, colorScheme().primary));
    bannerHead->addWidget(bannerIcon);
    auto *bannerTitle = new QLabel(QStringLiteral("Integrator setup required"), m_banner);
    setTextRole(bannerTitle, TextRole::strong);
    bannerHead->addWidget(bannerTitle, 1);
    bannerColumn->addLayout(bannerHead);
    m_bannerHint = new QLabel(m_banner);
    m_bannerHint->setWordWrap(true);
    bannerColumn->addWidget(m_bannerHint);
    m_bannerKeys = new QLabel(m_banner);
    setMonospace(m_bannerKeys);
    m_bannerKeys->setWordWrap(true);
    bannerColumn->addWidget(m_bannerKeys);
    m_bannerSources = new QLabel(m_banner);
    QFont italic = m_bannerSources->font();
    italic.setItalic(true);
    m_bannerSources->setFont(italic);
    m_bannerSources->setWordWrap(true);
    setTextRole(m_bannerSources, TextRole::small);
    bannerColumn->addWidget(m_bannerSources);
    column->addWidget(m_banner);

    auto *rangeTitle = new QLabel(QStringLiteral("IP range"), m_config);
    setTextRole(rangeTitle, TextRole::strong);
    column->addWidget(rangeTitle);
    m_reachability = mutedLine(QString(), m_config);
    column->addWidget(m_reachability);
    // Each end with the reason under it when a scan was refused for it.
    auto *range = new QGridLayout;
    range->setHorizontalSpacing(8);
    range->setVerticalSpacing(2);
    const auto rangeEnd = [this, range](int gridColumn, const QString &label, const QString &name, const QString &hint,
                                        QLineEdit *&field, QLabel *&error) {
        field = new QLineEdit(m_config);
        field->setObjectName(name);
        range->addWidget(ScannerFormFields::decoration(label, field, hint), 0, gridColumn);
        error = new QLabel(m_config);
        error->setObjectName(name + QStringLiteral("Error"));
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        setTextRole(error, TextRole::fieldError);
        error->hide();
        range->addWidget(error, 1, gridColumn);
        range->setColumnStretch(gridColumn, 1);
    };
    rangeEnd(0, QStringLiteral("Start IP"), QStringLiteral("startIp"), QStringLiteral("e.g. 192.168.1.1"), m_startIp,
             m_startError);
    range->addWidget(new QLabel(QStringLiteral("→"), m_config), 0, 1, Qt::AlignBottom);
    rangeEnd(2, QStringLiteral("End IP"), QStringLiteral("endIp"), QStringLiteral("e.g. 192.168.1.254"), m_endIp,
             m_endError);
    column->addLayout(range);
    connect(m_startIp, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller->setStartIp(text); });
    connect(m_endIp, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller->setEndIp(text); });
    // Enter in either end starts the scan, as the button does.
    for (QLineEdit *field : {m_startIp, m_endIp})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (!m_controller->isScanning() && !m_controller->isImporting())
                detachShown(this, m_controller->startScan(), QStringLiteral("Scanning"));
        });
    m_useWifi = new QPushButton(materialIcon(QStringLiteral("wifi_find"), colorScheme().primary, 18),
                                QStringLiteral("Use my Wi‑Fi subnet"), m_config);
    m_useWifi->setObjectName(QStringLiteral("useWifiSubnet"));
    setButtonKind(m_useWifi, ButtonKind::link);
    connect(m_useWifi, &QPushButton::clicked, this, [this] {
        m_controller->detectLocalSubnet();
        refillRange();
        render();
    });
    auto *wifiRow = new QHBoxLayout;
    wifiRow->addWidget(m_useWifi);
    wifiRow->addStretch(1);
    column->addLayout(wifiRow);
    return m_config;
}

QWidget *NetworkScannerPage::buildProgressCard()
{
    m_progress = new QFrame;
    m_progress->setObjectName(QStringLiteral("scanProgressCard"));
    setCard(m_progress);
    auto *column = new QVBoxLayout(m_progress);
    column->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    m_phaseIcon = new QLabel(m_progress);
    head->addWidget(m_phaseIcon);
    m_phaseLabel = new QLabel(m_progress);
    m_phaseLabel->setObjectName(QStringLiteral("phaseLabel"));
    setTextRole(m_phaseLabel, TextRole::strong);
    head->addWidget(m_phaseLabel, 1);
    column->addLayout(head);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(6);
    column->addWidget(m_progressBar);
    auto *chips = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto *chip = new QLabel(m_progress);
        setChipTone(chip, i == 0 ? ChipTone::primary : ChipTone::neutral);
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    return m_progress;
}

QWidget *NetworkScannerPage::buildToolbar()
{
    m_toolbar = new QWidget;
    m_toolbar->setObjectName(QStringLiteral("resultsToolbar"));
    auto *toolbarColumn = new QVBoxLayout(m_toolbar);
    toolbarColumn->setContentsMargins(0, 4, 0, 4);
    toolbarColumn->setSpacing(6);
    auto *top = new QHBoxLayout;
    m_summary = new QLabel(m_toolbar);
    m_summary->setObjectName(QStringLiteral("resultsSummary"));
    setTextRole(m_summary, TextRole::strong);
    top->addWidget(m_summary, 1);
    toolbarColumn->addLayout(top);
    auto *row = new QHBoxLayout;
    toolbarColumn->addLayout(row);
    const QList<QPair<QString, ScanResultsFilter>> segments{{QStringLiteral("Alive"), ScanResultsFilter::alive},
                                                           {QStringLiteral("Marked"), ScanResultsFilter::managed},
                                                           {QStringLiteral("In list"), ScanResultsFilter::inList},
                                                           {QStringLiteral("All"), ScanResultsFilter::all}};
    for (const auto &[label, value] : segments) {
        auto *chip = new SelectableChip(label, m_toolbar);
        chip->setObjectName(QStringLiteral("filter") + QString(label).remove(u' '));
        chip->setProperty("filterValue", int(value));
        const ScanResultsFilter filter = value;
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_controller->setFilter(filter); });
        row->addWidget(chip);
        m_filters.append(chip);
    }
    row->addStretch(1);
    row = top;
    m_clearMarks = new QPushButton(QStringLiteral("Clear marks"), m_toolbar);
    m_clearMarks->setObjectName(QStringLiteral("clearMarks"));
    setButtonKind(m_clearMarks, ButtonKind::compact);
    connect(m_clearMarks, &QPushButton::clicked, this, [this] { m_controller->clearMarks(); });
    m_clearStale = new QPushButton(QStringLiteral("Clear last seen"), m_toolbar);
    m_clearStale->setObjectName(QStringLiteral("clearStale"));
    setButtonKind(m_clearStale, ButtonKind::compact);
    connect(m_clearStale, &QPushButton::clicked, this, [this] { m_controller->clearStaleEntries(); });
    m_clearAll = new QPushButton(QStringLiteral("Clear all results"), m_toolbar);
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    setButtonKind(m_clearAll, ButtonKind::destructive);
    connect(m_clearAll, &QPushButton::clicked, this, [this] { confirmClearAll(); });
    row->addWidget(m_clearMarks);
    row->addWidget(m_clearStale);
    row->addWidget(m_clearAll);
    return m_toolbar;
}

QWidget *NetworkScannerPage::buildActionBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("scannerActions"));
    setFooter(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    m_stop = new QPushButton(materialIcon(QStringLiteral("stop"), colorScheme().primary, 18), QStringLiteral("Stop scan"), bar);
    m_stop->setObjectName(QStringLiteral("stopScan"));
    connect(m_stop, &QPushButton::clicked, this, [this] { m_controller->cancelScan(); });
    m_enrichNow = new QPushButton(bar);
    m_enrichNow->setObjectName(QStringLiteral("enrichNow"));
    connect(m_enrichNow, &QPushButton::clicked, this,
            [this] { detachShown(this, m_controller->enrichDiscoveredHosts(), QStringLiteral("Enriching")); });
    m_start = new QPushButton(materialIcon(QStringLiteral("radar"), colorScheme().onPrimary, 18), QStringLiteral("Start scan"), bar);
    m_start->setObjectName(QStringLiteral("startScan"));
    setButtonKind(m_start, ButtonKind::prominent);
    connect(m_start, &QPushButton::clicked, this,
            [this] { detachShown(this, m_controller->startScan(), QStringLiteral("Scanning")); });
    m_import = new QPushButton(materialIcon(QStringLiteral("download"), colorScheme().primary, 18), QString(), bar);
    m_import->setObjectName(QStringLiteral("importMarked"));
    connect(m_import, &QPushButton::clicked, this, [this] { confirmImport(); });
    row->addWidget(m_stop, 1);
    row->addWidget(m_enrichNow);
    row->addWidget(m_start, 1);
    row->addWidget(m_import);
    return bar;
}

// --- showing the state ---

QString NetworkScannerPage::formatElapsed(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
}

QString NetworkScannerPage::phaseLabel(const NetworkScannerController &c)
{
    const QString progress = c.progressTotal() != 0
                                 ? QStringLiteral(" · %1/%2").arg(c.progressDone()).arg(c.progressTotal())
                                 : QString();
    const QString elapsed =
        formatElapsed(std::chrono::duration_cast<std::chrono::seconds>(c.scanElapsed()).count());
    switch (c.phase()) {
    case ScanPhase::enriching:
        return QStringLiteral("Enriching details") + progress + QStringLiteral(" · %1 alive · ").arg(c.aliveCount()) +
               elapsed;
    case ScanPhase::idle:
        return c.isScanning() ? QStringLiteral("Scanning…") + progress + QStringLiteral(" · ") + elapsed : QString();
    case ScanPhase::subnet:
        if (c.autoEnrich() && c.enrichingCount() > 0)
            return QStringLiteral("Probing subnet") + progress +
                   QStringLiteral(" · enriching %1 · %2 alive · ").arg(c.enrichingCount()).arg(c.aliveCount()) + elapsed;
        return QStringLiteral("Probing subnet") + progress + QStringLiteral(" · %1 alive · ").arg(c.aliveCount()) +
               elapsed;
    }
    return {};
}

void NetworkScannerPage::refillRange()
{
    m_startIp->setText(m_controller->startIp());
    m_endIp->setText(m_controller->endIp());
}

void NetworkScannerPage::chooseProfile(int index)
{
    const QString id = m_profile->itemData(index).toString();
    if (id == TargetSweepCatalog::kLocalWifiId) {
        m_controller->detectLocalSubnet();
        render();
    } else {
        m_controller->selectTargetProfile(id);
    }
    refillRange();
}

void NetworkScannerPage::applyCompact()
{
    m_profileLabel->setText(m_compact ? QStringLiteral("Target") : QStringLiteral("Sweep profile"));
    m_speed->setText(m_compact ? QString() : QStringLiteral("Speed"));
    m_depth->setText(m_compact ? QString() : QStringLiteral("Depth"));
    m_speed->setIcon(m_compact ? materialIcon(QStringLiteral("bolt"), colorScheme().onSurface, 18) : QIcon());
    m_depth->setIcon(m_compact ? materialIcon(QStringLiteral("layers"), colorScheme().onSurface, 18) : QIcon());
    m_speed->setToolTip(m_compact ? QStringLiteral("Speed — ") + kSpeedText : kSpeedText);
    m_depth->setToolTip(m_compact ? QStringLiteral("Depth — ") + kDepthText : kDepthText);
    m_enrichLabel->setVisible(!m_compact);
}

void NetworkScannerPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
}

bool NetworkScannerPage::eventFilter(QObject *watched, QEvent *event)
{
    // The card's own width decides, once the layout has given it one.
    if (watched == m_config && event->type() == QEvent::Resize) {
        const bool compact = m_config->width() < kCompactWidth;
        if (compact != m_compact) {
            m_compact = compact;
            applyCompact();
        }
    }
    return PageScaffold::eventFilter(watched, event);
}

void NetworkScannerPage::render()
{
    m_rendering = true;
    NetworkScannerController &c = *m_controller;
    const bool scanning = c.isScanning();
    const bool importing = c.isImporting();

    m_intro->setVisible(!scanning);
    m_config->setVisible(!scanning);
    m_progress->setVisible(scanning);

    // Configuration.
    const int profileIndex = c.targetProfileId() == TargetSweepCatalog::kCustomRangeId
                                 ? -1
                                 : m_profile->findData(c.targetProfileId());
    m_profile->setCurrentIndex(profileIndex);
    m_speed->setCheckable(true);
    m_depth->setCheckable(true);
    m_speed->setChecked(c.tuningProfile() == ScanTuningProfile::fast);
    m_depth->setChecked(c.tuningProfile() != ScanTuningProfile::fast);
    m_enrich->setChecked(c.autoEnrich());
    m_enrich->setEnabled(!scanning);
    m_enrich->setToolTip(c.autoEnrich() ? QStringLiteral("Enrich details after scan")
                                        : QStringLiteral("Enrich off — use Enrich button after scan"));
    m_tuningText->setText((c.tuningProfile() == ScanTuningProfile::fast ? kSpeedText : kDepthText) +
                          (c.autoEnrich() ? QString() : QStringLiteral(" · use Enrich after scan")));
    const auto profile = c.activeTargetProfile();
    const bool banner = profile && profile->id != TargetSweepCatalog::kLocalWifiId;
    m_banner->setVisible(banner);
    if (banner) {
        m_bannerHint->setText(profile->hint);
        m_bannerKeys->setVisible(!profile->keyAddresses.isEmpty());
        m_bannerKeys->setText(QStringLiteral("Known factory addresses: ") + profile->keyAddresses.join(QStringLiteral(", ")));
        m_bannerSources->setVisible(!profile->sources.isEmpty());
        m_bannerSources->setText(QStringLiteral("Sources: ") + profile->sources.join(QStringLiteral(" · ")));
    }
    // The range as the controller holds it, unless the user is typing in it.
    if (!m_startIp->hasFocus() && m_startIp->text().trimmed() != c.startIp())
        m_startIp->setText(c.startIp());
    if (!m_endIp->hasFocus() && m_endIp->text().trimmed() != c.endIp())
        m_endIp->setText(c.endIp());
    const RangeFieldErrors &rangeErrors = c.rangeFieldErrors();
    for (const auto &[field, error, problem] :
         {std::tuple{m_startIp, m_startError, rangeErrors.start}, std::tuple{m_endIp, m_endError, rangeErrors.end}}) {
        error->setVisible(problem.has_value());
        error->setText(problem.value_or(QString()));
        field->setToolTip(problem.value_or(QString()));
        field->setAccessibleDescription(problem.value_or(QString()));
    }
    m_reachability->setText(QStringLiteral("Reachability: ") + HostProbe::reachabilityDescriptionFor(c.tuningProfile()) +
                            QStringLiteral("."));

    // Progress.
    if (scanning) {
        const char *icon = c.phase() == ScanPhase::subnet      ? "lan"
                           : c.phase() == ScanPhase::enriching ? "search"
                                                               : "radar";
        m_phaseIcon->setPixmap(materialIconPixmap(QString::fromLatin1(icon), 22, colorScheme().primary));
        m_phaseLabel->setText(phaseLabel(c));
        if (c.progressTotal() > 0) {
            m_progressBar->setRange(0, c.progressTotal());
            m_progressBar->setValue(c.progressDone());
        } else {
            m_progressBar->setRange(0, 0);
        }
        const QStringList chips{QStringLiteral("%1 alive").arg(c.aliveCount()),
                                c.autoEnrich() ? QStringLiteral("Auto enrich") : QStringLiteral("Enrich manual"),
                                c.probingCount() > 0 ? QStringLiteral("%1 probing").arg(c.probingCount()) : QString(),
                                c.enrichingCount() > 0 ? QStringLiteral("%1 enriching").arg(c.enrichingCount()) : QString(),
                                c.staleCount() > 0 ? QStringLiteral("%1 last seen").arg(c.staleCount()) : QString()};
        for (int i = 0; i < m_chips.size(); ++i) {
            m_chips.at(i)->setText(chips.at(i));
            m_chips.at(i)->setVisible(!chips.at(i).isEmpty());
        }
    }

    // Messages.
    m_error->setVisible(c.errorMessage().has_value());
    m_errorText->setText(c.errorMessage().value_or(QString()));
    m_status->setVisible(c.statusMessage().has_value() && !scanning);
    m_status->setText(c.statusMessage().value_or(QString()));
    const bool empty = c.hosts().isEmpty();
    m_waiting->setVisible(scanning && empty);
    if (scanning && empty)
        m_waiting->setText(c.phase() == ScanPhase::subnet      ? QStringLiteral("Reachable hosts will appear here as they respond.")
                           : c.phase() == ScanPhase::enriching ? QStringLiteral("Gathering ports, hostname, and web details…")
                                                               : QStringLiteral("Scanning…"));

    // Results.
    m_toolbar->setVisible(!empty);
    QString summary = QStringLiteral("%1 alive · ").arg(c.aliveCount());
    if (scanning)
        summary += QStringLiteral("%1 probing · ").arg(c.probingCount());
    const MarkCounts marks = c.markCounts();
    summary += QStringLiteral("%1 last seen · %2 marked").arg(c.staleCount()).arg(marks.marked);
    m_summary->setText(summary);
    for (SelectableChip *chip : std::as_const(m_filters)) {
        chip->setCheckable(true);
        chip->setChecked(chip->property("filterValue").toInt() == int(c.filter()));
    }
    m_clearStale->setVisible(c.staleCount() > 0);
    m_clearStale->setEnabled(!scanning);
    m_clearAll->setVisible(!scanning);
    m_results->setHosts(c.visibleHosts());

    // Actions.
    m_stop->setVisible(scanning);
    m_stop->setEnabled(!c.cancelRequested());
    m_stop->setText(c.cancelRequested() ? QStringLiteral("Stopping…") : QStringLiteral("Stop scan"));
    m_enrichNow->setVisible(!scanning && c.canEnrichDetails());
    m_enrichNow->setText(QStringLiteral("Enrich (%1)").arg(c.enrichableCount()));
    m_start->setVisible(!scanning);
    m_start->setEnabled(!importing);
    m_import->setText(importing ? QStringLiteral("Importing…") : QStringLiteral("Import (%1)").arg(marks.importable));
    m_import->setEnabled(marks.importable > 0 && !scanning && !importing);
    m_rendering = false;
}

// --- dialogs ---

void NetworkScannerPage::confirmImport()
{
    const QList<DeviceImportPreview> previews = m_controller->importPreviews();
    if (previews.isEmpty())
        return;
    auto *dialog = new ImportReviewDialog(previews, this);
    QPointer<NetworkScannerPage> self(this);
    auto run = [](QPointer<NetworkScannerPage> page, QDialog *review) -> QCoro::Task<void> {
        const int result = co_await execAsync(review);
        if (result != QDialog::Accepted || !page)
            co_return;
        co_await page->m_controller->importMarked();
    };
    detachShown(this, run(self, dialog), QStringLiteral("Importing devices"));
}

void NetworkScannerPage::confirmClearAll()
{
    const qsizetype n = m_controller->hosts().size();
    const int k = m_controller->staleCount();
    const QString text = QStringLiteral("Remove all %1 cached host%2%3 and reset AV provisioning suggestions from this "
                                        "scanner. Your device list is not affected.")
                             .arg(n)
                             .arg(n == 1 ? QString() : QStringLiteral("s"))
                             .arg(k >= 1 ? QStringLiteral(" (including %1 last-seen)").arg(k) : QString());
    const QuestionFrame frame =
        questionFrame(this, QStringLiteral("clearAllDialog"), QStringLiteral("Clear all scan results?"), text);
    const DialogButtons buttons = addDialogButtons(frame.dialog, frame.column, QStringLiteral("Clear all"),
                                                   QStringLiteral("Cancel"), DialogTone::destructive);
    buttons.accept->setObjectName(QStringLiteral("confirmClearAll"));
    connect(buttons.accept, &QPushButton::clicked, frame.dialog, &QDialog::accept);
    QPointer<NetworkScannerPage> self(this);
    auto run = [](QPointer<NetworkScannerPage> page, QDialog *dialog) -> QCoro::Task<void> {
        const int result = co_await execAsync(dialog);
        if (result != QDialog::Accepted || !page)
            co_return;
        co_await page->m_controller->clearAllResults();
    };
    detachShown(this, run(self, frame.dialog), QStringLiteral("Clearing the results"));
}

// --- leaving ---

bool NetworkScannerPage::allowsPop() const
{
    // The marks, with their products, tags and logins, go with the page.
    return !m_controller->isScanning() && !m_controller->isImporting() && m_controller->markedCount() == 0;
}

void NetworkScannerPage::popHeld(const QVariant &)
{
    askToLeave();
}

void NetworkScannerPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !allowsPop()) {
        askToLeave();
        return;
    }
    PageScaffold::keyPressEvent(event);
}

void NetworkScannerPage::askToLeave()
{
    if (m_asking)
        return;
    m_asking = true;
    const int marked = m_controller->markedCount();
    const QString text = m_controller->isScanning()    ? QStringLiteral("A scan is in progress. Stop and leave? Partial results are kept.")
                         : m_controller->isImporting() ? QStringLiteral("Import is in progress. Leave anyway?")
                         : marked == 1 ? QStringLiteral("Leaving drops the marked host and the product, tag and login "
                                                        "chosen for it. Leave anyway?")
                                       : QStringLiteral("Leaving drops the %1 marked hosts and the product, tag and "
                                                        "login chosen for them. Leave anyway?")
                                             .arg(marked);
    const QuestionFrame frame = questionFrame(this, QStringLiteral("leaveScannerDialog"), QStringLiteral("Leave scanner?"), text);
    const DialogButtons buttons = addDialogButtons(frame.dialog, frame.column, QStringLiteral("Leave"),
                                                   QStringLiteral("Stay"), DialogTone::destructive);
    buttons.accept->setObjectName(QStringLiteral("leaveButton"));
    buttons.reject->setObjectName(QStringLiteral("stayButton"));
    connect(buttons.accept, &QPushButton::clicked, frame.dialog, &QDialog::accept);
    QPointer<NetworkScannerPage> self(this);
    auto run = [](QPointer<NetworkScannerPage> page, QDialog *dialog) -> QCoro::Task<void> {
        const int result = co_await execAsync(dialog);
        if (!page)
            co_return;
        page->m_asking = false;
        if (result != QDialog::Accepted)
            co_return;
        if (page->m_controller->isScanning())
            page->m_controller->cancelScan();
        if (Navigator *navigator = Navigator::of(page))
            navigator->pop();
    };
    detachShown(this, run(self, frame.dialog), QStringLiteral("Leaving the scanner"));
}

} // namespace kelzo::scanner
