#include "core/devices/kv645/parser.h"

#include "core/devices/kv645/device.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"

namespace kelzo::kv645 {

using sxmatrix::SxStatusRecord;

namespace {

const QString kUhdHlg = QStringLiteral("3840x2160P@60-444 HDR:HLG LPCM:2.0 QWB1234");
const QString kFullHd = QStringLiteral("1920x1080P@60-444 HDR:None LPCM:2.0 QWB1234");
const QString kInvalid = QStringLiteral("Invalid");

QStringList kv645Numbered(const QString &stem, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << stem + QString::number(i);
    return names;
}

} // namespace

SxStatusRecord demoStatus()
{
    SxStatusRecord status;
    for (const sxmatrix::SxGroup &group : sxmatrix::dialect(sxmatrix::SxFamily::kv645).groups) {
        const QLatin1String name(group.name);
        status.groups.append({name, name == QLatin1String("out_souece") ? QList<int>{0, 1, 2, 3} : QList<int>(group.size, 1)});
    }
    QMap<QString, QStringList> names;
    names[QStringLiteral("edids")] = QStringList{kUhdHlg, QStringLiteral("3840x2160P@60-420 HDR:None LPCM:2.0 QWB1234"),
                                                 QStringLiteral("3840x2160P@30-444 HDR:None LPCM:2.0 QWB1234"), kFullHd,
                                                 kInvalid, kInvalid, kInvalid, kInvalid};
    names[QStringLiteral("currentEdid")] = QStringList{kInvalid, kInvalid, kInvalid, kInvalid, kFullHd,
                                                       kUhdHlg,  kUhdHlg,  kUhdHlg,  kInvalid};
    names[QStringLiteral("inputs")] = kv645Numbered(QStringLiteral("Input"), kInputs);
    names[QStringLiteral("outputs")] = kv645Numbered(QStringLiteral("Output"), kOutputs);
    names[QStringLiteral("presets")] = kv645Numbered(QStringLiteral("Preset"), kPresets);
    status.names = names;
    return status;
}

Json portsOf(const SxStatusRecord &status)
{
    const QStringList inputNames = sxmatrix::namesOf(status, QStringLiteral("inputs"), QStringLiteral("Input"), kInputs);
    const QStringList outputNames = sxmatrix::namesOf(status, QStringLiteral("outputs"), QStringLiteral("Output"), kOutputs);
    Json outputs = Json::object();
    for (int n = 1; n <= kOutputs; ++n) {
        const int i = n - 1;
        Json port = {{"name", outputNames[i]}};
        if (n <= kRoutedOutputs) {
            port["in"] = status.value(QStringLiteral("out_souece"), i);
            port["out_onff"] = status.value(QStringLiteral("out_onff"), i);
            port["out_audio_hdmi"] = status.value(QStringLiteral("out_audio_hdmi"), i);
            port["out_audio_dec"] = status.value(QStringLiteral("out_audio_dec"), i);
        } else {
            port["out_onff"] = status.value(QStringLiteral("out_onff2"), n - 5);
            port["out_audio_hdmi"] = status.value(QStringLiteral("out_audio_hdmi2"), n - 5);
        }
        outputs[std::to_string(n)] = port;
    }
    Json inputs = Json::object();
    for (int n = 1; n <= kInputs; ++n)
        inputs[std::to_string(n)] = {{"name", inputNames[n - 1]},
                                     {"in_audio_embed", status.value(QStringLiteral("in_audio_embed"), n - 1)}};
    return {{"outputs", outputs}, {"inputs", inputs}};
}

Json presetsOf(const SxStatusRecord &status, const Json &previous)
{
    const QStringList names = sxmatrix::namesOf(status, QStringLiteral("presets"), QStringLiteral("Preset"), kPresets);
    Json modes = Json::object();
    for (int p = 1; p <= kPresets; ++p) {
        const std::string key = std::to_string(p);
        Json data = Json::object();
        if (previous.is_object() && previous.contains(key) && previous[key].is_object() && previous[key].contains("data"))
            data = previous[key]["data"];
        modes[key] = {{"val", p}, {"name", names[p - 1]}, {"data", data}};
    }
    return modes;
}

Json settingsOf(const SxStatusRecord &status)
{
    return {{"binary", sxmatrix::statusRecordToJson(status)}};
}

} // namespace kelzo::kv645
