// The Wake-on-LAN fields and the remote-key fields of the command editor.
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/layout/commands/custom_command_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("sectionNote"));
    return label;
}

QString hubLabel(const DeviceItem &hub)
{
    return hub.tag.get().isEmpty() ? QStringLiteral("Hub #") + QString::number(hub.id.get()) : hub.tag.get();
}

QString memberLabel(const DeviceItem &member)
{
    return member.tag.get().isEmpty() ? member.displayName.get() : member.tag.get();
}

} // namespace

void CustomCommandPage::buildWolSection(QVBoxLayout *layout)
{
    addTextField(layout, QStringLiteral("wolMacField"), tr("MAC address"), &CommandForm::wolMac,
                 tr("Required. Example: AA:BB:CC:DD:EE:FF\n(placeholders like {{var:id}} allowed)."), m_errors.mac);
    addTextField(layout, QStringLiteral("wolBindField"), tr("Bind / local IP (optional)"), &CommandForm::wolBind,
                 tr("Local NIC IPv4 for the UDP socket.\nEmpty = any interface (may miss multi-homed hosts)."),
                 m_errors.bind);
    QLineEdit *prefix = addTextField(
        layout, QStringLiteral("wolPrefixField"), tr("Subnet prefix (optional)"), &CommandForm::wolSubnetPrefix,
        tr("When Target IP is set, also send to subnet broadcast\n(default /24)."), m_errors.subnetPrefix);
    prefix->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(noteLabel(tr("Sends a Wake-on-LAN magic packet (UDP ports 9 and 7) to limited broadcast, and when "
                                   "Target IP is set also to that host and its subnet broadcast. Port field overrides "
                                   "the primary port (default 9)."),
                                m_formContent));
}

void CustomCommandPage::buildRemoteSection(QVBoxLayout *layout)
{
    const QList<DeviceItem> hubs = hub::RemoteHubStore::hubs(m_inputs.devices);
    std::optional<DeviceItem> selectedHub;
    for (const DeviceItem &hub : hubs)
        if (m_form.remoteHubId && hub.id.get() == *m_form.remoteHubId)
            selectedHub = hub;

    layout->addWidget(new QLabel(tr("Remote Hub"), m_formContent));
    auto *hubBox = new QComboBox(m_formContent);
    hubBox->setObjectName(QStringLiteral("remoteHubDropdown"));
    hubBox->addItem(tr("Select hub"), QVariant());
    for (const DeviceItem &hub : hubs)
        hubBox->addItem(hubLabel(hub), hub.id.get());
    hubBox->setCurrentIndex(selectedHub ? hubBox->findData(selectedHub->id.get()) : 0);
    connect(hubBox, &QComboBox::activated, this, [this, hubBox](int index) {
        const QVariant id = hubBox->itemData(index);
        m_form.remoteHubId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        sanitizeRemoteMemberSelection(m_form, m_inputs.devices);
        scheduleRebuild();
    });
    layout->addWidget(hubBox);
    addError(layout, m_errors.remoteHub);

    layout->addWidget(new QLabel(tr("Remote key"), m_formContent));
    auto *keyBox = new QComboBox(m_formContent);
    keyBox->setObjectName(QStringLiteral("remoteKeyDropdown"));
    for (const RemoteKey key : allRemoteKeys())
        keyBox->addItem(remoteKeyName(key), int(key));
    keyBox->setCurrentIndex(keyBox->findData(int(m_form.remoteKey)));
    connect(keyBox, &QComboBox::activated, this,
            [this, keyBox](int index) { m_form.remoteKey = RemoteKey(keyBox->itemData(index).toInt()); });
    layout->addWidget(keyBox);

    layout->addWidget(new QLabel(tr("Scope"), m_formContent));
    auto *scopeBox = new QComboBox(m_formContent);
    scopeBox->setObjectName(QStringLiteral("remoteScopeDropdown"));
    scopeBox->addItem(tr("One member"), int(hub::RemoteSendScope::one));
    scopeBox->addItem(tr("All members"), int(hub::RemoteSendScope::all));
    scopeBox->setCurrentIndex(m_form.remoteScope == hub::RemoteSendScope::all ? 1 : 0);
    connect(scopeBox, &QComboBox::activated, this, [this, scopeBox](int index) {
        m_form.remoteScope = hub::RemoteSendScope(scopeBox->itemData(index).toInt());
        scheduleRebuild();
    });
    layout->addWidget(scopeBox);

    if (m_form.remoteScope == hub::RemoteSendScope::one) {
        layout->addWidget(new QLabel(tr("Member (optional if hub has default)"), m_formContent));
        auto *memberBox = new QComboBox(m_formContent);
        memberBox->setObjectName(QStringLiteral("remoteMemberDropdown"));
        memberBox->addItem(tr("Hub default"), QVariant());
        if (selectedHub)
            for (const DeviceItem &member : hub::RemoteHubStore::membersOf(*selectedHub, m_inputs.devices))
                memberBox->addItem(memberLabel(member), member.id.get());
        const int memberIndex = m_form.remoteMemberId ? memberBox->findData(*m_form.remoteMemberId) : 0;
        memberBox->setCurrentIndex(memberIndex < 0 ? 0 : memberIndex);
        connect(memberBox, &QComboBox::activated, this, [this, memberBox](int index) {
            const QVariant id = memberBox->itemData(index);
            m_form.remoteMemberId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        });
        layout->addWidget(memberBox);
    }
    layout->addWidget(noteLabel(tr("Hub id is saved on the command. Power On requires network reachability."),
                                m_formContent));
}

} // namespace kelzo::layout
