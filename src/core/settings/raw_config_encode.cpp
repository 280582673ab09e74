#include "core/settings/raw_config_encode.h"

#include "core/web_config/layout_credentials.h"
#include "core/web_config/web_config_redaction.h"
#include "platform/file_replace.h"
#include "platform/kelzo_exception.h"

#include <QFileDevice>
#include <cmath>

namespace kelzo {

namespace {

// Characters (UTF-16 units, as QString counts them) of a UTF-8 text.
qint64 utf16Length(const std::string &utf8)
{
    qint64 n = 0;
    for (const unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            ++n;
        if (c >= 0xF0)
            ++n; // a surrogate pair
    }
    return n;
}

qint64 digits(qint64 value)
{
    return QString::number(value).size();
}

} // namespace

Json RawConfigEncodeArgs::toIsolateMap() const
{
    Json devicesJson = Json::array();
    for (const Json &device : devices)
        devicesJson.push_back(device);
    return Json{{"devices", std::move(devicesJson)},
                {"pretty", pretty},
                {"includeLayoutData", includeLayoutData},
                {"layoutDataMaxChars", layoutDataMaxChars},
                {"includeSecrets", secrets == RawConfigSecrets::included}};
}

RawConfigEncodeArgs RawConfigEncodeArgs::fromIsolateMap(const Json &map)
{
    RawConfigEncodeArgs args;
    const Json devices = map.value("devices", Json());
    if (devices.is_array())
        for (const Json &device : devices)
            if (device.is_object())
                args.devices.append(device);
    args.pretty = map.value("pretty", Json()) == Json(true);
    args.includeLayoutData = map.value("includeLayoutData", Json()) == Json(true);
    const Json cut = map.value("layoutDataMaxChars", Json());
    args.layoutDataMaxChars = cut.is_number_integer() ? cut.get<int>() : 0;
    args.secrets = map.value("includeSecrets", Json()) == Json(true) ? RawConfigSecrets::included : RawConfigSecrets::hidden;
    return args;
}

Json sanitizeDeviceMapForRawView(const Json &map, bool includeLayoutData, int layoutDataMaxChars)
{
    Json copy = map;
    const auto it = copy.find("layoutData");
    if (it == copy.end() || !it->is_string())
        return copy;
    const QString layout = QString::fromStdString(it->get_ref<const std::string &>());
    const qsizetype length = layout.size();
    if (!includeLayoutData)
        *it = QStringLiteral("[omitted: %1 chars]").arg(length);
    else if (layoutDataMaxChars >= 1 && layoutDataMaxChars < length)
        *it = layout.left(layoutDataMaxChars) + QStringLiteral("…[truncated %1 chars]").arg(length);
    return copy;
}

QList<Json> sanitizeDevicesForRawView(const QList<Json> &devices, bool includeLayoutData, int layoutDataMaxChars)
{
    QList<Json> out;
    out.reserve(devices.size());
    for (const Json &device : devices)
        out.append(sanitizeDeviceMapForRawView(device, includeLayoutData, layoutDataMaxChars));
    return out;
}

Json hideDeviceSecrets(const Json &map)
{
    Json copy = webconfig::hideRecordCredentials(map);
    if (!copy.is_object())
        return copy;
    for (const char *key : {"username", "password"}) {
        const auto it = copy.find(key);
        if (it != copy.end() && it->is_string() && !it->get_ref<const std::string &>().empty())
            *it = kRawConfigHidden.toStdString();
    }
    return copy;
}

QString encodeRawConfigJson(const RawConfigEncodeArgs &args)
{
    Json list = Json::array();
    // Secrets are hidden in the whole layout, before it is shortened for the view.
    for (const Json &device : args.devices)
        list.push_back(sanitizeDeviceMapForRawView(args.secrets == RawConfigSecrets::included ? device
                                                                                               : hideDeviceSecrets(device),
                                                   args.includeLayoutData, args.layoutDataMaxChars));
    return toJsonText(list, args.pretty ? 2 : -1);
}

QString encodeRawConfigIsolate(const Json &map)
{
    return encodeRawConfigJson(RawConfigEncodeArgs::fromIsolateMap(map));
}

qint64 estimateRawConfigChars(const QList<Json> &devices, bool includeLayoutData)
{
    qint64 total = 2;
    bool first = true;
    for (const Json &map : devices) {
        if (!first)
            total += 1;
        first = false;
        qint64 count = 2;
        if (map.is_object()) {
            for (auto it = map.begin(); it != map.end(); ++it) {
                count += utf16Length(it.key()) + 3;
                const Json &value = it.value();
                if (it.key() == "layoutData" && value.is_string()) {
                    const qint64 length = utf16Length(value.get_ref<const std::string &>());
                    count += includeLayoutData ? length : digits(length) + 32;
                } else if (value.is_string()) {
                    count += utf16Length(value.get_ref<const std::string &>()) + 2;
                } else if (value.is_number() || value.is_boolean()) {
                    count += 12;
                } else if (value.is_null()) {
                    count += 4;
                } else {
                    count += utf16Length(value.dump()) + 2;
                }
                count += 1;
            }
        }
        total += count;
    }
    return 4 * qint64(devices.size()) + qint64(std::ceil(double(total) * 1.35));
}

RawConfigViewGate rawConfigViewGate(qint64 estimate)
{
    if (estimate >= kRawViewRefuseChars)
        return RawConfigViewGate::refuse;
    if (estimate >= kRawViewWarnChars)
        return RawConfigViewGate::warn;
    return RawConfigViewGate::allow;
}

QString rawConfigFileName(const QDateTime &localTime)
{
    return QStringLiteral("kelzo-raw-config-") + localTime.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".json");
}

void writeRawConfigFile(const QString &path, const QString &text)
{
    // Owner-only before any byte is written: the text may hold logins.
    const FileReplaceResult written = replaceFileWhole(path, text.toUtf8(), FileAccess::ownerOnly);
    if (!written)
        throw KelzoException(QStringLiteral("cannot write %1 (%2)").arg(path, written.reason));
}

} // namespace kelzo
