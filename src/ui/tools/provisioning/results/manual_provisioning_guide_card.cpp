#include "ui/tools/provisioning/results/manual_provisioning_guide_card.h"

#include "core/app/app_context.h"
#include "core/app/app_lifecycle.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

QCoro::Task<std::optional<QString>> lookUpOnPrefix(const NetworkInfo *network, QString prefix)
{
    // Answered on a later turn, as a lookup of the system would be.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return ip694::LocalIpv4(network).localIpv4OnPrefix(prefix);
}

ManualProvisioningGuideCard::Inputs inputsOf(AvBulkProvisionWizard &c, ManualGuideVariant variant)
{
    ManualProvisioningGuideCard::Inputs in;
    in.job = c.job();
    in.variant = variant;
    if (variant == ManualGuideVariant::activePort) {
        in.wait.port = c.run().manualConnectPort();
        in.wait.role = c.run().manualConnectRole();
        if (c.run().manualConnectIndex() > 0)
            in.wait.index = c.run().manualConnectIndex();
        if (c.run().manualConnectTotal() > 0)
            in.wait.total = c.run().manualConnectTotal();
        in.wait.pair = c.run().manualConnectIsPair();
        QPointer<AvBulkProvisionWizard> controller(&c);
        in.confirm = [controller] {
            if (controller)
                controller->run().confirmManualPhysicalConnect();
        };
        in.confirmEnabled = c.isRunning();
    }
    return in;
}

// The dark scheme's tertiary container at 35 %.
QColor tertiaryContainerTint()
{
    QColor tint = colorScheme().tertiary.darker(340);
    tint.setAlphaF(0.35f);
    return tint;
}

} // namespace

ManualProvisioningGuideCard::Lookup ManualProvisioningGuideCard::localLookup(const NetworkInfo *network)
{
    return [network](QString prefix) { return lookUpOnPrefix(network, std::move(prefix)); };
}

ManualProvisioningGuideCard *ManualProvisioningGuideCard::over(AvBulkProvisionWizard &controller,
                                                               ManualGuideVariant variant, QWidget *parent)
{
    Navigator *navigator = parent ? Navigator::of(parent) : nullptr;
    AppLifecycle *lifecycle = navigator ? &navigator->context().lifecycle() : nullptr;
    auto *card = new ManualProvisioningGuideCard(inputsOf(controller, variant), {}, lifecycle, parent);
    QPointer<AvBulkProvisionWizard> source(&controller);
    connect(&controller, &AvBulkProvisionWizard::changed, card, [card, source, variant] {
        if (source)
            card->setInputs(inputsOf(*source, variant));
    });
    return card;
}

ManualProvisioningGuideCard::ManualProvisioningGuideCard(Inputs inputs, Lookup lookup, AppLifecycle *lifecycle,
                                                         QWidget *parent)
    : ResultsTintedCard(tertiaryContainerTint(), colorScheme().tertiary, parent), m_in(std::move(inputs)),
      m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("manualProvisioningGuideCard"));
    const ColorScheme c = colorScheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    m_icon = new QLabel(this);
    head->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("guideTitle"));
    setTextRole(m_title, TextRole::strong);
    head->addWidget(m_title, 1);
    column->addLayout(head);
    m_bullets = new QVBoxLayout;
    m_bullets->setSpacing(4);
    column->addLayout(m_bullets);

    auto *actions = new QHBoxLayout;
    m_refresh = new QPushButton(QStringLiteral("Refresh IP"), this);
    m_refresh->setObjectName(QStringLiteral("refreshIpButton"));
    m_refresh->setAutoDefault(false);
    setButtonKind(m_refresh, ButtonKind::link);
    connect(m_refresh, &QPushButton::clicked, this, &ManualProvisioningGuideCard::refreshLocalIp);
    actions->addWidget(m_refresh);
    auto *spinner = new BusySpinner(this, c.primary, 2);
    spinner->setObjectName(QStringLiteral("refreshSpinner"));
    spinner->setFixedSize(14, 14);
    spinner->hide();
    actions->insertWidget(0, spinner);
    actions->addStretch(1);
    column->addLayout(actions);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmConnectButton"));
    m_confirm->setAutoDefault(false);
    fillWhileEnabled(m_confirm, QStringLiteral("cable"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_in.confirm)
            m_in.confirm();
    });
    column->addWidget(m_confirm, 0, Qt::AlignLeft);

    if (lifecycle)
        connect(lifecycle, &AppLifecycle::changed, this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed)
                startLookup(false);
        });
    redraw();
    startLookup(false);
}

