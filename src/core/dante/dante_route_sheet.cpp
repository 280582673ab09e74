/*
 * Reads a route sheet in either of two text forms and writes one back out. parse trims the text,
 * checks its size and picks the JSON or the CSV path by the first character; both paths end in a
 * list of routes that passed isValid. Trouble with the sheet as a whole raises
 * DanteRouteSheetFormatError, while a route with an empty device name or a bad channel number is
 * dropped without a message. On the way out a text field of a CSV row is first guarded against
 * formulas and then quoted, and the reader undoes the two steps in reverse order.
 */
#include "core/dante/dante_route_sheet.h"

#include "core/common/json_read.h"

#include <QRegularExpression>
#include <algorithm>

namespace kelzo::dante {

namespace {

// toJson writes this mark and fromJson compares against it, so changing it makes sheets exported
// earlier unreadable.
const char *const kFormat = "kelzo-dante-routes";
// The column order is repeated by position in toCsv and _parseCsv; the three must change together.
const char *const kCsvHeader = "rxDevice,rxChannelId,rxChannelName,txDevice,txChannel";

bool isTrimmable(QChar c)
{
    // isSpace does not cover U+FEFF, a format character, so it is tested on its own. Left in
    // place, it would hide a leading "{" from parse.
    return c.isSpace() || c == QChar(0xFEFF);
}

// Trims Unicode white space and the byte-order mark at both ends.
QString trimSheet(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A spreadsheet runs a cell that begins with one of these as a formula; the
// names come from any host on the LAN, so such a cell is written behind an
// apostrophe, which the reader takes off again. A value that already begins
// with apostrophes before such a character gets one more, so every value
// reads back as it was.
bool startsLikeFormula(const QString &value)
{
    qsizetype i = 0;
    while (i < value.size() && value.at(i) == QLatin1Char('\''))
        ++i;
    // An empty value, or one made of apostrophes alone, needs no guard.
    if (i >= value.size())
        return false;
    const QChar c = value.at(i);
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@');
}

QString guardFormula(const QString &value)
{
    // "=A" becomes "'=A" and "'=A" becomes "''=A", while "'abc" stays as it is because a plain
    // letter follows the apostrophe.
    return startsLikeFormula(value) ? QLatin1Char('\'') + value : value;
}

QString unguardFormula(const QString &value)
{
    // Takes off exactly one apostrophe, and just where guardFormula could have put it: "''=A"
    // gives "'=A", but "'abc" keeps its apostrophe.
    return value.startsWith(QLatin1Char('\'')) && startsLikeFormula(value) ? value.mid(1) : value;
}

// Decimal with an optional sign, or hexadecimal after "0x"; anything else,
// or a number outside 64 bits, is 0.
qint64 parseChannelNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(0[xX]([0-9a-fA-F]+)|[0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    qint64 value = 0;
    if (match.capturedLength(3) > 0) {
        // Group 3 holds the digits without sign and prefix, so the sign is applied afterwards:
        // "-0x10" is read as 16 and becomes -16. The largest value that parses is the qint64
        // maximum, which can be negated without overflow.
        value = match.captured(3).toLongLong(&ok, 16);
        if (ok && match.captured(1) == QLatin1String("-"))
            value = -value;
    } else {
        // Base 10 is given explicitly, so "010" is ten and not an octal eight.
        value = text.toLongLong(&ok, 10);
    }
    return ok ? value : 0;
}

QString jsonValueText(const Json &value)
{
    // A string is shown without JSON quotes, since the error message puts its own around it; other
    // values are shown as their JSON text.
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

QList<DanteRouteEntry> validRoutes(const Json &list)
{
    // A value that is not an array counts as an empty list, so a sheet without routes is still a
    // sheet.
    QList<DanteRouteEntry> routes;
    if (!list.is_array())
        return routes;
    for (const Json &element : list) {
        if (!element.is_object())
            continue;
        DanteRouteEntry entry = DanteRouteEntry::fromJson(element);
        if (entry.isValid())
            routes.append(std::move(entry));
    }
    return routes;
}

} // namespace

DanteRouteSheet DanteRouteSheet::parse(const QString &text)
{
    const QString trimmed = trimSheet(text);
    if (trimmed.isEmpty())
        throw DanteRouteSheetFormatError(QStringLiteral("Empty route sheet"));
    // The limit applies to the trimmed text and counts UTF-16 units, as QString::size does:
    // 1048576 pass, one more is refused.
    if (trimmed.size() > kMaxCharacters)
        throw DanteRouteSheetFormatError(QStringLiteral("Route sheet exceeds %1 characters").arg(kMaxCharacters));
    // Text that begins with "[" is not taken for JSON either and goes to the CSV reader.
    if (!trimmed.startsWith(QLatin1Char('{')))
        return _parseCsv(trimmed);
    try {
        const Json value = parseJson(trimmed.toUtf8());
        if (!value.is_object())
            throw DanteRouteSheetFormatError(QStringLiteral("JSON route sheet must be an object"));
        return fromJson(value);
    } catch (const DanteRouteSheetFormatError &) {
        // This handler has to come before the one for KelzoException, the base class, which would
        // otherwise catch these errors too and build them anew from their message.
        throw;
    } catch (const KelzoException &e) {
        // Syntax and type errors keep their own wording.
        throw DanteRouteSheetFormatError(e.message());
    }
}

DanteRouteSheet DanteRouteSheet::fromJson(const Json &object)
{
    // A sheet without a format, or with null there, is accepted; a format that is present must
    // match exactly.
    if (object.contains("format") && !object.at("format").is_null()) {
        const Json &format = object.at("format");
        if (!format.is_string() || format.get<std::string>() != kFormat)
            throw DanteRouteSheetFormatError(QStringLiteral("Unsupported route sheet format \"%1\" (expected \"%2\")")
                                                 .arg(jsonValueText(format), QString::fromLatin1(kFormat)));
    }
    DanteRouteSheet sheet;
    // A missing version counts as the current one. The test below is for inequality, so lower
    // numbers such as 0 are refused as well as higher ones.
    sheet.formatVersion = json::wholeNumberMember(object, "formatVersion", kFormatVersion);
    if (sheet.formatVersion != kFormatVersion)
        throw DanteRouteSheetFormatError(
            QStringLiteral("Unsupported formatVersion %1 (max %2)").arg(sheet.formatVersion).arg(kFormatVersion));
    // "subscriptions" is consulted just when "routes" is missing or null; an empty "routes" array
    // is taken as an empty sheet.
    const bool hasRoutes = object.contains("routes") && !object.at("routes").is_null();
    const Json &list = hasRoutes ? object.at("routes") : json::at(object, {"subscriptions"});
    sheet.routes = validRoutes(list);
    sheet.name = json::optionalTextMember(object, "name");
    sheet.exportedAt = json::optionalTextMember(object, "exportedAt");
    return sheet;
}

DanteRouteSheet DanteRouteSheet::fromSubscriptions(const QMap<QString, DanteSubscription> &subscriptions,
                                                   const std::optional<QString> &name)
{
    DanteRouteSheet sheet;
    for (const DanteSubscription &subscription : subscriptions) {
        DanteRouteEntry entry = DanteRouteEntry::fromSubscription(subscription);
        if (entry.isValid())
            sheet.routes.append(std::move(entry));
    }
    // The map passed in is ordered by its own keys, which need not be those of the entries, hence
    // the sort by entry key.
    std::stable_sort(sheet.routes.begin(), sheet.routes.end(),
                     [](const DanteRouteEntry &a, const DanteRouteEntry &b) { return a.key() < b.key(); });
    sheet.name = name;
    sheet.exportedAt = danteTimestampNow();
    return sheet;
}

Json DanteRouteSheet::toJson() const
{
    Json j = Json::object();
    j["format"] = kFormat;
    j["formatVersion"] = formatVersion;
    if (name && !name->isEmpty())
        j["name"] = *name;
    if (exportedAt)
        j["exportedAt"] = *exportedAt;
    Json list = Json::array();
    for (const DanteRouteEntry &route : routes)
        list.push_back(route.toJson());
    j["routes"] = std::move(list);
    return j;
}

QString DanteRouteSheet::toJsonString() const
{
    return toJsonText(toJson(), 2);
}

QString DanteRouteSheet::toText(DanteRouteSheetFormat format) const
{
    return format == DanteRouteSheetFormat::csv ? toCsv() : toJsonString();
}

QString DanteRouteSheet::formatName(DanteRouteSheetFormat format)
{
    return format == DanteRouteSheetFormat::csv ? QStringLiteral("CSV") : QStringLiteral("JSON");
}

QString DanteRouteSheet::toCsv() const
{
    QString out = QString::fromLatin1(kCsvHeader) + QLatin1Char('\n');
    for (const DanteRouteEntry &route : routes) {
        const QStringList fields{
            _csv(guardFormula(route.rxDevice)),
            QString::number(route.rxChannelId),
            _csv(guardFormula(route.rxChannelName.value_or(QString()))),
            _csv(guardFormula(route.txDevice)),
            _csv(guardFormula(route.txChannel)),
        };
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

QString DanteRouteSheet::_csv(const QString &value)
{
    // A value without comma, quote or line feed is written bare. Otherwise inner quotes are
    // doubled before the outer ones are added: a"b becomes "a""b".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList DanteRouteSheet::_splitCsvLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted part stand for one; the second is skipped so
                // that it does not close the part.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Commas inside quotes land here as text and do not end the field.
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(trimSheet(field));
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here. An empty line therefore gives one
    // empty field, and "a," gives two.
    fields.append(trimSheet(field));
    return fields;
}

DanteRouteSheet DanteRouteSheet::_parseCsv(const QString &text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimSheet(line);
        if (!line.isEmpty())
            lines.append(line);
    }
    if (lines.isEmpty())
        throw DanteRouteSheetFormatError(QStringLiteral("Empty CSV"));

    DanteRouteSheet sheet;
    const QString first = lines.first().toLower();
    // The header is optional. Without either spelling in the first line, that line is read as a
    // route.
    const bool header = first.contains(QLatin1String("rxdevice")) || first.contains(QLatin1String("rx_device"));
    for (qsizetype i = header ? 1 : 0; i < lines.size(); ++i) {
        const QStringList fields = _splitCsvLine(lines.at(i));
        // Too few columns stop the whole import. The number in the message counts the lines left
        // after blank ones were removed, header included.
        if (fields.size() < 4)
            throw DanteRouteSheetFormatError(QStringLiteral("CSV line %1: need \u22654 columns").arg(i + 1));
        DanteRouteEntry entry;
        entry.rxDevice = unguardFormula(fields.at(0));
        entry.rxChannelId = parseChannelNumber(fields.at(1));
        // Four columns mean that the RX channel name was left out, which moves the TX columns one
        // to the left. With five or more the name is at index 2, and columns past the fifth are
        // ignored.
        if (fields.size() == 4) {
            entry.txDevice = unguardFormula(fields.at(2));
            entry.txChannel = unguardFormula(fields.at(3));
        } else {
            // An empty cell leaves the name unset instead of storing an empty string.
            if (!fields.at(2).isEmpty())
                entry.rxChannelName = unguardFormula(fields.at(2));
            entry.txDevice = unguardFormula(fields.at(3));
            entry.txChannel = unguardFormula(fields.at(4));
        }
        if (entry.isValid())
            sheet.routes.append(std::move(entry));
    }
    // The CSV form has no column for a time or a sheet name, so the time of reading is used and
    // the name stays unset.
    sheet.exportedAt = danteTimestampNow();
    return sheet;
}

} // namespace kelzo::dante
