/*
 * Builds the JSON maps a KV-722 device works from (port map, modes, default settings, the demo
 * unit's settings) and converts settings to and from a status record. The settings builders and
 * both converters walk the kv722 dialect table, so group names and sizes are taken from there.
 * settingsOf and statusOf are counterparts: a poll turns a record into settings, and the demo unit
 * turns its settings back into a record. The functions keep no state and build a fresh value at
 * each call, so a caller may change what it gets.
 */
#include "core/devices/kv722/defaults.h"

namespace kelzo::kv722 {

namespace {

// A preset's number is its position in kFactory, and factoryCategoryOf relies on that position
// too, so rows cannot be moved or inserted without renumbering.
struct FactoryPreset {
    const char *title;
    const char *desc;
    // One character for each output in order: the zero-based input it shows, or x for an output
    // that stays separate. "00xx" puts Input 1 on outputs 1 and 2. Null where a preset has no such
    // pattern; defaultModes then leaves out "i/o".
    const char *pattern;
};

// The unit's factory presets as a new unit names them.
constexpr FactoryPreset kFactory[kFactoryPresets] = {
    {"S-P2P", "Spreads inputs across all outputs", "0123"},
    {"S-Input1", "Sets all outputs to Input 1", "0000"},
    {"S-Input2", "Sets all outputs to Input 2", "1111"},
    {"S-Input3", "Sets all outputs to Input 3", "2222"},
    {"S-Input4", "Sets all outputs to Input 4", "3333"},
    {"W-2x2", "Standard 2x2 Video Wall", "0000"},
    {"W-1x2", "1x2 Video Wall displayed horizontally, with two other separate outputs", "00xx"},
    {"W-1x2, 1x2", "1x2 Video Walls displayed horizontally, arranged vertically", "0011"},
    {"W-1x3", "1x3 Video Wall, with one other separate output", "000x"},
    {"W-1x4", "1x4 Video Wall displayed horizontally", "0000"},
    {"W-2x1", "2x1 Video Wall displayed vertically, with two other separate outputs", "0x0x"},
    {"W-2x1, 2x1", "2x1 Video Walls displayed vertically, arranged horizontally", "0101"},
    {"W-3x1", "3x1 Video Wall, with one other separate output", "000x"},
    {"W-4x1", "4x1 Video Wall displayed vertically", "0000"},
    {"M-2x2", "Standard 2x2 MultiView", nullptr},
    {"M-3x1 R", "Three inputs arranged horizontally with one large on the right", nullptr},
    {"M-3x1 L", "Three inputs arranged horizontally with one large on the left", nullptr},
    {"M-3x1 U", "Three inputs arranged vertically with one large on the top", nullptr},
    {"M-3x1 D", "Three inputs arranged vertically with one large on the bottom", nullptr},
    {"M-1+234 A", "One input plus a 2x2 arrangement of three inputs", nullptr},
    {"M-1+2 1+3 1+4 A", "Custom layout A", nullptr},
    {"M-1+2 3+4 A", "Custom layout B", nullptr},
    {"M-1+34 2+34 A", "Custom layout C", nullptr},
    {"M-POP A", "Pop-out layout A", nullptr},
    {"M-2x1+34 A", "Two inputs in one row plus two inputs in a 2x2 arrangement", nullptr},
    {"M-2x1+3 2x1+4 A", "Custom layout D", nullptr},
};

const char *const kCurrentEdid = "4096x2160P@60-444 HDR:None LPCM:2.0 KVY0722";

QStringList demoEdids()
{
    QStringList edids{QStringLiteral("4096x2160P@60-444 HDR:HLG LPCM:2.0 KVY0722"),
                      QStringLiteral("4096x2160P@60-420 HDR:HLG LPCM:2.0 KVY0722"),
                      QStringLiteral("4096x2160P@30-444 HDR:HLG LPCM:2.0 KVY0722"),
                      QStringLiteral("1920x1080P@120-444 HDR:HLG LPCM:2.0 KVY0722")};
    // Positions matter in this list: four entries above, four invalid ones, one at index 8, then
    // three invalid ones, 4 + 4 + 1 + 3 = 12, which is kEdids.
    for (int i = 0; i < 4; ++i)
        edids << QStringLiteral("Invalid");
    edids << QStringLiteral("1920x1080P@60-444 HDR:None LPCM:2.0 AOC2270");
    for (int i = 0; i < 3; ++i)
        edids << QStringLiteral("Invalid");
    return edids;
}

// Numbers start at 1, so the stem "Input" with a count of 4 gives Input1 to Input4; a count of 0
// gives an empty list.
QStringList numbered(const QString &stem, int count)
{
    QStringList list;
    for (int n = 1; n <= count; ++n)
        list << stem + QString::number(n);
    return list;
}

// The "name" part shared by the default and the demo settings. demoSettings extends its own copy,
// so additions there do not reach the defaults.
Json baseNames()
{
    return {{"edids", demoEdids()},
            {"currentEdid", QStringList(4, QString::fromLatin1(kCurrentEdid))},
            {"inputs", numbered(QStringLiteral("Input"), kPorts)},
            {"outputs", numbered(QStringLiteral("Output"), kPorts)},
            {"presets", numbered(QStringLiteral("Scene"), kPresets)}};
}

Json listOf(std::initializer_list<int> values)
{
    // Starting from an explicit array keeps the result a list even when no values are given.
    Json list = Json::array();
    for (const int v : values)
        list.push_back(v);
    return list;
}

const sxmatrix::SxDialect &kv722Dialect()
{
    return sxmatrix::dialect(sxmatrix::SxFamily::kv722);
}

} // namespace

QStringList factoryPresetNames()
{
    QStringList names;
    for (const FactoryPreset &preset : kFactory)
        names << QString::fromLatin1(preset.title);
    // The unit's own spelling of these three differs from the titles in kFactory, for example
    // "W-1x2 1x2" without the comma. The indexes are preset numbers, so they must follow kFactory.
    names[7] = QStringLiteral("W-1x2 1x2");
    names[11] = QStringLiteral("W-2x1 2x1");
    names[15] = QStringLiteral("M-3x1 R 2x2");
    return names;
}

// Numbers 0 to 4 are Matrix, 5 to 13 Video Wall and the rest MultiView. The range is not checked
// here: callers pass 0 to 25.
QString factoryCategoryOf(int number)
{
    return number <= 4 ? QStringLiteral("Matrix") : number <= 13 ? QStringLiteral("Video Wall") : QStringLiteral("MultiView");
}

// Ports are keyed by their one-based number as text, "1" to "4", the same keys Device::parsePorts
// writes to later.
Json defaultPorts()
{
    Json outputs = Json::object();
    Json inputs = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        outputs[std::to_string(n)] = {{"name", "Output" + std::to_string(n)}, {"in", std::to_string(n - 1)}};
        inputs[std::to_string(n)] = {{"name", "Input" + std::to_string(n)}};
    }
    return {{"outputs", outputs}, {"inputs", inputs}};
}

