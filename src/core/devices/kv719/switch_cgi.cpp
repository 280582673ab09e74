/*
 * Builds the request paths and form bodies for the switches, and the replies a new switch would
 * give. The paths double as keys: newSwitchPages() files its pages under the same texts that
 * pollPaths() lists, so a changed path changes both. The body builders only return text; sending
 * it is up to the caller.
 */
#include "core/devices/kv719/switch_cgi.h"

#include "core/common/json_read.h"

#include <QUrl>

namespace kelzo::kv719 {

QString presetPath(int preset)
{
    return QStringLiteral("/cgi/get.cgi?cmd=hdmi_hdmiPresets&selPreset=%1").arg(preset);
}

QString vlanModePath(int mode)
{
    return kVlanPath + QStringLiteral("&mode=%1").arg(mode);
}

const QStringList &pollPaths()
{
    static const QStringList paths = [] {
        QStringList list{kVlanPath, kPortPath, kPanelPath};
        for (int n = 1; n <= 9; ++n)
            list << presetPath(n);
        list << kAccountPath;
        return list;
    }();
    return paths;
}

Json newSwitchPages(int portCount)
{
    const int half = portCount / 2;
    // With 24 ports, half is 12: inputs are ports 0 to 10 (P1 to P11), outputs ports 11 to 21 (P12
    // to P22), and ports 22 and 23 are left for management.
    Json inputs = Json::array();
    for (int i = 0; i <= half - 2; ++i)
        inputs.push_back({{"inPort", i}, {"descp", "P" + std::to_string(i + 1)}, {"outmap", 0}, {"outmap2", 0}});
    Json outputs = Json::array();
    for (int i = 0; i <= portCount - half - 2; ++i)
        outputs.push_back({{"outPort", half - 1 + i}, {"descp", "P" + std::to_string(half + i)}, {"input", nullptr}});
    Json presets = Json::array();
    for (int n = 1; n <= 9; ++n)
        presets.push_back({{"val", n}, {"name", n == 9 ? "Current" : "Preset" + std::to_string(n)}, {"data", Json::object()}});
    const Json vlan = {{"data", {{"selPreset", 9}, {"activemode", 9}, {"inputs", inputs}, {"outputs", outputs}, {"presets", presets}}}};

    Json pages = Json::object();
    pages[json::key(kVlanPath)] = vlan;
    for (int n = 1; n <= 9; ++n)
        pages[json::key(presetPath(n))] = vlan;
    Json portList = Json::array();
    Json panelList = Json::array();
    for (int i = 0; i < portCount; ++i) {
        // These bounds have to agree with the input and output lists above, or a port's role would
        // contradict its place in the routing page.
        const QString &role = i < half - 1 ? kInputRole : (i < portCount - 2 ? kOutputRole : kMgmtRole);
        portList.push_back({{"descp", ""}, {"modetype", role.toStdString()}});
        panelList.push_back({{"autoNego", true}, {"linkup", nullptr}});
    }
    pages[json::key(kPortPath)] = {{"data", {{"ports", portList}}}};
    pages[json::key(kPanelPath)] = {{"data", {{"ports", panelList}}}};
    pages[json::key(kAccountPath)] = {
        {"data", {{"users", Json::array({{{"user", "admin"}, {"priv", 15}}, {{"user", "user"}, {"priv", 1}}})}}}};
    return pages;
}

QString formValue(const QString &value)
{
    // The encoded text is plain ASCII, so Latin-1 loses nothing: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString routingBody(int mode, const QList<RoutePair> &pairs)
{
    // Each pair carries its own leading "&", so the switch sees "&&" after the
    // mode, and a lone "&" when nothing is routed.
    QString fields;
    for (const RoutePair &pair : pairs)
        fields += QStringLiteral("&outport%1_%2=on").arg(pair.first).arg(pair.second);
    // Mode 9 with the pair (0, 11) gives "_ds=1&mode=9&&outport0_11=on&presets=9&_de=1".
    return QStringLiteral("_ds=1&mode=%1&%2&presets=%1&_de=1").arg(mode).arg(fields);
}

QString portEditBody(int localPort, const QString &name, const QString &roleWord)
{
    // Local ports count from 0 and the switch's names from 1, so port 0 is GE1. The encoded name
    // is appended after arg() has run, because its percent signs could be taken for place markers.
    return QStringLiteral("_ds=1&portList=GE%1&descp=").arg(localPort + 1) + formValue(name)
           + QStringLiteral("&modetype=") + formValue(roleWord) + QStringLiteral("&_de=1");
}

QString presetRenameBody(int preset, const QString &name)
{
    return QStringLiteral("_ds=1&selPreset=%1&presetRename=").arg(preset) + formValue(name)
           + QStringLiteral("&_de=1");
}

QString accountBody(const QString &user, const QString &encryptedPassword, const QString &priv)
{
    // The password goes in as it is, unlike the other values, so the caller has to pass it ready
    // for a form body.
    return QStringLiteral("_ds=1&userName=") + formValue(user) + QStringLiteral("&password=") + encryptedPassword
           + QStringLiteral("&confirmPassword=&priv=") + formValue(priv) + QStringLiteral("&_de=1");
}

QString accountDeleteBody(const QString &user)
{
    return QStringLiteral("_ds=1&user=") + formValue(user) + QStringLiteral("&_de=1");
}

QString rebootBody()
{
    // Here the form text is the single key of a JSON object, unlike the plain bodies above.
    return QStringLiteral("{\"_ds=1&empty=1&_de=1\":{}}");
}

} // namespace kelzo::kv719
