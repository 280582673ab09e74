#include "core/layout/model/layout_device.h"

namespace kelzo::layout {

Device::Device(AppContext &context) : DeviceObject(context)
{
    pauseTimer = false;
    ports = {{"outputs", {{"1", {{"name", "Output1"}, {"in", Json::array()}, {"vol", Json::array({0, 0, 0, 0, 0, 0, 0, 0})},
                                 {"routingVol", Json::array({0, 0, 0, 0, 0, 0, 0, 0})}}}}},
             {"inputs", {{"1", {{"name", "Input1"}, {"out", Json::array()}, {"vol", Json::array({0, 0, 0, 0, 0, 0, 0, 0})}}}}}};
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    Q_UNUSED(record);
    co_return ConnResult::success;
}

Json Device::userLockableMap() const
{
    const std::pair<const char *, const char *> layout[] = {
        {"lockEditToggle", "Lock/Edit Toggle"},
        {"commandsBottomNav", "Commands (bottom navigation)"},
        {"macrosBottomNav", "Macros (bottom navigation)"},
        {"variablesBottomNav", "Variables (bottom navigation)"},
        {"feedbackBubblesToggle", "Feedback Settings"},
        {"layoutRecovery", "Layout recovery"},
    };
    const std::pair<const char *, const char *> properties[] = {
        {"canvasSettings", "Canvas Settings"},
        {"manual", "Product Manual"},
        {"tcpConnections", "TCP / Telnet Connections"},
        {"httpSessions", "HTTP Sessions"},
    };
    Json map = Json::object();
    for (const auto &[key, name] : layout)
        map["layout"][key] = {{"name", name}, {"enabled", false}, {"parent", "layout"}};
    for (const auto &[key, name] : properties)
        map["deviceProperties"][key] = {{"name", name}, {"enabled", false}, {"parent", "deviceProperties"}};
    return map;
}

} // namespace kelzo::layout