Json defaultModes()
{
    Json modes = Json::object();
    for (int n = 1; n <= kPresets; ++n)
        modes[std::to_string(n)] = {{"name", "Scene" + std::to_string(n)}, {"data", "Scene" + std::to_string(n)}};
    // All three categories exist before the loop fills them, so their order here does not depend
    // on the presets.
    Json factory = {{"Matrix", Json::object()}, {"Video Wall", Json::object()}, {"MultiView", Json::object()}};
    for (int i = 0; i < kFactoryPresets; ++i) {
        // Preset 6 becomes the entry "6" under "Video Wall", with title "W-1x2", preset "6" and
        // i/o "00xx". The number is kept as text both as key and as value.
        Json entry = {{"title", kFactory[i].title}, {"desc", kFactory[i].desc}, {"preset", std::to_string(i)}};
        if (kFactory[i].pattern)
            entry["i/o"] = kFactory[i].pattern;
        factory[factoryCategoryOf(i).toStdString()][std::to_string(i)] = entry;
    }
    modes["factoryPresets"] = factory;
    return modes;
}

Json defaultSettings()
{
    Json settings = Json::object();
    for (const sxmatrix::SxGroup &g : kv722Dialect().groups) {
        const std::string key = g.name;
        // Groups without bytes and these two have no default entry, so readers of the settings
        // must cope with a missing key, as Device::settingAt does with its fallback.
        if (g.size == 0 || key == "wall_num" || key == "image_saturation")
            continue;
        // The audio delay takes two elements for each of the four ports, hence 8; the other groups
        // start with four zeros whatever size the table gives them.
        settings[key] = Json(std::vector<int>(key == "audio_delay_val" ? 8 : 4, 0));
    }
    settings["name"] = baseNames();
    return settings;
}

