#include "ui/tools/provisioning/job_setup_step.h"

#include "core/common/list_in_words.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_models.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/ip_pool_config_card.h"
#include "ui/tools/provisioning/job_summary_card.h"
#include "ui/tools/provisioning/manual_isolation_mode_hint.h"
#include "ui/tools/provisioning/results/manual_provisioning_guide_card.h"
#include "ui/tools/provisioning/switch_capability_banner.h"
#include "ui/tools/provisioning/switch_ip_field.h"
#include "ui/tools/provisioning/switch_ip_suggestions_panel.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::section);
    return label;
}

QLabel *note(const QString &text, QWidget *parent, TextRole role = TextRole::muted)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, role);
    return label;
}

// A switch with its title and the line under it.
ToggleSwitch *switchRow(const QString &title, const QString &subtitle, const QString &name, QVBoxLayout *column,
                        QWidget *parent)
{
    auto *toggle = new ToggleSwitch(title, parent);
    toggle->setObjectName(name);
    column->addWidget(toggle);
    auto *line = note(subtitle, parent);
    line->setContentsMargins(ToggleSwitch::kTrackWidth + ToggleSwitch::kGap, 0, 0, 0);
    column->addWidget(line);
    return toggle;
}

void setCombo(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    if (index >= 0 && box->currentIndex() != index)
        box->setCurrentIndex(index);
}

// The hint under an empty model choice names the models of the list that
// isolate ports, and the others.
QString noModelText()
{
    QStringList ready;
    QStringList manual;
    for (SwitchModel model : ProvisioningModels::switchModelsSortedByKvId())
        (AvBulkProvisionFeatures::isSwitchPortControlReady(model) ? ready : manual) << SwitchModelExt::catalogName(model);
    QString text = QStringLiteral("Choose %1 for automated port isolation").arg(listInWords(ready, QStringLiteral("or")));
    if (!manual.isEmpty())
        text += QStringLiteral("; with %1 use manual cabling").arg(listInWords(manual, QStringLiteral("or")));
    return text + u'.';
}

} // namespace

JobSetupStep::JobSetupStep(AvBulkProvisionWizard &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("jobSetupStep"));
    // A form of one column stays readable in a wide window: it keeps its
    // width and stands in the middle.
    m_outer = new QHBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("jobSetupForm"));
    m_outer->addWidget(form);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    column->addWidget(heading(QStringLiteral("Endpoints"), this));
    m_family = new QComboBox(this);
    m_family->setObjectName(QStringLiteral("familyBox"));
    auto *model = new QStandardItemModel(m_family);
    for (EndpointProductLine line : ProvisioningModels::endpointProductLinesSorted()) {
        auto *item = new QStandardItem(ProvisioningModels::endpointWizardLabel(line));
        item->setData(int(line), Qt::UserRole);
        if (!EndpointProductLineExt::supportsProvisioning(line))
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        model->appendRow(item);
    }
    m_family->setModel(model);
    column->addWidget(labelledField(QStringLiteral("Endpoint family (encoder + decoder)"), m_family, this));
    connect(m_family, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing)
            m_controller.setup().setEndpointProductLine(EndpointProductLine(m_family->itemData(index, Qt::UserRole).toInt()));
    });
    m_familyNote = note(QString(), this, TextRole::small);
    column->addWidget(m_familyNote);

    m_pools = new AvWizardExpandableSection(QStringLiteral("IP pools"), QStringLiteral("Encoder / decoder assignment ranges"), this);
    m_pools->setObjectName(QStringLiteral("ipPoolsSection"));
    m_poolCard = new IpPoolConfigCard(
        m_controller.job(), [this](const IpPoolConfig &config) { m_controller.setup().setIpPools(config); },
        [this] { m_controller.setup().resetIpPoolsToDefaults(); }, false, true, m_pools->body());
    m_pools->bodyLayout()->addWidget(m_poolCard);
    column->addWidget(m_pools);

    column->addWidget(heading(QStringLiteral("Port isolation"), this));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(8);
    m_manual = new SelectableChip(QStringLiteral("Manual cabling"), this);
    m_manual->setObjectName(QStringLiteral("manualCablingChoice"));
    m_manual->setIcon(materialIcon(QStringLiteral("cable"), colorScheme().onSurface, 18));
    m_switchControl = new SelectableChip(QStringLiteral("Switch control"), this);
    m_switchControl->setObjectName(QStringLiteral("switchControlChoice"));
    m_switchControl->setIcon(materialIcon(QStringLiteral("settings_ethernet"), colorScheme().onSurface, 18));
    segments->addWidget(m_manual);
    segments->addWidget(m_switchControl);
    segments->addStretch(1);
    column->addLayout(segments);
    connect(m_manual, &QPushButton::clicked, this, [this] {
        if (!m_refreshing)
            m_controller.isolation().setPortIsolationMode(PortIsolationMode::manualPhysical);
        refresh();
    });
    connect(m_switchControl, &QPushButton::clicked, this, [this] {
        if (!m_refreshing)
            m_controller.isolation().setPortIsolationMode(PortIsolationMode::switchAutomated);
        refresh();
    });
    m_modeHint = new ManualIsolationModeHint(this);
    column->addWidget(m_modeHint);

    m_switchBlock = buildSwitchBlock(this);
    column->addWidget(m_switchBlock);

    m_guide = new AvWizardExpandableSection(QStringLiteral("Cabling guide"), QStringLiteral("How manual physical connect works"), this);
    m_guide->setObjectName(QStringLiteral("cablingGuideSection"));
    m_guide->bodyLayout()->addWidget(
        ManualProvisioningGuideCard::over(controller, ManualGuideVariant::beforeRun, m_guide->body()));
    column->addWidget(m_guide);

    m_ip681 = new QWidget(this);
    auto *ip681 = new QVBoxLayout(m_ip681);
    ip681->setContentsMargins(0, 0, 0, 0);
    ip681->addWidget(heading(QStringLiteral("IP681 routing"), m_ip681));
    ip681->addWidget(note(QStringLiteral("Per-encoder channels — unique encoder channels on VLAN 001."), m_ip681));
    column->addWidget(m_ip681);

    m_preview = switchRow(QStringLiteral("Preview mode (recommended)"),
                          QStringLiteral("Walk through without changing devices or switch."), QStringLiteral("previewSwitch"),
                          column, this);
    connect(m_preview, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_controller.setup().setDryRun(on);
    });
    m_strict = switchRow(QStringLiteral("Strict mode"), QStringLiteral("Extra settle time and double-checks after each device."),
                         QStringLiteral("strictSwitch"), column, this);
    connect(m_strict, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_controller.setup().setFastMode(!on);
    });
    m_summarySlot = new QVBoxLayout;
    m_summarySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_summarySlot);
    column->addStretch(1);
    refresh();
}

