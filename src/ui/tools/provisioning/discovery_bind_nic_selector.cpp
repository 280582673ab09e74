#include "ui/tools/provisioning/discovery_bind_nic_selector.h"

#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/local_ipv4.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kelzo::provisioning {

DiscoveryBindNicSelector::DiscoveryBindNicSelector(AppData &settings, const NetworkInfo *network,
                                                   bool usesSavedPreference, std::optional<QString> controlledValue,
                                                   Changed onChanged, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_network(network), m_usesSaved(usesSavedPreference),
      m_controlled(std::move(controlledValue)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("nicSelector"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_loadingField = new QLineEdit(QStringLiteral("Loading…"), this);
    m_loadingField->setObjectName(QStringLiteral("nicLoading"));
    m_loadingField->setReadOnly(true);
    m_loadingField->addAction(materialIcon(QStringLiteral("settings_ethernet"), colorScheme().onSurfaceVariant),
                              QLineEdit::LeadingPosition);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("nicDropDown"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(12);
    m_combo->setAccessibleName(QStringLiteral("Network interface"));
    auto *box = new QWidget(this);
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_loadingField);
    stack->addWidget(m_combo);
    m_combo->hide();
    column->addWidget(labelledField(QStringLiteral("Network interface"), box, this));
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (!m_filling && isEnabled())
            detachShown(this, choose(index), QStringLiteral("Choosing the network interface"));
    });
    detachShown(this, load(), QStringLiteral("Listing the network interfaces"));
}

QCoro::Task<void> DiscoveryBindNicSelector::load()
{
    QPointer<DiscoveryBindNicSelector> self(this);
    QList<std::pair<QString, QString>> nics;
    for (const ip694::LocalIpv4Nic &nic : ip694::LocalIpv4(m_network).listLocalIpv4Nics())
        nics.append({nic.ip, nic.name.trimmed()});
    std::optional<QString> wanted;
    if (m_usesSaved) {
        const ip694::DiscoveryBindPreference preference(m_settings, m_network);
        wanted = co_await preference.load();
        if (!self)
            co_return;
    } else if (m_controlled && !m_controlled->trimmed().isEmpty()) {
        wanted = m_controlled->trimmed();
    }
    m_nics = nics;
    m_choice = shownFor(wanted);
    m_loading = false;
    fill();
}

QString DiscoveryBindNicSelector::shownFor(const std::optional<QString> &wanted) const
{
    if (!wanted)
        return kAuto;
    for (const auto &nic : m_nics)
        if (nic.first == *wanted)
            return *wanted;
    return kAuto;
}

void DiscoveryBindNicSelector::fill()
{
    m_filling = true;
    m_combo->clear();
    m_combo->addItem(QStringLiteral("Automatic"), kAuto);
    for (const auto &[ip, name] : m_nics)
        m_combo->addItem(name.isEmpty() ? ip : ip + QStringLiteral(" (") + name + QStringLiteral(")"), ip);
    m_combo->setCurrentIndex(std::max(0, m_combo->findData(m_choice)));
    m_filling = false;
    m_loadingField->hide();
    m_combo->show();
}

QCoro::Task<void> DiscoveryBindNicSelector::choose(int index)
{
    QPointer<DiscoveryBindNicSelector> self(this);
    const QString value = m_combo->itemData(index).toString();
    m_choice = value;
    const std::optional<QString> ip = value == kAuto ? std::nullopt : std::optional<QString>(value);
    if (m_usesSaved) {
        const ip694::DiscoveryBindPreference preference(m_settings, m_network);
        co_await preference.save(ip);
        if (!self)
            co_return;
    }
    if (m_onChanged)
        m_onChanged(ip);
}

void DiscoveryBindNicSelector::setControlledValue(const std::optional<QString> &ip)
{
    if (m_usesSaved)
        return;
    m_controlled = ip;
    if (m_loading)
        return;
    const std::optional<QString> wanted =
        ip && !ip->trimmed().isEmpty() ? std::optional<QString>(ip->trimmed()) : std::nullopt;
    const QString shown = shownFor(wanted);
    if (shown == m_choice)
        return;
    m_choice = shown;
    m_filling = true;
    m_combo->setCurrentIndex(std::max(0, m_combo->findData(m_choice)));
    m_filling = false;
}

} // namespace kelzo::provisioning
