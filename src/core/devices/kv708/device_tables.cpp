#include "core/devices/kv708/device_tables.h"

namespace kelzo::kv708 {

namespace {

QString layoutImage(int number)
{
    return QStringLiteral("source/images/709/%1.png").arg(number);
}

Json displayParam(int dataType, const char *name, const char *val)
{
    return Json{{"dataType", dataType}, {"name", name}, {"val", val}};
}

} // namespace

const QList<ScreenLayout> &screenLayouts()
{
    static const QList<ScreenLayout> layouts = {
        {QStringLiteral("Single"), layoutImage(1), 1, 1},
        {QStringLiteral("2 Horizontal"), layoutImage(2), 2, 2},
        {QStringLiteral("3 Stacked Standard"), layoutImage(3), 3, 5},
        {QStringLiteral("3 Stacked Right"), layoutImage(4), 3, 3},
        {QStringLiteral("3 Stacked Inverted"), layoutImage(5), 3, 6},
        {QStringLiteral("3 Stacked Left"), layoutImage(6), 3, 4},
        {QStringLiteral("2x2 Grid"), layoutImage(7), 4, 0},
        {QStringLiteral("Gallery Top"), layoutImage(8), 4, 260},
        {QStringLiteral("Gallery Left"), layoutImage(9), 4, 258},
        {QStringLiteral("Gallery Bottom"), layoutImage(10), 4, 259},
        {QStringLiteral("Gallery Right"), layoutImage(11), 4, 257},
    };
    return layouts;
}

const ScreenLayout *screenLayoutById(int id)
{
    for (const ScreenLayout &layout : screenLayouts())
        if (layout.id == id)
            return &layout;
    return nullptr;
}

const QMap<int, HwType> &hwTypes()
{
    static const QMap<int, HwType> types = {
        {-1, {QStringLiteral("HW_TYPE_UNKNOWN"), QStringLiteral("Unknown"), QStringLiteral("tv")}},
        {0, {QStringLiteral("HW_TYPE_SQUARE"), QStringLiteral("Square"), QStringLiteral("crop_square")}},
        {1, {QStringLiteral("HW_TYPE_SHIELD"), QStringLiteral("Shield"), QStringLiteral("security")}},
        {2, {QStringLiteral("HW_TYPE_HDMI"), QStringLiteral("HDMI"), QStringLiteral("input")}},
        {3, {QStringLiteral("HW_TYPE_C"), QStringLiteral("Type C"), QStringLiteral("usb")}},
        {4, {QStringLiteral("HW_TYPE_SHIELD_D"), QStringLiteral("Shield D"), QStringLiteral("security")}},
        {8, {QStringLiteral("HW_TYPE_XKP_MINI_WIN"), QStringLiteral("XKP Mini Win"), QStringLiteral("computer")}},
        {9, {QStringLiteral("HW_TYPE_XKP_MINI_MAC"), QStringLiteral("XKP Mini Mac"), QStringLiteral("laptop_mac")}},
        {16, {QStringLiteral("HW_TYPE_MAC"), QStringLiteral("Mac"), QStringLiteral("laptop_mac")}},
        {17, {QStringLiteral("HW_TYPE_WINDOWS"), QStringLiteral("Windows"), QStringLiteral("computer")}},
        {18, {QStringLiteral("HW_TYPE_ANDROID"), QStringLiteral("Android"), QStringLiteral("android")}},
        {19, {QStringLiteral("HW_TYPE_IOS"), QStringLiteral("iOS"), QStringLiteral("smartphone")}},
        {20, {QStringLiteral("HW_TYPE_WINDOWS_2"), QStringLiteral("Windows 2"), QStringLiteral("computer")}},
        {96, {QStringLiteral("HW_TYPE_XKP_MINI"), QStringLiteral("XKP Mini"), QStringLiteral("computer")}},
    };
    return types;
}

const Json &commandTable()
{
    // The login row has no code of its own: every batch logs in with the
    // password of the device record.
    static const Json table = {
        {"add_source", {{"command", "button share %(d)\n"}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}}},
        {"remove_source", {{"command", "button stop %(d)\n"}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}}},
        {"switch_source", {{"command", "forceshare %(d)\n"}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}}},
        {"power_hdmi", {{"command", "hdmi %(d)\n"}, {"1", "on"}, {"2", "off"}}},
        {"power_on", {{"command", "standby wakeup\n"}}},
        {"login", {{"command", "login %(d)\n"}}},
        {"listall", {{"command", "button listall\n"}}},
        {"listsharing", {{"command", "button listsharing\n"}}},
        {"listdisconnected", {{"command", "button listdisconnected\n"}}},
        {"set_volume", {{"command", "volume %(d)\n"}, {"1", 30}}},
        {"set_volume_mute", {{"command", "mute %(d)\n"}, {"1", {"on"}}, {"2", {"off"}}}},
        {"get_volume", {{"command", "volume ?\n"}}},
        {"go_home", {{"command", "home\n"}}},
        {"list_commands", {{"command", "help\n"}}},
    };
    return table;
}

const QStringList &webEndpoints()
{
    static const QStringList endpoints = {QStringLiteral("/system/buttons"), QStringLiteral("/display/screenLayout"),
                                          QStringLiteral("/display/homeDisplaysInfo")};
    return endpoints;
}

Json defaultSettings()
{
    Json settings = Json::object();
    settings["queries"] = {{"button listsharing", Json::array()}, {"volume ?", {"volume unmute 100"}}};
    settings["/system/buttons"] = {{"connectedDevs", Json::array()}, {"pairedDevs", Json::array()}};
    settings["/display/screenLayout"] = {{"params",
                                          {displayParam(1, "shareScreenLayout", "1"), displayParam(1, "threeScreenLayout", "5"),
                                           displayParam(4, "enableScreenLayout", "true")}}};
    settings["/display/homeDisplaysInfo"] = {{"params", {displayParam(0, "userNameMode", "0")}}};
    return settings;
}

} // namespace kelzo::kv708
