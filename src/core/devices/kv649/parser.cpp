/*
 * Turns the KV-649's semicolon-separated replies into JSON and checks a login against its account
 * list. parseStatusReply() collects the name and digit pairs at the front of a status, regroups
 * them by output, then adds the fields that follow and picks the port and preset names out of
 * them. demoReceived() builds the same shape per output without a reply.
 */
#include "core/devices/kv649/parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv649 {

namespace {

constexpr int kMinimumFields = 50;
constexpr int kScannedFields = 48;
// Output 2 starts at match 13, and eight outputs need 13 * 8 = 104.
constexpr int kMatchesPerOutput = 13;

struct NameDigit
{
    std::string name;
    int digit = 0;
};

// Relies on the pattern in parseStatusReply(): a colon with one digit after it is always there.
// "IN:3" gives "IN" and 3.
NameDigit split(const QString &match)
{
    const qsizetype colon = match.indexOf(QLatin1Char(':'));
    return {match.left(colon).toStdString(), match.at(colon + 1).digitValue()};
}

Json group(std::initializer_list<QString> values)
{
    Json map = Json::object();
    for (const QString &value : values) {
        const NameDigit v = split(value);
        map[v.name] = v.digit;
    }
    return map;
}

} // namespace

StatusRead parseStatusReply(const QString &body)
{
    StatusRead read;
    const QStringList fields = body.split(QLatin1Char(';'));
    if (fields.size() < kMinimumFields) {
        read.tooShort = true;
        return read;
    }
    // ASCII word characters only, one digit: "IN:10" reads as input 1.
    const QRegularExpression pattern(QStringLiteral("([A-Za-z0-9_]*):([0-9])"));
    QStringList matches;
    // The size check above keeps fields[f] in range. A field may hold several pairs; the grouping
    // below relies on their reading order alone.
    for (int f = 0; f < kScannedFields; ++f) {
        auto it = pattern.globalMatch(fields[f]);
        while (it.hasNext())
            matches << it.next().captured(0);
    }
    if (matches.size() < kMatchesPerOutput * kPorts) {
        read.error = QStringLiteral("the status holds %1 port values, 104 are needed").arg(matches.size());
        return read;
    }
    qsizetype tail = -1;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (fields[f].startsWith(QLatin1String("ded"))) {
            tail = f;
            break;
        }
    }
    if (tail < 0) {
        read.error = QStringLiteral("the status has no name fields");
        return read;
    }
    Json received = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        // k is the offset within one output's matches. Those at 0, 2, 5 and 7 become keys as whole
        // text, such as "VO:1"; those at 9 and 11 are not used.
        const auto m = [&](int k) { return matches[kMatchesPerOutput * (n - 1) + k]; };
        Json entry = Json::object();
        entry[m(0).toStdString()] = group({m(1)});
        entry[m(2).toStdString()] = group({m(3), m(4)});
        entry[m(5).toStdString()] = group({m(6)});
        entry[m(7).toStdString()] = group({m(8), m(10), m(12)});
        received[std::to_string(n)] = std::move(entry);
    }
    // The last field is left out; in a reply that ends in a semicolon it is empty. Of two fields
    // with the same name the later one counts.
    for (qsizetype f = tail; f < fields.size() - 1; ++f) {
        const QStringList parts = fields[f].split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        // A field named like an output ("3:x") never replaces that output's status.
        const std::string name = parts[0].toStdString();
        if (!received.contains(name) || !received[name].is_object())
            received[name] = parts[1];
    }
    // Set before the names are checked, so a reply that lacks a name still delivers its port
    // status.
    read.received = received;

    Json names{{"presets", Json::array()}, {"inputs", Json::array()}, {"outputs", Json::array()}, {"edids", Json::array()}};
    const std::pair<const char *, const char *> lists[] = {{"port_i", "inputs"}, {"port_ohdmi", "outputs"}, {"grp", "presets"}};
    for (const auto &[stem, list] : lists) {
        for (int n = 1; n <= kPorts; ++n) {
            const std::string key = stem + std::to_string(n);
            if (!received.contains(key) || !received[key].is_string()) {
                read.error = QStringLiteral("the status lacks the name \"%1\"").arg(QString::fromStdString(key));
                return read;
            }
            names[list].push_back(received[key]);
        }
    }
    read.names = std::move(names);
    return read;
}

Json demoReceived()
{
    Json received = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        const std::string k = std::to_string(n);
        received[k] = Json{{"VO:" + k, {{"IN", n}}},
                           {"E:" + k, {{"M", 2}, {"D", n}}},
                           {"AI:" + k, {{"M", 1}}},
                           {"AO:" + k, {{"HDMI", 1}, {"iis", 1}, {"spdif", 1}}}};
    }
    return received;
}

AccountCheck checkAccounts(const QString &body, const QString &user, const QString &password)
{
    const qsizetype start = body.indexOf(QLatin1String("lod1"));
    if (start < 0)
        return AccountCheck::malformed;
    const qsizetype end = body.indexOf(QLatin1String(";INPORT"), start);
    if (end < 0)
        return AccountCheck::malformed;
    const QStringList fields = body.mid(start, end - start).split(QLatin1Char(';'));
    bool matched = false;
    // Two neighbouring fields make one account: user, then password. A match does not end the
    // loop, so a broken pair further on still makes the list malformed. An unpaired last field is
    // ignored.
    for (qsizetype f = 0; f + 1 < fields.size(); f += 2) {
        const QStringList first = fields[f].split(QLatin1Char(':'));
        const QStringList second = fields[f + 1].split(QLatin1Char(':'));
        if (first.size() < 2 || second.size() < 2)
            return AccountCheck::malformed;
        if (first[1] == user && second[1] == password)
            matched = true;
    }
    return matched ? AccountCheck::match : AccountCheck::noMatch;
}

} // namespace kelzo::kv649
