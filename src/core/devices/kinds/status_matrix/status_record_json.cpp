/*
 * Converts a status record to the stored JSON map and back. Group values and name lists share one
 * object, where the key "name" is kept for the names; reading checks the shape first and brings
 * each value into the range of a byte.
 */
#include "core/devices/kinds/status_matrix/status_record_json.h"

namespace kelzo::sxmatrix {

Json statusRecordToJson(const SxStatusRecord &record)
{
    Json json = Json::object();
    for (const auto &[group, values] : record.groups) {
        Json list = Json::array();
        for (const int v : values)
            list.push_back(v);
        json[group.toStdString()] = list;
    }
    // Written even when the record has no names, because statusRecordFromJson() rejects a map
    // without it.
    Json names = Json::object();
    if (record.names) {
        for (auto it = record.names->cbegin(); it != record.names->cend(); ++it)
            names[it.key().toStdString()] = it.value();
    }
    json["name"] = names;
    return json;
}

int statusByteOf(const Json &value)
{
    if (!value.is_number_integer())
        return 0;
    // Read in 64 bits before the range check: 4294967297 cut to an int would pass as 1.
    const qint64 byte = value.get<qint64>();
    return byte >= 0 && byte <= 255 ? int(byte) : 0;
}

std::optional<SxStatusRecord> statusRecordFromJson(const Json &json, const char *requiredGroup)
{
    if (!json.is_object() || !json.contains(requiredGroup) || !json.contains("name") || !json["name"].is_object())
        return std::nullopt;
    SxStatusRecord record;
    QMap<QString, QStringList> names;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "name") {
            for (auto n = it->begin(); n != it->end(); ++n) {
                // An entry that is no text stays as an empty string, so the names after it keep
                // their positions.
                QStringList list;
                if (n->is_array())
                    for (const Json &text : *n)
                        list << (text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString());
                names.insert(QString::fromStdString(n.key()), list);
            }
        } else if (it->is_array()) {
            QList<int> values;
            for (const Json &v : *it)
                values << statusByteOf(v);
            record.groups.append({QString::fromStdString(it.key()), values});
        }
    }
    record.names = names;
    return record;
}

} // namespace kelzo::sxmatrix
