#include "core/devices/kv633/parser.h"

#include "core/devices/kv633/device.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"

namespace kelzo::kv633 {

using sxmatrix::SxStatusRecord;

SxStatusRecord demoStatus()
{
    SxStatusRecord status;
    for (const char *group : {"video_mx", "video_nf", "audio_hdmi", "audio_dec", "edid_mdf"})
        status.groups.append({QLatin1String(group), QList<int>(kPorts, 0)});
    status.groups.append({QStringLiteral("edid_cfg"), QList<int>(68, 0)});
    status.groups.append({QStringLiteral("edid_inf"), QList<int>(kPorts, 0)});
    status.groups.append({QStringLiteral("in_port_status"), QList<int>(kPorts, 0)});
    QMap<QString, QStringList> names;
    for (int i = 1; i <= kEdidSlots; ++i)
        names[QStringLiteral("edids")] << QStringLiteral("EDID %1").arg(i);
    for (int i = 1; i <= kPorts; ++i) {
        names[QStringLiteral("inputs")] << QStringLiteral("Input%1").arg(i);
        names[QStringLiteral("outputs")] << QStringLiteral("Output%1").arg(i);
    }
    for (int i = 1; i <= kPresets; ++i)
        names[QStringLiteral("presets")] << QStringLiteral("Preset %1").arg(i);
    status.names = names;
    return status;
}

QList<EdidSlot> defaultEdidSlots()
{
    QList<EdidSlot> edidList{
        {QStringLiteral("0/1"), QStringLiteral("Default 1"), QStringLiteral("3840x2160P@60-444 HDR:HLG LPCM:2.0 QWB1234")},
        {QStringLiteral("0/2"), QStringLiteral("Default 2"), QStringLiteral("3840x2160P@60-420 HDR:None LPCM:2.0 QWB1234")},
        {QStringLiteral("0/3"), QStringLiteral("Default 3"), QStringLiteral("3840x2160P@30-444 HDR:None LPCM:2.0 QWB1234")},
        {QStringLiteral("0/4"), QStringLiteral("Default 4"), QStringLiteral("1920x1080P@60-444 HDR:None LPCM:2.0 QWB1234")},
    };
    for (int i = 1; i <= 4; ++i)
        edidList.append({QStringLiteral("1/%1").arg(i), QStringLiteral("User %1").arg(i), QStringLiteral("User %1").arg(i)});
    for (int i = 1; i <= 4; ++i)
        edidList.append({QStringLiteral("2/%1").arg(i), QStringLiteral("Output %1").arg(i), QStringLiteral("Copy Output %1").arg(i)});
    for (int i = 1; i <= 4; ++i)
        edidList.append({QStringLiteral("3/%1").arg(i), QStringLiteral("Input %1").arg(i), QStringLiteral("Copy Input %1").arg(i)});
    edidList.append({QStringLiteral("4/1"), QStringLiteral("Temp 1"), QStringLiteral("Temp 1")});
    return edidList;
}

Json statusToJson(const SxStatusRecord &status)
{
    return sxmatrix::statusRecordToJson(status);
}

std::optional<SxStatusRecord> statusFromJson(const Json &json)
{
    return sxmatrix::statusRecordFromJson(json, "video_mx");
}

QStringList statusNames(const SxStatusRecord &status, const QString &key, const QString &fallbackStem)
{
    return sxmatrix::namesOf(status, key, fallbackStem, key == QLatin1String("presets") ? kPresets : kPorts);
}

Json settingsOf(const SxStatusRecord &status)
{
    Json s = Json::object();
    const QStringList outputs = statusNames(status, QStringLiteral("outputs"), QStringLiteral("Out"));
    const QStringList inputs = statusNames(status, QStringLiteral("inputs"), QStringLiteral("In"));
    for (int n = 1; n <= kPorts; ++n) {
        const std::string o = "o" + std::to_string(n);
        const std::string a = "a" + std::to_string(n);
        s[o] = std::to_string(status.value(QStringLiteral("video_mx"), n - 1, n - 1) + 1);
        s[o + "On"] = status.value(QStringLiteral("video_nf"), n - 1) == 1;
        s[a + "Hdmi"] = status.value(QStringLiteral("audio_hdmi"), n - 1) == 1;
        s[a + "DeEmbed"] = status.value(QStringLiteral("audio_dec"), n - 1) == 1;
        s[o + "Name"] = outputs[n - 1].toStdString();
        s["i" + std::to_string(n) + "Name"] = inputs[n - 1].toStdString();
    }
    s["binary"] = statusToJson(status);
    return s;
}

Json portsOf(const SxStatusRecord &status, const QList<EdidSlot> &edidList)
{
    Json outputs = Json::object();
    Json inputs = Json::object();
    const QStringList outputNames = statusNames(status, QStringLiteral("outputs"), QStringLiteral("Output"));
    const QStringList inputNames = statusNames(status, QStringLiteral("inputs"), QStringLiteral("Input"));
    const QStringList edids = status.names ? status.names->value(QStringLiteral("edids")) : QStringList();
    for (int o = 1; o <= kPorts; ++o) {
        outputs[std::to_string(o)] = {{"position", std::to_string(o)},
                                      {"name", outputNames[o - 1].toStdString()},
                                      {"in", std::to_string(status.value(QStringLiteral("video_mx"), o - 1) + 1)},
                                      {"out_onff", status.value(QStringLiteral("video_nf"), o - 1)},
                                      {"out_audio_hdmi", status.value(QStringLiteral("audio_hdmi"), o - 1)},
                                      {"out_audio_dec", status.value(QStringLiteral("audio_dec"), o - 1)}};
    }
    for (int k = 1; k <= kPorts; ++k) {
        Json out = Json::array();
        for (int o = 1; o <= kPorts; ++o)
            if (status.value(QStringLiteral("video_mx"), o - 1, -1) == k - 1)
                out.push_back(std::to_string(o));
        const QString info = edids.value(k - 1 + 12);
        QString edid = QStringLiteral("0/1");
        for (const EdidSlot &slot : edidList) {
            if (slot.info == info) {
                edid = slot.id;
                break;
            }
        }
        inputs[std::to_string(k)] = {{"position", std::to_string(k)},
                                     {"name", inputNames[k - 1].toStdString()},
                                     {"out", out},
                                     {"edid", edid.toStdString()}};
    }
    return {{"outputs", outputs}, {"inputs", inputs}};
}

Json presetsOf(const SxStatusRecord &status, const Json &previous)
{
    const QStringList names = statusNames(status, QStringLiteral("presets"), QStringLiteral("Preset "));
    Json modes = Json::object();
    for (int p = 1; p <= kPresets; ++p) {
        const std::string key = std::to_string(p);
        Json data = Json::object();
        if (previous.is_object() && previous.contains(key) && previous[key].contains("data"))
            data = previous[key]["data"];
        modes[key] = {{"val", p}, {"name", names[p - 1].toStdString()}, {"data", data}};
    }
    return modes;
}

} // namespace kelzo::kv633
