/*
 * Converts the matrix status between the decoded report, the Status struct and the stored JSON
 * settings, and derives the port and preset maps from it. Two tables tie each text key to its
 * Status member; reading a report, writing settings and reading them back all loop over these
 * tables, which keeps the three in step. A report is laid over the previous status, stored
 * settings over the defaults.
 */
#include "core/devices/kv742/parser.h"

#include <array>
#include <string>

namespace kelzo::kv742 {

namespace {

// Has to equal kPorts and kPresets of device.h, which includes this parser's header and so cannot
// be the source here. It serves as the number of presets too.
constexpr int kPortCount = 8;

QList<int> kv742Filled(int value)
{
    return QList<int>(kPortCount, value);
}

// Gives 0 to 7, which as routes means that each output shows the input of its own number.
QList<int> kv742Counting()
{
    QList<int> list;
    for (int i = 0; i < kPortCount; ++i)
        list << i;
    return list;
}

QStringList kv742Numbered(const QString &stem, int count)
{
    QStringList list;
    for (int n = 1; n <= count; ++n)
        list << stem + QString::number(n);
    return list;
}

struct ListKey {
    const char *key;
    QList<int> Status::*member;
};

// Each key names both a group of the report and a field of the stored settings. Renaming one would
// leave lists already stored under the old key unread, and the defaults would take their place.
const std::array<ListKey, 8> &kv742ListKeys()
{
    static const std::array<ListKey, 8> keys{{{"onoff_in", &Status::inputOn},
                                              {"source_mx", &Status::routes},
                                              {"onoff_out", &Status::outputOn},
                                              {"audio_hdmi_onoff", &Status::hdmiAudioOn},
                                              {"audio_dec_onoff", &Status::decAudioOn},
                                              {"audio_arc_onoff", &Status::arcAudioOn},
                                              {"audio_hdmi_src", &Status::hdmiSource},
                                              {"audio_analog_src", &Status::analogSource}}};
    return keys;
}

struct NameKey {
    const char *key;
    QStringList Status::*member;
};

// These keys are looked up among the names of a report and inside the "name" object of the
// settings.
const std::array<NameKey, 5> &kv742NameKeys()
{
    static const std::array<NameKey, 5> keys{{{"edids", &Status::edids},
                                              {"currentEdid", &Status::currentEdid},
                                              {"inputs", &Status::inputs},
                                              {"outputs", &Status::outputs},
                                              {"presets", &Status::presets}}};
    return keys;
}

// Takes 3 as well as the text " 3 "; fractions, booleans and text that is no whole number give the
// fallback.
int kv742IntOf(const Json &value, int fallback)
{
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

Json kv742IntList(const QList<int> &list)
{
    Json out = Json::array();
    for (const int v : list)
        out.push_back(v);
    return out;
}

Json kv742TextList(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &v : list)
        out.push_back(v.toStdString());
    return out;
}

} // namespace

Status defaultStatus()
{
    Status s;
    s.inputOn = kv742Filled(1);
    s.routes = kv742Counting();
    s.outputOn = kv742Filled(1);
    s.hdmiAudioOn = kv742Filled(1);
    s.decAudioOn = kv742Filled(1);
    s.arcAudioOn = kv742Filled(0);
    s.hdmiSource = kv742Counting();
    s.analogSource = kv742Counting();
    s.edids = kv742Numbered(QStringLiteral("EDID"), 24);
    s.currentEdid = kv742Numbered(QStringLiteral("EDID"), kPortCount);
    s.inputs = kv742Numbered(QStringLiteral("Input"), kPortCount);
    s.outputs = kv742Numbered(QStringLiteral("Output"), kPortCount);
    s.presets = kv742Numbered(QStringLiteral("Preset"), kPortCount);
    return s;
}

Status statusOf(const sxmatrix::SxStatusRecord &record, const Status &previous)
{
    Status s = previous;
    // The number lists are replaced with each report, while the names below change only if the
    // report brings some.
    for (const ListKey &k : kv742ListKeys())
        s.*k.member = record.group(QString::fromLatin1(k.key));
    if (record.names) {
        for (const NameKey &k : kv742NameKeys())
            s.*k.member = record.names->value(QString::fromLatin1(k.key));
    }
    return s;
}

CliTransport transportOf(const Json &settings)
{
    if (settings.is_object()) {
        const auto found = settings.find("cliTransport");
        // Only the exact text "tcp", as transportName writes it, selects the command port; a
        // missing or different value means HTTP.
        if (found != settings.end() && found->is_string() && found->get<std::string>() == "tcp")
            return CliTransport::tcp;
    }
    return CliTransport::http;
}

QString transportName(CliTransport transport)
{
    return transport == CliTransport::tcp ? QStringLiteral("tcp") : QStringLiteral("http");
}

Json settingsOf(const Status &status, CliTransport transport)
{
    Json s = Json::object();
    for (const ListKey &k : kv742ListKeys())
        s[k.key] = kv742IntList(status.*k.member);
    s["cliTransport"] = transportName(transport).toStdString();
    Json names = Json::object();
    for (const NameKey &k : kv742NameKeys())
        names[k.key] = kv742TextList(status.*k.member);
    s["name"] = std::move(names);
    return s;
}

std::optional<Status> statusFromSettings(const Json &settings)
{
    // The route list is the test for whether the JSON holds a status at all. Without it the caller
    // gets nothing and keeps the status it has.
    if (!settings.is_object() || !settings.contains("source_mx") || !settings["source_mx"].is_array())
        return std::nullopt;
    // Lists that are missing or not arrays keep these defaults, so a record with only some of the
    // keys still gives a full status.
    Status s = defaultStatus();
    for (const ListKey &k : kv742ListKeys()) {
        const auto found = settings.find(k.key);
        if (found == settings.end() || !found->is_array())
            continue;
        QList<int> list;
        // An unreadable entry becomes 0 and is not dropped, so the later ones keep their ports: 1,
        // "x", 3 is read as 1, 0, 3. The length is taken as stored, which is why readers of these
        // lists check their bounds.
        for (const Json &v : *found)
            list << kv742IntOf(v, 0);
        s.*k.member = list;
    }
    const auto names = settings.find("name");
    if (names != settings.end() && names->is_object()) {
        for (const NameKey &k : kv742NameKeys()) {
            const auto found = names->find(k.key);
            if (found == names->end() || !found->is_array())
                continue;
            QStringList list;
            // Entries that are not text become empty names, again to hold the positions.
            for (const Json &v : *found)
                list << (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
            s.*k.member = list;
        }
    }
    return s;
}

// The index counts from 0 and the substitute name from 1: a missing index 2 with the stem Input
// gives "Input3". Only a missing entry gets the substitute; a blank name that is present stays
// blank.
QString nameAt(const QStringList &names, int index, const QString &stem)
{
    return index >= 0 && index < names.size() ? names[index].trimmed() : stem + QString::number(index + 1);
}

Json portsOf(const Status &status)
{
    Json inputs = Json::object();
    Json outputs = Json::object();
    for (int i = 0; i < kPortCount; ++i) {
        const std::string key = std::to_string(i + 1);
        // An output without a stored route is shown with the input of its own number.
        const int src = i < status.routes.size() ? status.routes[i] : i;
        inputs[key] = Json{{"name", nameAt(status.inputs, i, QStringLiteral("Input")).toStdString()},
                           {"out", std::to_string(src)}};
        // Keys and the "in" value count from 1 and are written as text: route 4 at index 1 gives
        // output "2" the input "5".
        outputs[key] = Json{{"name", nameAt(status.outputs, i, QStringLiteral("Output")).toStdString()},
                            {"in", std::to_string(src + 1)}};
    }
    return Json{{"inputs", inputs}, {"outputs", outputs}};
}

Json presetsOf(const Status &status, const Json &previous)
{
    // Works on a copy of the earlier presets, so entries under other keys are carried along
    // unchanged.
    Json modes = previous.is_object() ? previous : Json::object();
    for (int i = 0; i < kPortCount; ++i) {
        const std::string key = std::to_string(i + 1);
        // Only a missing or malformed entry is built anew, with empty data; for the others the
        // name alone is replaced.
        if (!modes.contains(key) || !modes[key].is_object())
            modes[key] = Json{{"val", i + 1}, {"name", ""}, {"data", Json::object()}};
        modes[key]["name"] = nameAt(status.presets, i, QStringLiteral("Preset")).toStdString();
    }
    return modes;
}

} // namespace kelzo::kv742
