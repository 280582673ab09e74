#include "core/layout/model/layout_device.h"
#include "core/common/value_helpers.h"

#include <QDebug>

namespace kelzo::layout {

Device::Device(const FamilyServices &context) : DeviceObject(context)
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

QCoro::Task<> Device::getAllSettings()
{
    if (settings.empty()) {
        try {
            initSettings();
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("getAllSettings: ") + QString::fromUtf8(error.what());
        }
    }
    if (item.isDemo())
        announce(DeviceChange::status);
    co_return;
}

void Device::initSettings()
{
    const QString texts[] = {item.portnamelist.get(), item.modenamelist.get(), item.savemodelist.get()};
    for (int i = 0; i < 3; ++i) {
        if (texts[i].isEmpty())
            continue;
        Json decoded;
        try {
            decoded = jsonDecode(texts[i]);
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("initSettings: ") + QString::fromUtf8(error.what());
            continue;
        }
        if (!decoded.is_object())
            throw KelzoException(QStringLiteral("stored names are not a JSON object"));
        if (i == 2)
            settings = parseSettings();
    }
}

Json Device::parsePorts(const Json &settings_)
{
    Q_UNUSED(settings_);
    return ports;
}

Json Device::parsePresets(const Json &settings_)
{
    Q_UNUSED(settings_);
    return modes;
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