bool ManualProvisioningGuideCard::showsNetworkActions() const
{
    return m_in.variant == ManualGuideVariant::beforeRun &&
           !EndpointBench::benchSubnetPrefix(m_in.job.endpointProductLine).isEmpty();
}

void ManualProvisioningGuideCard::setInputs(Inputs inputs)
{
    const bool restart = inputs.variant != m_in.variant ||
                         inputs.job.endpointProductLine != m_in.job.endpointProductLine;
    m_in = std::move(inputs);
    if (restart) {
        resetLocalIp();
        startLookup(false);
    }
    redraw();
}

void ManualProvisioningGuideCard::refreshLocalIp()
{
    startLookup(true);
}

void ManualProvisioningGuideCard::startLookup(bool clearCurrent)
{
    detachShown(this, maybeLoadLocalPcIp(clearCurrent), QStringLiteral("Looking up this computer's address"));
}

void ManualProvisioningGuideCard::resetLocalIp()
{
    m_localPcIp.reset();
    m_localIpChecked = false;
    m_localIpLoading = false;
    ++m_localIpGeneration;
}

QCoro::Task<void> ManualProvisioningGuideCard::maybeLoadLocalPcIp(bool clearCurrent)
{
    if (m_in.variant == ManualGuideVariant::activePort) {
        m_localIpChecked = true;
        co_return;
    }
    const QString prefix = EndpointBench::benchSubnetPrefix(m_in.job.endpointProductLine);
    if (prefix.isEmpty()) {
        m_localIpChecked = true;
        m_localIpLoading = false;
        redraw();
        co_return;
    }
    const int generation = ++m_localIpGeneration;
    m_localIpLoading = true;
    if (clearCurrent) {
        m_localPcIp.reset();
        m_localIpChecked = false;
    }
    redraw();
    Lookup lookup = m_lookup;
    if (!lookup) {
        Navigator *navigator = Navigator::of(this);
        lookup = localLookup(navigator ? navigator->context().platform().get<NetworkInfo>() : nullptr);
    }
    QPointer<ManualProvisioningGuideCard> self(this);
    std::optional<QString> answer;
    try {
        answer = co_await lookup(prefix);
    } catch (const std::exception &) {
        // Not found is what the operator is told.
    }
    if (!self || m_localIpGeneration != generation)
        co_return;
    m_localPcIp = answer;
    m_localIpChecked = true;
    m_localIpLoading = false;
    redraw();
}

QStringList ManualProvisioningGuideCard::bulletTexts() const
{
    return ManualProvisioningGuide::bullets(m_in.variant, m_in.job, m_in.wait, m_localIpChecked, m_localPcIp);
}

void ManualProvisioningGuideCard::redraw()
{
    const ColorScheme c = colorScheme();
    const bool before = m_in.variant == ManualGuideVariant::beforeRun;
    m_icon->setPixmap(materialIconPixmap(before ? QStringLiteral("checklist") : QStringLiteral("power_input"), 20,
                                         c.tertiary, devicePixelRatioF()));
    m_title->setText(ManualProvisioningGuide::title(m_in.variant, m_in.job, m_in.wait));
    const QStringList texts = bulletTexts();
    while (QLayoutItem *item = m_bullets->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const QString &text : texts) {
        auto *bullet = new QLabel(QStringLiteral("<b>• </b>") + text.toHtmlEscaped(), this);
        bullet->setObjectName(QStringLiteral("guideBullet"));
        bullet->setTextFormat(Qt::RichText);
        bullet->setWordWrap(true);
        m_bullets->addWidget(bullet);
    }
    m_refresh->setVisible(showsNetworkActions());
    m_refresh->setEnabled(!m_localIpLoading);
    m_refresh->setIcon(m_localIpLoading ? QIcon() : materialIcon(QStringLiteral("refresh"), c.secondary, 16));
    if (auto *spinner = findChild<BusySpinner *>(QStringLiteral("refreshSpinner")))
        spinner->setVisible(showsNetworkActions() && m_localIpLoading);
    m_confirm->setVisible(bool(m_in.confirm));
    m_confirm->setEnabled(m_in.confirmEnabled);
    m_confirm->setText(ManualProvisioningGuide::confirmLabel(m_in.job, m_in.wait));
    update();
}

} // namespace kelzo::provisioning