void JobSetupStep::resizeEvent(QResizeEvent *event)
{
    const int side = std::max(0, (width() - kReadableWidth) / 2);
    m_outer->setContentsMargins(side, 0, side, 0);
    QWidget::resizeEvent(event);
}

QWidget *JobSetupStep::buildSwitchBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("switchBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Switch"), block));
    m_model = new QComboBox(block);
    m_model->setObjectName(QStringLiteral("switchModelBox"));
    m_model->addItem(QStringLiteral("Select switch model…"), -1);
    for (SwitchModel model : ProvisioningModels::switchModelsSortedByKvId())
        m_model->addItem(SwitchModelExt::catalogName(model), int(model));
    column->addWidget(labelledField(QStringLiteral("Switch model"), m_model, block));
    m_modelError = BenchText::line(QString(), TextRole::fieldError, block, QStringLiteral("switchModelError"));
    m_modelError->hide();
    column->addWidget(m_modelError);
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing)
            return;
        setSwitchModelError(QString());
        const int value = m_model->itemData(index).toInt();
        m_controller.setup().setSwitchModel(value < 0 ? std::nullopt : std::optional<SwitchModel>(SwitchModel(value)));
        refresh();
    });
    m_noModelNote = note(noModelText(), block);
    m_noModelNote->setObjectName(QStringLiteral("noModelNote"));
    column->addWidget(m_noModelNote);
    m_bannerSlot = new QVBoxLayout;
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bannerSlot);
    m_cannotIsolate = note(QStringLiteral("This switch can’t isolate ports here — use manual cabling."), block, TextRole::error);
    m_cannotIsolate->setObjectName(QStringLiteral("cannotIsolateWarning"));
    column->addWidget(m_cannotIsolate);
    m_ipField = new SwitchIpField([this](const QString &text) { m_controller.setup().setSwitchIp(text); }, block);
    column->addWidget(m_ipField);
    m_stopScan = new QPushButton(QStringLiteral("Stop scan"), block);
    m_stopScan->setObjectName(QStringLiteral("stopScanButton"));
    connect(m_stopScan, &QPushButton::clicked, this, [this] { m_controller.setup().cancelNetworkDiscovery(); });
    auto *stopRow = new QHBoxLayout;
    stopRow->addStretch(1);
    stopRow->addWidget(m_stopScan);
    column->addLayout(stopRow);
    return block;
}