Json demoSettings()
{
    Json settings = Json::object();
    // Unlike the defaults, each group that has a size gets its full length in zeros first; the
    // lists below then replace single groups whole.
    for (const sxmatrix::SxGroup &g : kv722Dialect().groups)
        if (g.size > 0)
            settings[g.name] = Json(std::vector<int>(g.size, 0));
    for (const char *key : {"onoff_in", "power_out", "onoff_out"})
        settings[key] = listOf({1, 1, 1, 1});
    // Zero-based inputs by output: outputs 1 and 3 show Input 1, output 2 shows Input 2 and output
    // 4 shows Input 4.
    settings["source_mx"] = listOf({0, 1, 0, 3});
    settings["format"] = listOf({2, 0, 0, 0});
    for (const char *key : {"tx_y0", "tx_x1", "tx_y1", "offset_u"})
        settings[key] = listOf({112, 23, 112, 23, 0, 0, 0, 0});
    for (const char *key : {"offset_d", "offset_l"})
        settings[key] = listOf({0, 0, 24, 11, 0, 0, 0, 0});
    settings["gay_x"] = listOf({24, 11, 24, 11, 0, 0, 0, 0});
    settings["gay_y"] = listOf({24, 11, 112, 23, 0, 0, 0, 0});
    settings["wall_x"] = listOf({24, 11, 112, 23});
    settings["wall_y"] = listOf({24, 11, 24, 11});
    settings["wall_w"] = listOf({112, 23, 112, 23});
    settings["image_brightness"] = listOf({0, 1, 0, 1, 0, 0, 0, 0});
    for (const char *key : {"image_contrast", "image_saturation"})
        settings[key] = listOf({0, 0, 1, 1, 0, 0, 0, 0});
    settings["audio_delay_src"] = listOf({0, 1, 1, 1});
    // Changes only the first element; the others keep the zeros from the loop above.
    settings["edid_mdf"][0] = 3;
    Json names = baseNames();
    // Makes five entries here, against four in the defaults.
    names["currentEdid"].push_back("Invalid");
    QStringList factory = factoryPresetNames();
    factory[15] = QStringLiteral("M-3x1R2x2alt");
    factory[16] = QStringLiteral("M-3x1Lvwalt");
    names["factoryPresets"] = factory;
    // The names are copied key by key to put "factoryPresets" before "presets", since it was added
    // to the end of the map above.
    Json ordered = Json::object();
    for (const char *key : {"edids", "currentEdid", "inputs", "outputs", "factoryPresets", "presets"})
        ordered[key] = names[key];
    settings["name"] = ordered;
    return settings;
}

Json settingsOf(const sxmatrix::SxStatusRecord &status)
{
    Json settings = Json::object();
    for (const auto &[group, values] : status.groups) {
        // Names travel in status.names as text lists, so a group of that name is passed over and
        // the key is written last, from the lists.
        if (group == QLatin1String("name"))
            continue;
        Json list = Json::array();
        for (const int v : values)
            list.push_back(v);
        settings[group.toStdString()] = list;
    }
    Json names = Json::object();
    // A record without names leaves "name" an empty object, which Device::parsePresets completes.
    // With names present, a list the record lacks becomes an empty list.
    if (status.names)
        for (const sxmatrix::SxNameList &list : kv722Dialect().names)
            names[list.key] = status.names->value(QLatin1String(list.key));
    settings["name"] = names;
    return settings;
}

sxmatrix::SxStatusRecord statusOf(const Json &settings)
{
    sxmatrix::SxStatusRecord status;
    for (const sxmatrix::SxGroup &g : kv722Dialect().groups) {
        QList<int> values;
        const Json list = settings.value(g.name, Json::array());
        // The table's size decides the length: a shorter list is filled up with 0, a longer one is
        // cut, and an element that is not an integer counts as 0. For size 4, [2, "a"] gives 2, 0,
        // 0, 0.
        for (int i = 0; i < g.size; ++i)
            values << (i < int(list.size()) && list[i].is_number_integer() ? list[i].get<int>() : 0);
        status.groups.append({QLatin1String(g.name), values});
    }
    QMap<QString, QStringList> names;
    const Json given = settings.value("name", Json::object());
    for (const sxmatrix::SxNameList &list : kv722Dialect().names) {
        // An entry that is not text becomes an empty string instead of being dropped, so later
        // names keep their positions. A missing list stays in the map as an empty one.
        QStringList texts;
        if (given.contains(list.key) && given[list.key].is_array())
            for (const Json &text : given[list.key])
                texts << (text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString());
        names.insert(QLatin1String(list.key), texts);
    }
    status.names = names;
    return status;
}

} // namespace kelzo::kv722
