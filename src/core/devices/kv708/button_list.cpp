/*
 * Builds the list of connected buttons from the settings, with the sharing state and sharing
 * position of each. parseInputs first copies the connected devices, then reads the button lines
 * under "queries" through parseButtonData, and finally joins the two by the dotted IP text. The
 * order in which lines are read decides the positions. Bad entries are logged and left out, so one
 * of them does not stop the rest.
 */
#include "core/devices/kv708/button_list.h"

#include "core/common/value_helpers.h"

#include <QDebug>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace kelzo::kv708 {

namespace {

void logLine(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV708: ") + line;
}

// Each digit shifts the value by 16, so "1F" gives 1 * 16 + 15 = 31. One character that is no
// digit makes the whole result empty.
std::optional<int> hexOctet(QStringView text)
{
    int value = 0;
    for (const QChar c : text) {
        const int digit = c.isDigit() ? c.unicode() - '0'
                          : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// Testing the type first keeps get() from throwing, and makes a missing value or the empty object
// of a failed parse count as not sharing.
bool isSharingValue(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

QString ipOf(const Json &record)
{
    const auto it = record.find("ip");
    return it != record.end() && it->is_string() ? it->get<QString>() : QString();
}

// A time the unit sends as an integer or decimal text; 0 when it sent none or
// something else (the times are shown, never computed with).
qint64 timeValue(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return 0;
    // The integer and text forms are both accepted; a fraction, a boolean or text that is no whole
    // number falls through to the log line and gives 0.
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string()) {
        const QString text = it->get<QString>().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            return value;
    }
    logLine(QStringLiteral("parsePorts: %1 of %2 is not a number; 0 is shown").arg(QLatin1String(key), ipOf(record)));
    return 0;
}

} // namespace

// Does not throw for a malformed line: the errors raised inside are caught and logged, and the
// result is an empty object.
Json parseButtonData(const QString &line)
{
    try {
        QString text = line;
        text.remove(QStringLiteral("#button "));
        text.remove(QLatin1Char('\n'));
        text = text.trimmed();
        if (text.endsWith(QStringLiteral("OK")))
            text.chop(2);
        QString timestamp = text;
        QString fieldText = text;
        const bool withBlank = text.contains(QLatin1Char(' '));
        // With a blank, the first word is the timestamp and the second holds the fields, and later
        // words are ignored. Without one, the same text serves as both.
        if (withBlank) {
            const QStringList words = text.split(QLatin1Char(' '));
            timestamp = words.at(0);
            fieldText = words.at(1);
        }
        const QStringList fields = fieldText.split(QLatin1Char(','));
        if (fields.size() < 8)
            throw std::runtime_error("a #button line needs at least 8 fields");
        const QString &hex = fields.at(0);
        // Without this check a short address would pass, because hexOctet reads an empty piece as
        // 0.
        if (hex.size() < 8)
            throw std::runtime_error("the address field is shorter than 8 hexadecimal digits");
        QStringList octets;
        // Two digits make one octet, so a field starting with "0A01" gives an address starting
        // with 10.1. Digits after the eighth are not read.
        for (int i = 0; i < 4; ++i) {
            const std::optional<int> octet = hexOctet(QStringView(hex).mid(i * 2, 2));
            if (!octet)
                throw std::runtime_error("the address field is not hexadecimal");
            octets << QString::number(*octet);
        }
        // A line with a blank has an extra field at index 8, which moves the three times to 9, 10
        // and 11; otherwise they are at 8, 9 and 10. Times missing at the end become empty text,
        // since only eight fields are required.
        const int timeBase = withBlank ? 9 : 8;
        Json record = {{"timestamp", timestamp},
                       {"ip", octets.join(QLatin1Char('.'))},
                       {"mac", fields.at(1)},
                       {"softwareVersion", fields.at(2)},
                       {"reserved", fields.at(3)},
                       {"connected", fields.at(4) == QLatin1String("1")},
                       {"sharing", fields.at(5) == QLatin1String("1")},
                       {"readyToShare", fields.at(6) == QLatin1String("1")},
                       {"name", fields.at(7)}};
        if (withBlank)
            record["blank"] = fields.value(8);
        record["connectedTime"] = fields.value(timeBase);
        record["disconnectedTime"] = fields.value(timeBase + 1);
        record["startShareTime"] = fields.value(timeBase + 2);
        return record;
    } catch (const std::exception &error) {
        logLine(QStringLiteral("parseButtonData error: ") + QString::fromUtf8(error.what()) + QStringLiteral(" in \"")
                + line + QLatin1Char('"'));
        return Json::object();
    }
}

Json parseInputs(const Json &settings)
{
    Json inputs = Json::array();
    // Points into settings and stays null when the device list is missing or has another type; the
    // result is then an empty list, not an error.
    const Json *connected = nullptr;
    if (const auto buttons = settings.find("/system/buttons"); buttons != settings.end() && buttons->is_object())
        if (const auto devs = buttons->find("connectedDevs"); devs != buttons->end() && devs->is_array())
            connected = &*devs;
    if (connected) {
        for (const Json &entry : *connected) {
            if (!entry.is_object()) {
                logLine(QStringLiteral("parsePorts: a connected device that is not an object is left out"));
                continue;
            }
            // An empty object is skipped without a log line, unlike the malformed entries around
            // it.
            if (entry.empty())
                continue;
            const auto ip = entry.find("ip");
            if (ip == entry.end() || !ip->is_number_integer()) {
                logLine(QStringLiteral("parsePorts: a connected device without a numeric address is left out: ")
                        + toJsonText(entry));
                continue;
            }
            Json record = entry;
            // The numeric address becomes dotted text, the form parseButtonData produces; the join
            // below compares these texts.
            record["ip"] = intToIp(ip->get<qint64>());
            inputs.push_back(std::move(record));
        }
    }

    // The sharing order: a button listed twice keeps only its last line, at the end.
    Json sharing = Json::array();
    if (const auto queries = settings.find("queries"); queries != settings.end() && queries->is_object()) {
        for (auto query = queries->begin(); query != queries->end(); ++query) {
            if (!QString::fromStdString(query.key()).contains(QStringLiteral("button")) || !query->is_array())
                continue;
            for (const Json &line : *query) {
                if (!line.is_string() || line.get<QString>().isEmpty())
                    continue;
                Json button = parseButtonData(line.get<QString>());
                if (!isSharingValue(button.value("sharing", Json())))
                    continue;
                const QString ip = ipOf(button);
                // With A, B and C sharing at 1, 2 and 3, a second line for A leaves B and C,
                // renumbers them 1 and 2, and appends A as 3. Entries are moved out of sharing,
                // which is safe to do because it is replaced as a whole afterwards.
                Json kept = Json::array();
                bool duplicate = false;
                for (Json &earlier : sharing) {
                    if (ipOf(earlier) == ip)
                        duplicate = true;
                    else
                        kept.push_back(std::move(earlier));
                }
                if (duplicate)
                    for (size_t i = 0; i < kept.size(); ++i)
                        kept[i]["position"] = static_cast<int>(i + 1);
                sharing = std::move(kept);
                button["position"] = static_cast<int>(sharing.size() + 1);
                sharing.push_back(std::move(button));
            }
        }
    }

    // A device without a sharing line gets both fields set explicitly, which overrides whatever
    // its own entry said about them.
    for (Json &record : inputs) {
        const QString ip = ipOf(record);
        bool listed = false;
        for (const Json &button : sharing)
            listed = listed || ipOf(button) == ip;
        if (!listed) {
            record["position"] = nullptr;
            record["sharing"] = false;
        }
    }
    // A sharing button with no connected device matches nothing and is dropped, so the positions
    // in the result can have gaps.
    for (const Json &button : sharing) {
        for (Json &record : inputs) {
            if (ipOf(record) == ipOf(button)) {
                record["position"] = button["position"];
                record["sharing"] = true;
                break;
            }
        }
    }
    // The times are those of the connected entry, not of the button line, and each record ends up
    // with all three as integers. This runs after the addresses are text, because the log line in
    // timeValue names the device by ipOf.
    for (Json &record : inputs)
        for (const char *key : {"connectedTime", "disconnectedTime", "startShareTime"})
            record[key] = timeValue(record, key);
    return Json{{"inputs", inputs}};
}

} // namespace kelzo::kv708