void JobSetupStep::refresh()
{
    m_refreshing = true;
    const ProvisionJob &job = m_controller.job();
    setCombo(m_family, int(job.endpointProductLine));
    m_familyNote->setText(EndpointProductLineExt::description(job.endpointProductLine));
    m_poolCard->update(job, true);
    const bool switchControl = job.portIsolationMode == PortIsolationMode::switchAutomated;
    m_manual->setChecked(!switchControl);
    m_switchControl->setChecked(switchControl);
    m_modeHint->setJob(job);
    m_switchBlock->setVisible(switchControl);
    m_guide->setVisible(!switchControl);
    m_ip681->setVisible(job.endpointProductLine == EndpointProductLine::kv681);
    const bool locked = m_controller.isRunning() || m_controller.bench().isBenchProvisioning() ||
                        m_controller.bench().benchAutoActive() || m_controller.sweep().isPoolSweepRunning();
    m_preview->setChecked(job.dryRun);
    m_strict->setChecked(!job.fastMode);
    m_preview->setEnabled(!locked);
    m_strict->setEnabled(!locked);
    if (switchControl)
        refreshSwitchBlock();

    const bool showSummary = switchControl && job.switchSetupComplete();
    delete m_summary;
    m_summary = nullptr;
    if (showSummary) {
        m_summary = new JobSummaryCard(job, this);
        m_summarySlot->addWidget(m_summary);
    }
    m_refreshing = false;
}

bool JobSetupStep::markMissingField(const QString &hint)
{
    if (m_controller.missesSwitchModel() && m_model->isVisible()) {
        setSwitchModelError(hint);
        focusAndReveal(m_model);
        return true;
    }
    if (m_controller.missesSwitchIp() && m_ipField->isVisible()) {
        m_ipField->setError(hint);
        focusAndReveal(m_ipField->edit());
        return true;
    }
    return false;
}

QString JobSetupStep::switchModelError() const
{
    return m_modelError->isVisible() ? m_modelError->text() : QString();
}

void JobSetupStep::setSwitchModelError(const QString &text)
{
    m_modelError->setText(text);
    m_modelError->setVisible(!text.isEmpty());
}

void JobSetupStep::focusAndReveal(QWidget *field)
{
    field->setFocus(Qt::OtherFocusReason);
    for (QWidget *up = field->parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            // With the mark under it, clear of the message bar over the foot of
            // the form: once the mark is laid out.
            QTimer::singleShot(0, field, [scroll = QPointer<QScrollArea>(scroll), field] {
                if (!scroll || !scroll->widget())
                    return;
                const QPoint foot = field->mapTo(scroll->widget(), QPoint(0, field->height()));
                scroll->ensureVisible(foot.x(), foot.y(), 0, 120);
            });
            break;
        }
}

void JobSetupStep::refreshSwitchBlock()
{
    const ProvisionJob &job = m_controller.job();
    setCombo(m_model, job.switchModel ? int(*job.switchModel) : -1);
    const bool hasModel = job.switchModel.has_value();
    if (hasModel)
        setSwitchModelError(QString());
    m_noModelNote->setVisible(!hasModel);
    delete m_banner;
    m_banner = nullptr;
    if (hasModel) {
        m_banner = new SwitchCapabilityBanner(*job.switchModel, job.endpointProductLine, m_switchBlock);
        m_bannerSlot->addWidget(m_banner);
    }
    m_cannotIsolate->setVisible(hasModel && !AvBulkProvisionFeatures::isSwitchPortControlReady(job.switchModel));
    m_ipField->setVisible(hasModel);
    const bool discovering = m_controller.setup().isDiscovering();
    m_stopScan->setVisible(hasModel && discovering);
    if (!hasModel)
        return;
    m_ipField->setValue(job.switchIp);
    SwitchIpSuggestionsPanel::Inputs in;
    in.suggestions = m_controller.setup().scannerSuggestionIps();
    in.current = job.switchIp;
    in.onSelect = [this](const QString &ip) { m_controller.setup().setSwitchIp(ip); };
    if (!discovering) {
        in.onDiscover = [this] {
            detachShown(this, m_controller.setup().runQuickNetworkDiscovery(), QStringLiteral("Quick discovery"));
        };
        in.onOpenScanner = [this] {
            detachShown(this, m_controller.setup().openNetworkScanner(), QStringLiteral("Opening the network scanner"));
        };
    }
    in.discovering = discovering;
    if (m_controller.setup().discoveryTotal() >= 1)
        in.progress = std::pair<int, int>(m_controller.setup().discoveryDone(), m_controller.setup().discoveryTotal());
    in.lastScanLabel = m_controller.setup().scannerSessionLabel();
    in.status = m_controller.setup().discoveryError() ? m_controller.setup().discoveryError() : m_controller.setup().discoveryMessage();
    m_ipField->suggestions()->set(std::move(in));
    if (!m_focusedIp && job.switchIp.isEmpty() && !discovering && isVisible()) {
        m_focusedIp = true;
        m_ipField->edit()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace kelzo::provisioning
