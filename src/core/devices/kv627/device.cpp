#include "core/devices/kv627/device.h"

#include "core/devices/framework/family_services.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "core/devices/kv627/reply_server.h"
#include "platform/kelzo_exception.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "core/devices/framework/store_record.h"

#include <QDebug>

namespace kelzo::kv627 {

namespace {

Json lockable(const char *name, const char *parent)
{
    return Json{{"name", name}, {"enabled", false}, {"parent", parent}};
}

} // namespace

Device::Device(const FamilyServices &context) : DeviceObject(context), m_platform(context.platform())
{
    pauseTimer = false;
    settings = defaultSettings();
    ports = defaultPorts();
    m_pollingFaultResetTimer.setSingleShot(true);
    connect(&m_pollingFaultResetTimer, &QTimer::timeout, this, [this] {
        m_pollingFaultCount = 0;
        qInfo().noquote() << QStringLiteral("KV627: Polling fault counter reset after 5 minutes.");
    });
}

Device::~Device()
{
    closeTcpReplyServer();
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    co_return ConnResult::success;
}

Json Device::defaultSettings()
{
    return Json{{"rx", Json::array()},
                {"tx", Json::array()},
                {"groups", Json::array({Json{{"id", 0}, {"name", "Group 1"}, {"color", "Blue"}, {"icon", "TV"}, {"receivers", Json::array()}}})},
                {"scanParams",
                 Json{{"listenDuration", 5}, {"multicastHops", 2}, {"discovery", 0}, {"polling", 0}, {"resumePolling", 0}, {"bindLocalIp", ""}}},
                {"networkControlMode", "telnet"},
                {"lastScreen", "devices"}};
}

Json Device::defaultPorts()
{
    return Json{{"inputs", {{"1", {{"name", "Input 1"}, {"type", "tx"}, {"faultCounter", 0}}}}},
                {"outputs", {{"1", {{"name", "Output 1"}, {"type", "rx"}, {"faultCounter", 0}}}}}};
}

const QList<GroupColor> &Device::groupColors()
{
    static const QList<GroupColor> colors = {
        {QStringLiteral("None"), 0x00000000u},   {QStringLiteral("Blue"), 0xFF2196F3u},   {QStringLiteral("Red"), 0xFFF44336u},
        {QStringLiteral("Green"), 0xFF4CAF50u},  {QStringLiteral("Yellow"), 0xFFFFEB3Bu}, {QStringLiteral("Purple"), 0xFF9C27B0u},
        {QStringLiteral("Orange"), 0xFFFF9800u}, {QStringLiteral("Pink"), 0xFFE91E63u},   {QStringLiteral("Teal"), 0xFF009688u},
        {QStringLiteral("Cyan"), 0xFF00BCD4u},   {QStringLiteral("Brown"), 0xFF795548u},
    };
    return colors;
}

const QList<GroupIcon> &Device::groupIcons()
{
    static const QList<GroupIcon> icons = {
        {QStringLiteral("None"), QStringLiteral("circle")},          {QStringLiteral("TV"), QStringLiteral("tv")},
        {QStringLiteral("Light"), QStringLiteral("lightbulb")},      {QStringLiteral("Bar"), QStringLiteral("local_drink")},
        {QStringLiteral("Outdoor"), QStringLiteral("outdoor_grill")}, {QStringLiteral("Home"), QStringLiteral("home")},
        {QStringLiteral("Couch"), QStringLiteral("weekend")},        {QStringLiteral("Bed"), QStringLiteral("bed")},
        {QStringLiteral("Kitchen"), QStringLiteral("kitchen")},      {QStringLiteral("Bathroom"), QStringLiteral("wc")},
        {QStringLiteral("Garage"), QStringLiteral("garage")},        {QStringLiteral("Office"), QStringLiteral("work")},
        {QStringLiteral("Desk"), QStringLiteral("desktop_windows")}, {QStringLiteral("Door"), QStringLiteral("door_sliding")},
        {QStringLiteral("Window"), QStringLiteral("window")},        {QStringLiteral("Up"), QStringLiteral("arrow_upward")},
        {QStringLiteral("Down"), QStringLiteral("arrow_downward")},  {QStringLiteral("Left"), QStringLiteral("arrow_back")},
        {QStringLiteral("Right"), QStringLiteral("arrow_forward")},
    };
    return icons;
}

const Json &Device::telnetCommands()
{
    static const Json commands = {
        {"common",
         {{"list", "list"},
          {"getGroupId", "get_group_id"},
          {"setGroupId", "set_group_id %(d)"},
          {"setDhcp", "set_dhcp %(s)"},
          {"getDhcp", "get_dhcp"},
          {"setUartBaudRate", "set_uart_baud_rate %(d)"},
          {"getUartBaudRate", "get_uart_baud_rate"},
          {"setIp", "set_static_ip ip %(s) netmask %(s) gateway %(s)"},
          {"getIp", "get_static_ip"},
          {"getMacAddress", "get_mac_address"},
          {"setMacAddress", "set_mac_address %(s)"},
          {"getLanStatus", "get_lan_status"},
          {"getHdcpStatus", "get_hdcp_status"},
          {"getVideoLock", "get_video_lock"},
          {"getIpConfig", "get_ip_config"},
          {"getName", "get_device_name"},
          {"setSessionKey", "set_session_key %(s)"},
          {"setDeviceName", "set_device_name %(s)"},
          {"getDeviceName", "get_device_name"},
          {"getFwVersion", "get_fw_version"},
          {"factoryReset", "factory_reset"},
          {"reboot", "reboot"},
          {"exit", "exit"},
          {"getCompanyId", "get_company_id"},
          {"setStreamingMode", "set_streaming_mode %(s)"},
          {"getStreamingMode", "get_streaming_mode"}}},
        {"rx",
         {{"getScreen", "get_screen"},
          {"setScreen", "set_screen %(s)"},
          {"setOsd", "set_osd %(s)"},
          {"getOsd", "get_osd"},
          {"setHdmiParameter", "set_hdmi_parameter %(s) %(d)"},
          {"getHdmiParameter", "get_hdmi_parameter"}}},
        {"tx",
         {{"getVideoBitrate", "get_video_bitrate %(s)"},
          {"setVideoBitrate", "set_video_bitrate %(s) %(d)"},
          {"setDownscaleMode", "set_downscale_mode %(s) to %(s)"},
          {"getDownscaleMode", "get_downscale_mode"},
          {"setVideoOutMode", "set_video_out_mode %(s)"},
          {"getVideoOutMode", "get_video_out_mode"}}},
    };
    return commands;
}

Json Device::userLockableMap() const
{
    return Json{{"deviceProperties", {{"debugFeatures", lockable("Debug Features", "deviceProperties")}}},
                {"ports",
                 {{"portGroupsEdit", lockable("Edit Port Groups", "ports")},
                  {"portAdd", lockable("Add Ports", "ports")},
                  {"portEdit", lockable("Edit Ports", "ports")}}}};
}

const NetworkInfo *Device::network() const
{
    return m_platform.get<NetworkInfo>();
}

bool Device::telnetMode() const
{
    const auto it = settings.find("networkControlMode");
    return it != settings.end() && it->is_string() && it->get<std::string>() == "telnet";
}

// --- units ---

UnitRef Device::refOf(const Json &unit)
{
    UnitRef ref;
    ref.type = jsonText(unit, "type");
    ref.id = json::toInt32(json::at(unit, {"id"}));
    ref.ip = jsonText(unit, "ip");
    return ref;
}

Json *Device::unitFor(const UnitRef &ref)
{
    const std::string list = ref.type == QLatin1String("tx") ? "tx" : "rx";
    auto it = settings.find(list);
    if (it == settings.end() || !it->is_array())
        return nullptr;
    for (Json &unit : *it)
        if (unit.is_object() && json::toInt32(json::at(unit, {"id"})) == ref.id)
            return &unit;
    return nullptr;
}

void Device::updateDeviceByIp(const QString &ip, std::optional<int> groupId, std::optional<QString> name,
                              std::optional<int> videoLockStatus)
{
    const std::string address = ip.toStdString();
    DeviceChanges what;
    for (const char *list : {"rx", "tx"}) {
        auto it = settings.find(list);
        if (it == settings.end() || !it->is_array())
            continue;
        for (Json &unit : *it) {
            if (!unit.is_object() || !unit.contains("ip") || !unit["ip"].is_string() || unit["ip"].get<std::string>() != address)
                continue;
            if (groupId)
                what |= putUnitField(unit, "groupId", *groupId, DeviceChange::routes);
            if (name)
                what |= putUnitField(unit, "name", removeNullCharacters(*name), DeviceChange::names);
            if (videoLockStatus)
                what |= putUnitField(unit, "videoLockStatus", *videoLockStatus, DeviceChange::status);
        }
    }
    announce(what);
}

DeviceChanges Device::putUnitField(Json &unit, const char *key, Json value, DeviceChange what)
{
    const auto at = unit.find(key);
    if (at != unit.end() && *at == value)
        return {};
    unit[key] = std::move(value);
    return what;
}

bool Device::isKnownUnitAddress(const QString &ip) const
{
    const std::string address = ip.toStdString();
    for (const char *list : {"rx", "tx"}) {
        const auto it = settings.find(list);
        if (it == settings.end() || !it->is_array())
            continue;
        for (const Json &unit : *it)
            if (unit.is_object() && unit.contains("ip") && unit["ip"].is_string() && unit["ip"].get<std::string>() == address)
                return true;
    }
    return false;
}

// --- names, group ids, saved settings ---

QCoro::Task<> Device::getAllDeviceNames()
{
    qInfo().noquote() << QStringLiteral("KV627: getAllDeviceNames");
    tcpQueue.clear();
    for (const char *list : {"rx", "tx"})
        for (const Json &unit : settings.value(list, Json::array()))
            if (unit.is_object())
                tcpQueue.append(commandFor(unit, QStringLiteral("getName"), QStringLiteral("getName"), {}, QStringLiteral("getName")));
    co_await processTcpQueue();
}

QCoro::Task<> Device::getAllDeviceGroupIds()
{
    qInfo().noquote() << QStringLiteral("KV627: getAllDeviceGroupIds");
    tcpQueue.clear();
    for (const char *list : {"rx", "tx"})
        for (const Json &unit : settings.value(list, Json::array()))
            if (unit.is_object())
                tcpQueue.append(commandFor(unit, QStringLiteral("getGroupId"), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId")));
    detach(processTcpQueue(), QStringLiteral("KV627: group id refresh"));
    co_return;
}

QCoro::Task<> Device::updateSaveModeList()
{
    const QString text = jsonEncode(settings);
    if (!recordInStore() || (item.savemodelist.isSet() && item.savemodelist.get() == text))
        co_return;
    item.savemodelist = text;
    if (!co_await storeOwnRecord(*this, true))
        qInfo().noquote() << QStringLiteral("KV627: the settings could not be stored");
}

void Device::loadSaveModeList(const QString &stored)
{
    qInfo().noquote() << QStringLiteral("KV627: loadSaveModeList");
    if (stored.isEmpty()) {
        qInfo().noquote() << QStringLiteral("KV627: no saveModeList present");
        return;
    }
    try {
        const Json decoded = jsonDecode(stored);
        if (!decoded.is_object())
            throw KelzoException(QStringLiteral("the stored settings are not an object"));
        for (const auto &[key, value] : decoded.items())
            settings[key] = value;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV627: loadSaveModeList: ") + errorText(error);
    }
}

TileTone Device::getListTileTone(const Json &unit, const QString &pageType)
{
    groupIdConflicts.clear();
    const UnitRef ref = refOf(unit);
    if (ref.type == QLatin1String("tx")) {
        const Json groupId = unit.value("groupId", Json());
        int sharing = 0;
        if (groupId.is_number_integer() && groupId.get<int>() != -1) {
            for (const Json &other : settings.value("tx", Json::array()))
                if (other.is_object() && jsonText(other, "type") == QLatin1String("tx") && other.value("groupId", Json()) == groupId)
                    ++sharing;
        }
        if (sharing > 1) {
            groupIdConflicts.append(groupId.get<int>());
            return TileTone::groupIdConflict;
        }
    }
    if (!selectedReceivers.isEmpty() && pageType == QLatin1String("tx"))
        return TileTone::transmitterWhilePicking;
    if (pageType == QLatin1String("rx") && selectedReceivers.contains(ref))
        return TileTone::selectedReceiver;
    return TileTone::normal;
}

// --- the refresh tick ---

QCoro::Task<> Device::refreshTick(std::optional<int> overrideListenDuration_s, std::optional<int> overrideMulticastHops)
{
    const Json scan = settings.value("scanParams", Json::object());
    const auto isOne = [&](const char *key) { return scan.is_object() && scan.value(key, Json()) == Json(1); };
    const bool polling = isOne("polling");
    if (!isOne("discovery") && !polling) {
        for (const char *list : {"rx", "tx"})
            if (auto it = settings.find(list); it != settings.end() && it->is_array())
                for (Json &unit : *it)
                    if (unit.is_object() && unit.contains("connected") && unit["connected"] == false)
                        unit["connected"] = true;
    }
    if (pauseTimer.value_or(false)) {
        qInfo().noquote() << QStringLiteral("KV627: timer paused");
        co_return;
    }
    const bool discoveryDue = polling && isOne("discovery") && !discoveryWindowExhausted;
    if (polling && !discoveryDue) {
        if (tcpQueueRunning())
            co_return;
        for (const char *list : {"rx", "tx"})
            for (const Json &unit : settings.value(list, Json::array()))
                if (unit.is_object())
                    tcpQueue.append(commandFor(unit, QStringLiteral("getGroupId"), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId")));
        detach(processTcpQueue(), QStringLiteral("KV627: group id poll"));
    }
    if (discoveryDue) {
        QPointer<Device> self(this);
        co_await udpPolling(overrideListenDuration_s, overrideMulticastHops);
        if (!self)
            co_return;
    }
    if (pauseTimer.value_or(false))
        qInfo().noquote() << QStringLiteral("KV627: timer paused");
}

} // namespace kelzo::kv627
