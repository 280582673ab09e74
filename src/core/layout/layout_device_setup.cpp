#include "core/layout/layout_device_setup.h"

#include "core/common/value_helpers.h"
#include "core/remotes/hub/remote_hub_store.h"

#include <QDebug>

namespace kelzo::layout {

namespace {

Json recordDataObject(const DeviceItem &record)
{
    const QString text = record.data.isSet() ? record.data.get() : QString();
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

Json idArray(const QList<qint64> &ids)
{
    Json array = Json::array();
    for (qint64 id : ids)
        array.push_back(id);
    return array;
}

} // namespace

LayoutDeviceSetup readLayoutDeviceSetup(const DeviceItem &record)
{
    LayoutDeviceSetup setup;
    setup.remoteHubId = hub::RemoteHubStore::readLayoutRemoteHubId(record);
    const Json data = recordDataObject(record);
    auto layout = data.find("layout");
    if (layout == data.end() || !layout->is_object())
        return setup;
    auto list = layout->find("deviceList");
    if (list == layout->end() || !list->is_array())
        return setup;
    for (const Json &id : *list)
        if (id.is_number_integer())
            setup.memberIds.append(id.get<qint64>());
    return setup;
}

void writeLayoutDeviceSetup(DeviceItem &record, const LayoutDeviceSetup &setup)
{
    Json data = recordDataObject(record);
    auto layout = data.find("layout");
    if (layout == data.end() || !layout->is_object()) {
        Json fresh = Json::object();
        fresh["modenamelist"] = nullptr;
        fresh["portnamelist"] = nullptr;
        fresh["savemodelist"] = nullptr;
        data["layout"] = fresh;
        layout = data.find("layout");
    }
    (*layout)["deviceList"] = idArray(setup.memberIds);
    if (setup.remoteHubId)
        (*layout)["remoteHubId"] = *setup.remoteHubId;
    else
        layout->erase("remoteHubId");
    record.data = jsonEncode(data);
}

} // namespace kelzo::layout
