#include "ui/devices/kv752/routing_lookups.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"

namespace kelzo::kv752 {

namespace {

constexpr QLatin1String kDemoAddress("999.999.999.999");

QString ipOfMatchingEncoder(const Json &ports, const Json &name, bool preferTxIp)
{
    const Json encoder = findPortMap(portList(ports, "inputs"), [&name](const Json &unit) { return unitMatchesName(unit, name); });
    if (encoder.empty())
        return QString();
    if (preferTxIp && !textAt(encoder, "txIp").isEmpty())
        return textAt(encoder, "txIp");
    return textAt(encoder, "ip");
}

} // namespace

Json portList(const Json &ports, const char *key)
{
    return ports.is_object() && ports.contains(key) && ports[key].is_array() ? ports[key] : Json::array();
}

bool pageOptionOn(const Json &settings, const char *key)
{
    if (!settings.is_object() || !settings.contains("settings") || !settings["settings"].is_object())
        return false;
    const Json &options = settings["settings"];
    return options.contains(key) && options[key].is_boolean() && options[key].get<bool>();
}

bool showLivePreviews(const Device &device)
{
    return pageOptionOn(device.settings, "showPreviews");
}

bool isPresentName(const Json &value)
{
    const QString text = textOf(value);
    return !text.isEmpty() && text != QLatin1String("null");
}

QString videoWallDisplayName(const Json &name)
{
    if (!isPresentName(name))
        return QString();
    const QString text = textOf(name);
    const qsizetype cut = text.lastIndexOf(u'_');
    return cut >= 0 ? text.mid(cut + 1) : text;
}

Json findPortMap(const Json &list, const std::function<bool(const Json &)> &test)
{
    if (!list.is_array())
        return Json::object();
    for (const Json &entry : list)
        if (entry.is_object() && test(entry))
            return entry;
    return Json::object();
}

bool unitMatchesName(const Json &unit, const Json &name)
{
    if (!isPresentName(name) || !unit.is_object())
        return false;
    const QString wanted = textOf(name);
    for (const char *key : {"aliasName", "trueName", "tx", "txName"})
        if (unit.contains(key) && textAt(unit, key) == wanted)
            return true;
    return false;
}

bool isWallTile(const Json &tile)
{
    return tile.is_object() && tile.contains("videoWallName") && isPresentName(tile["videoWallName"]);
}

QString videoPreviewUrl(const Json &unit, const Json &ports)
{
    if (!unit.is_object())
        return QString();
    const QString type = textAt(unit, "deviceType");
    QString address;
    if (type == QLatin1String("Transmitter")) {
        address = textAt(unit, "ip");
    } else if (type == QLatin1String("Receiver")) {
        const Json source = unit.contains("inputVideo") ? unit["inputVideo"] : unit.value("inputMatrix", Json());
        if (isPresentName(source))
            address = ipOfMatchingEncoder(ports, source, false);
        if (address.isEmpty())
            address = textAt(unit, "ip");
    } else if (isWallTile(unit)) {
        address = ipOfMatchingEncoder(ports, unit.value("tx", Json()), false);
    }
    return address.isEmpty() ? QString() : buildPreviewRtspUrl(address);
}

QString imagePreviewUrl(const Json &unit, const Json &ports)
{
    if (!unit.is_object())
        return QString();
    const QString type = textAt(unit, "deviceType");
    QString address;
    if (type == QLatin1String("Transmitter") || type == QLatin1String("Receiver"))
        address = textAt(unit, "ip");
    else if (isWallTile(unit) && !textAt(unit, "tx").isEmpty())
        address = ipOfMatchingEncoder(ports, unit["tx"], true);
    if (address.isEmpty() || address.contains(kDemoAddress))
        return QString();
    return buildPreviewRtspUrl(address);
}

} // namespace kelzo::kv752
