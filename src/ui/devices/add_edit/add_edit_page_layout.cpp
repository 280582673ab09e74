/*
 * Edits the two choices of a layout record, its remote hub and its member devices. The constructor
 * reads both from the record, the combo box and the selection section change them as the user
 * acts, and applyKindFields writes them back. Saving takes the two stored values, not the widgets,
 * so each handler has to keep its value current.
 */
#include "ui/devices/add_edit/add_edit_page_layout.h"

#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_membership.h"
#include "core/layout/family.h"
#include "core/layout/layout_device_setup.h"
#include "ui/devices/add_edit/hub_device_selection_section.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>

namespace kelzo {

HubDeviceSelectionConfig AddEditPageLayout::memberConfig()
{
    HubDeviceSelectionConfig config;
    // All three tests must pass. The name test is case-sensitive: "Layout 2x2" is left out by it,
    // while "layout 2x2" goes on to the kind tests.
    config.deviceFilter = [](const DeviceItem &record) {
        const QString kind = record.kvId.get();
        return !record.displayName.get().contains(QLatin1String("Layout")) && kind != layout::kLayoutKind
               && !RemoteMembership::isHubKind(kind);
    };
    config.title = QStringLiteral("Available Devices");
    config.emptyText = QStringLiteral("No devices added to this layout yet. Click \"Add Devices\" above to select devices "
                                      "for this layout.");
    return config;
}

AddEditPageLayout::AddEditPageLayout(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : AddEditPage(context, arguments, Kind::layout, parent)
{
    const DeviceItem &record = editedRecord();
    const layout::LayoutDeviceSetup stored = layout::readLayoutDeviceSetup(record);
    m_memberIds = stored.memberIds;
    const QList<DeviceItem> hubs = RemoteMembership::hubs(context.devices().allDevices);
    // A hub that is gone is dropped: Save then removes it unless another is picked.
    if (stored.remoteHubId) {
        for (const DeviceItem &hub : hubs)
            if (hub.id.get() == *stored.remoteHubId)
                m_hubId = stored.remoteHubId;
    }

    m_hubBox = new QComboBox(this);
    m_hubBox->setObjectName(QStringLiteral("remoteHubBox"));
    // This entry carries no item data, so itemData gives an invalid QVariant for it, which the
    // handler below turns into no hub.
    m_hubBox->addItem(QStringLiteral("None"));
    for (const DeviceItem &hub : hubs) {
        m_hubBox->addItem(RemoteMembership::hubLabel(hub), hub.id.get());
        // An empty m_hubId equals no id, which leaves "None" at index 0 current. If the first hub
        // matches, the box holds 2 entries and index 1 is chosen.
        if (m_hubId == hub.id.get())
            m_hubBox->setCurrentIndex(m_hubBox->count() - 1);
    }
    connect(m_hubBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_hubBox->itemData(index);
        m_hubId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    addFormSection(labelledField(QStringLiteral("Remote Hub"), m_hubBox, this));

    m_members = new HubDeviceSelectionSection(context.devices(), memberConfig(), this);
    m_members->setSelectedIds(m_memberIds);
    connect(m_members, &HubDeviceSelectionSection::selectedIdsChanged, this, [this](QList<qint64> ids) {
        m_memberIds = ids;
        m_members->setSelectedIds(m_memberIds);
    });
    addFormSection(m_members);
}

void AddEditPageLayout::applyKindFields()
{
    layout::writeLayoutDeviceSetup(editedRecord(), {m_memberIds, m_hubId});
}

} // namespace kelzo
