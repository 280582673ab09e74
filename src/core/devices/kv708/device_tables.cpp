#include "core/devices/kv708/device_tables.h"

#include <QHostAddress>

namespace kelzo::kv708 {

namespace {

QString layoutImage(int number)
{
    return QStringLiteral("source/images/709/%1.png").arg(number);
}

// The unit sends addresses as signed 32-bit integers, first octet most significant.
qint32 signedAddress(const char *dotted)
{
    return static_cast<qint32>(QHostAddress(QString::fromLatin1(dotted)).toIPv4Address());
}

Json demoConnected(const char *name, const char *ip, const char *mac, int type, bool on, qint64 base, const char *sn,
                   const char *version)
{
    return Json{{"canShare", on},
                {"connected", on},
                {"connectedTime", base},
                {"disconnectedTime", base - 6305},
                {"ip", signedAddress(ip)},
                {"mac", mac},
                {"name", name},
                {"sharing", on},
                {"sn", sn},
                {"startShareTime", base + 23},
                {"type", type},
                {"version", version}};
}

Json demoPaired(const char *name, qint32 ip, const char *mac, int type, const char *sn)
{
    return Json{{"ip", ip}, {"mac", mac}, {"name", name}, {"sn", sn}, {"type", type}};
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

Json defaultSettings(bool demo)
{
    Json settings = Json::object();
    if (demo) {
        settings["queries"] = {
            {"button listsharing",
             {"#button 1513849033 c0a82b98,ec3dfd3a9c2c,V2.0.5C.A1009,-1,1,1,1,ScreenShare",
              "#button 1513849033 c0a82b85,ec3dfd3a9c2c,V2.0.5C.A1009,1,1,0,1,iPhone",
              "#button 1513849033 c0a82b86,ec3dfd3a9c2d,V2.0.5C.A1010,1,1,0,1,Samsung",
              "#button 1513849033 c0a82b87,ec3dfd3a9c2e,V2.0.5C.A1011,1,1,0,1,Tablet"}},
            {"volume ?", {"volume unmute 100"}}};
        Json connected = Json::array();
        connected.push_back(demoConnected("KV-RMD10", "192.168.43.9", "30:7b:c9:b2:51:94", 2, true, 1701386485,
                                          "S002311001", "V0.7.5E.A1144"));
        connected.push_back(demoConnected("KV-RMD13", "192.168.43.12", "30:7b:c9:b2:51:97", 2, true, 1701386488,
                                          "S002311004", "V0.7.5E.A1147"));
        connected.push_back(demoConnected("KV-RMD11", "192.168.43.10", "30:7b:c9:b2:51:95", 3, false, 1701386486,
                                          "S002311002", "V0.7.5E.A1145"));
        connected.push_back(demoConnected("KV-RMD12", "192.168.43.11", "30:7b:c9:b2:51:96", 4, false, 1701386487,
                                          "S002311003", "V0.7.5E.A1146"));
        Json paired = Json::array();
        paired.push_back(demoPaired("", 0, "c4:3c:b0:ad:a5:05", 3, "S002311012"));
        paired.push_back(demoPaired("", 0, "3c:7a:aa:a4:f4:03", 3, "S002311010"));
        paired.push_back(demoPaired("", 0, "60:fb:00:a9:26:02", 2, "S002311009"));
        paired.push_back(demoPaired("", 0, "30:7b:c9:b2:4f:d0", 2, "S002311013"));
        paired.push_back(demoPaired("", 0, "c4:3c:b0:ad:9e:71", 3, "S002311014"));
        paired.push_back(demoPaired("KV-RMD10", signedAddress("192.168.43.9"), "30:7b:c9:b2:51:94", 2, "S002311001"));
        settings["/system/buttons"] = {{"connectedDevs", connected}, {"pairedDevs", paired}};
    } else {
        settings["queries"] = {{"button listsharing", Json::array()}, {"volume ?", {"volume unmute 100"}}};
        settings["/system/buttons"] = {{"connectedDevs", Json::array()}, {"pairedDevs", Json::array()}};
    }
    settings["/display/screenLayout"] = {{"params",
                                          {displayParam(1, "shareScreenLayout", "1"), displayParam(1, "threeScreenLayout", "5"),
                                           displayParam(4, "enableScreenLayout", "true")}}};
    settings["/display/homeDisplaysInfo"] = {{"params", {displayParam(0, "userNameMode", "0")}}};
    return settings;
}

} // namespace kelzo::kv708
