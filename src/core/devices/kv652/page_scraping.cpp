/*
 * Turns a switch's HTML pages into values the device code can work with. parseData cuts one script
 * block out of a page with one of the two patterns and hands each declared value to scrapedValue,
 * which chooses its type. List elements stay raw text at that point, quotes included. Later
 * readers therefore go through bareText, pageInteger or expandMsk, and a PoE page goes through
 * treatPoeSummary.
 */
#include "core/devices/kv652/page_scraping.h"

#include "core/common/json_read.h"

#include <QDebug>
#include <QRegularExpression>

namespace kelzo::kv652 {

namespace {

// The prefix alone chooses the base: "0x1F" gives 31, while "010" is decimal 10 and not octal.
// Empty, quoted or overflowing text gives nullopt.
std::optional<qint64> scrapedInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X")))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

Json scrapedValue(const QString &raw)
{
    if (raw.startsWith(QLatin1String("new Array(")) && raw.endsWith(u')')) {
        Json list = Json::array();
        // "new Array(" takes 10 characters and the closing bracket one more, so "new Array(1,2)"
        // with its 14 characters leaves the 3 of "1,2".
        const QString inner = raw.mid(10, raw.size() - 11);
        for (const QString &element : inner.split(u','))
            list.push_back(element);
        return list;
    }
    if (raw == QLatin1String("true") || raw == QLatin1String("false"))
        return raw == QLatin1String("true");
    if (const std::optional<qint64> number = scrapedInteger(raw))
        return *number;
    bool real = false;
    const double d = raw.trimmed().toDouble(&real);
    if (real)
        return d;
    // A string literal loses its quotes; a value too short to have any is empty.
    return raw.size() >= 2 ? raw.mid(1, raw.size() - 2) : QString();
}

// Returns nullopt when the text is no number in this base, which tells expandMsk to try the other
// one. Bits above the lower 32 are cut off.
std::optional<quint32> maskWord(const QString &text, int base)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return quint32(value & 0xFFFFFFFFull);
}

} // namespace

// Capture group 1 is the part parseData reads. Matching is case-sensitive, so the spelling of the
// script tag tells the two kinds of page apart.
const QString &poeSummaryPattern()
{
    static const QString pattern = QStringLiteral(R"(<script language="javascript">(.*?)function init\(\))");
    return pattern;
}

const QString &vlanPagePattern()
{
    static const QString pattern =
        QStringLiteral(R"(<script LANGUAGE="JavaScript" TYPE="text/javascript">(.*?)function init\(\))");
    return pattern;
}

QString vlanPath(qint64 vid)
{
    return QString::fromLatin1(kVlanPathPrefix) + QString::number(vid);
}

// Unlike scrapedInteger this accepts no "0x" text. A null or a list has empty bare text, which
// fails to convert and gives nullopt.
std::optional<qint64> pageInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return json::wholeNumber(value.get<double>());
    bool ok = false;
    const qint64 n = bareText(value).toLongLong(&ok);
    if (ok)
        return n;
    return std::nullopt;
}

QString bareText(const Json &value)
{
    if (value.is_number() || value.is_boolean())
        return json::looseText(value);
    if (!value.is_string())
        return QString();
    QString text = value.get<QString>().trimmed();
    // The length test keeps a lone quote, which is its own first and last character, from being
    // taken for a pair.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

Json parseData(const QString &text, const QString &pattern)
{
    Json values = Json::object();
    const QRegularExpression block(pattern, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = block.match(text);
    if (!found.hasMatch())
        return values;
    // The value ends at the first semicolon. The dot does not match line breaks here, unlike in
    // the block pattern, so a value has to end on the line where it begins.
    static const QRegularExpression declaration(QStringLiteral(R"(var\s+(\w+)\s*=\s*(.*?);)"));
    auto it = declaration.globalMatch(found.captured(1));
    while (it.hasNext()) {
        const QRegularExpressionMatch d = it.next();
        // A name declared twice keeps its later value.
        values[d.captured(1).toStdString()] = scrapedValue(d.captured(2));
    }
    return values;
}

QList<int> expandMsk(const QString &low, const QString &high)
{
    const QString lowText = bareText(Json(low));
    const QString highText = bareText(Json(high));
    std::optional<quint32> lowWord = maskWord(lowText, 10);
    std::optional<quint32> highWord = maskWord(highText, 10);
    // Both words change base together. Low "10" with high "ff" is read as 0x10, which is port 5,
    // although decimal 10 would name ports 2 and 4.
    if (!lowWord || !highWord) {
        qInfo().noquote() << QStringLiteral("expandMsk error: not decimal masks \"%1\", \"%2\"").arg(lowText, highText);
        lowWord = maskWord(lowText, 16);
        highWord = maskWord(highText, 16);
        if (!lowWord || !highWord) {
            qInfo().noquote() << QStringLiteral("expandMsk error: unreadable masks, no ports");
            return {};
        }
    }
    // Low 5 has bits 0 and 2 set and high 1 has bit 0, which gives ports 1, 3 and 33.
    QList<int> ports;
    for (int bit = 0; bit < 32; ++bit)
        if (*lowWord & (1u << bit))
            ports << bit + 1;
    for (int bit = 0; bit < 32; ++bit)
        if (*highWord & (1u << bit))
            ports << bit + 33;
    return ports;
}

void treatPoeSummary(Json &summary)
{
    if (!summary.is_object())
        return;
    if (auto state = summary.find("port_poe_state"); state != summary.end() && state->is_array()) {
        for (Json &element : *state)
            if (element.is_string())
                if (const std::optional<qint64> n = scrapedInteger(bareText(element)))
                    element = *n;
    }
    if (auto power = summary.find("port_poe_power_info"); power != summary.end() && power->is_array()) {
        for (Json &element : *power) {
            // A bool was converted by an earlier pass, so treating the same summary again leaves
            // it as it is.
            if (element.is_boolean())
                continue;
            std::optional<qint64> n;
            if (element.is_number_integer())
                n = element.get<qint64>();
            else
                n = scrapedInteger(bareText(element));
            // Unreadable text counts as false too: "120", "0" and "30000" become true, false and
            // false.
            element = n.has_value() && *n != 0 && *n != 30000;
        }
    }
    summary.erase("InitportArray");
    summary.erase("agg_idx");
    summary.erase("port_poe_power_mode");
}

} // namespace kelzo::kv652
