#include "ui/devices/add_edit/add_edit_page_layout.h"

#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/remote_membership.h"
#include "core/layout/exec/transports/remote_key_sender.h"
#include "ui/devices/add_edit/hub_device_selection_section.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QDebug>

namespace kelzo {

namespace {

const QString kLayoutKind = QStringLiteral("-2");

// The record's data as an object; empty, unreadable or non-object data
// counts as none.
Json dataObject(const DeviceItem &record)
{
    const QString text = record.data.get();
    if (text.isEmpty())
        return Json::object();
    try {
        Json data = jsonDecode(text);
        if (data.is_object())
            return data;
    } catch (const std::exception &) {
    }
    qWarning().noquote() << QStringLiteral("Layout setup: the data of device %1 is not an object; it is read as empty")
                                .arg(record.id.get());
    return Json::object();
}

QList<qint64> storedMemberIds(const DeviceItem &record)
{
    QList<qint64> ids;
    const Json data = dataObject(record);
    auto layout = data.find("layout");
    if (layout == data.end() || !layout->is_object())
        return ids;
    auto list = layout->find("deviceList");
    if (list == layout->end() || !list->is_array())
        return ids;
    for (const Json &id : *list)
        if (id.is_number_integer())
            ids.append(id.get<qint64>());
    return ids;
}

Json idArray(const QList<qint64> &ids)
{
    Json array = Json::array();
    for (qint64 id : ids)
        array.push_back(id);
    return array;
}

} // namespace

HubDeviceSelectionConfig AddEditPageLayout::memberConfig()
{
    HubDeviceSelectionConfig config;
    config.deviceFilter = [](const DeviceItem &record) {
        const QString kind = record.kvId.get();
        return !record.displayName.get().contains(QLatin1String("Layout")) && kind != kLayoutKind
               && !RemoteMembership::isHubKind(kind);
    };
    config.title = QStringLiteral("Available Devices");
    config.emptyText = QStringLiteral("No devices added to this layout yet. Tap \"Add Devices\" above to select devices "
                                      "for this layout.");
    return config;
}

AddEditPageLayout::AddEditPageLayout(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : AddEditPage(context, arguments, Kind::layout, parent)
{
    const DeviceItem &record = editedRecord();
    m_memberIds = storedMemberIds(record);
    const QList<DeviceItem> hubs = RemoteMembership::hubs(context.devices().allDevices);
    // A hub that is gone is dropped: Save then removes it unless another is picked.
    if (const std::optional<qint64> stored = layout::readLayoutRemoteHubId(record)) {
        for (const DeviceItem &hub : hubs)
            if (hub.id.get() == *stored)
                m_hubId = stored;
    }

    m_hubBox = new QComboBox(this);
    m_hubBox->setObjectName(QStringLiteral("remoteHubBox"));
    m_hubBox->addItem(QStringLiteral("None"));
    for (const DeviceItem &hub : hubs) {
        m_hubBox->addItem(RemoteMembership::hubLabel(hub), hub.id.get());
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
    DeviceItem &record = editedRecord();
    Json data = dataObject(record);
    auto layout = data.find("layout");
    if (layout == data.end() || !layout->is_object()) {
        Json fresh = Json::object();
        fresh["modenamelist"] = nullptr;
        fresh["portnamelist"] = nullptr;
        fresh["savemodelist"] = nullptr;
        fresh["deviceList"] = idArray(m_memberIds);
        if (m_hubId)
            fresh["remoteHubId"] = *m_hubId;
        data["layout"] = fresh;
    } else {
        (*layout)["deviceList"] = idArray(m_memberIds);
        if (m_hubId)
            (*layout)["remoteHubId"] = *m_hubId;
        else
            layout->erase("remoteHubId");
    }
    record.data = jsonEncode(data);
}

} // namespace kelzo
