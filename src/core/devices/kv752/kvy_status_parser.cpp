/*
 * Turns the controller's plain-text replies into JSON: units, routes and walls, and detail objects
 * for a single decoder or encoder. The table readers walk trimmed lines and let header lines
 * switch a section, since the meaning of a row depends on the header above it; the other readers
 * run patterns over the whole reply. Text that matches nothing is skipped, so a damaged reply
 * gives less data instead of an error.
 */
#include "core/devices/kv752/kvy_status_parser.h"

#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_units.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv752 {

namespace {

// Splits on runs of CR and LF, so either line ending works, and drops blank lines. The row
// patterns anchored at ^ rely on the trim, as they allow no leading blanks.
QStringList trimmedLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    for (const QString &line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

// toInt also fails on a digit run too large for int, so the fallback covers overflow too.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// One row pattern serves both tables, but its second column is read as a route only under the Out
// header. The result is the fragment from settingsFromUnits, extended with the raw reply and the
// walls found in it.
Json parseGetStatusBody(const QString &reply)
{
    // White space is required after the address, and lines arrive trimmed, so a row that ends at
    // the address does not match and its unit is left out.
    static const QRegularExpression row(QStringLiteral("^(\\d+)\\s+(\\S+)\\s+(\\d+\\.\\d+\\.\\d+\\.\\d+)\\s+(.*)$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The status column as a word: "CONNECTED" or "DISCONNECTED" is no "ON".
    static const QRegularExpression onWord(QStringLiteral("(?:^|[^A-Z0-9])ON(?:$|[^A-Z0-9])"));
    enum class Section { none, in, out } section = Section::none;
    Json units = Json::array();
    Json routes = Json::object();
    for (const QString &line : trimmedLines(reply)) {
        if (line.startsWith(QLatin1String("In")) && line.contains(QLatin1String("EDID"))) {
            section = Section::in;
            continue;
        }
        if (line.startsWith(QLatin1String("Out")) && line.contains(QLatin1String("FromIn"))) {
            section = Section::out;
            continue;
        }
        // These lines end a table. Without the reset, a later line shaped like a unit row would be
        // added to that table.
        if (line.startsWith(QLatin1String("LAN")) || line.startsWith(QLatin1String("Telnet"))
            || line.startsWith(QLatin1String("DomainName")) || line.startsWith(QLatin1String("Power"))
            || line.startsWith(QLatin1String("==="))) {
            section = Section::none;
            continue;
        }
        const auto match = row.match(line);
        if (!match.hasMatch() || section == Section::none)
            continue;
        const QString id = padUnitId(match.captured(1));
        const QString rest = match.captured(4);
        if (section == Section::in) {
            UnitFields fields;
            // Here the word may stand anywhere after the address, while the Out branch looks at
            // the first column only. Upper-casing is needed because the pattern's boundaries list
            // just A-Z and 0-9.
            fields.online = onWord.match(rest.toUpper()).hasMatch();
            units.push_back(baseUnit(true, id, match.captured(3), fields));
            continue;
        }
        const QStringList columns = rest.split(blanks, Qt::SkipEmptyParts);
        UnitFields fields;
        fields.online = !columns.isEmpty() && columns.first().toUpper() == QLatin1String("ON");
        // The mode is the third column after the address; a shorter row leaves the field at its
        // default.
        if (columns.size() >= 3)
            fields.mode = columns.at(2);
        const QString routed = match.captured(2);
        // 000 and null mean no route. Otherwise decoder 1 with route 3 adds DEC-001 to ENC-003 in
        // the map, while routedEncId keeps the column's text unpadded.
        if (routed != QLatin1String("000") && routed.toLower() != QLatin1String("null")) {
            fields.routedEncId = routed;
            routes[(QStringLiteral("DEC-") + id).toStdString()] = QStringLiteral("ENC-") + padUnitId(routed);
        }
        units.push_back(baseUnit(false, id, match.captured(3), fields));
    }
    Json fragment = settingsFromUnits(units, routes);
    fragment["config get device status"] = {{"response", reply}};
    const Json walls = parseWallsFromStatus(reply);
    // Set only when a wall was found, so a reply without wall lines leaves this key as
    // settingsFromUnits made it.
    if (!walls.empty())
        fragment["vw get"] = walls;
    return fragment;
}

// WALL 1 NAME Lobby SOURCE 5 gives an entry Lobby with wallHandle 01 and tx ENC-005. Members and
// preset are not read here, so rx stays empty and preset is fixed at 01. Walls are keyed by name,
// so a repeated name replaces the earlier entry.
Json parseWallsFromStatus(const QString &reply)
{
    static const QRegularExpression wallLine(QStringLiteral("WALL\\s+(\\S+)\\s+.*?NAME\\s+(\\S+).*?(?:SOURCE|ENC)\\s+(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    Json walls = Json::object();
    auto matches = wallLine.globalMatch(reply);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const QString name = match.captured(2);
        walls[name.toStdString()] = {{"videoWallName", name},
                                     {"wallHandle", padSlotId(match.captured(1))},
                                     {"name", name},
                                     {"tx", QStringLiteral("ENC-") + padUnitId(match.captured(3))},
                                     {"rx", Json::array()},
                                     {"preset", "01"},
                                     {"window", "01"},
                                     {"show", true}};
    }
    return walls;
}

// Fills the grid row by row in id order; sizes below 1 count as 1. Four ids in 3 columns and 2
// rows give rows of 3 and 1. The ids must be padded already, as only DEC- is put in front.
Json wallRxGrid(int columns, const QStringList &ids, int rows)
{
    Json grid = Json::array();
    qsizetype next = 0;
    for (int r = 0; r < std::max(rows, 1); ++r) {
        Json row = Json::array();
        for (int c = 0; c < std::max(columns, 1) && next < ids.size(); ++c)
            row.push_back(QStringLiteral("DEC-") + ids.at(next++));
        if (!row.empty())
            grid.push_back(row);
    }
    // Ids beyond the stated grid share one extra row, so no decoder is dropped: five ids in a 2 by
    // 2 wall give rows of 2, 2 and 1.
    if (next < ids.size()) {
        Json rest = Json::array();
        while (next < ids.size())
            rest.push_back(QStringLiteral("DEC-") + ids.at(next++));
        grid.push_back(rest);
    }
    return grid;
}

// Gathers one wall at a time in the locals below and stores it when the next VW header arrives or
// the reply ends. Each wall needs its own VW header, because the section leaves vw after one wall
// row. That row must come before the wall's ids and source, since it clears both.
Json parseGetWallStatusBody(const QString &reply)
{
    static const QRegularExpression vwRow(QStringLiteral("^(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\S+)\\s*$"));
    static const QRegularExpression idRow(QStringLiteral("^(\\d+)\\s*$"));
    static const QRegularExpression cfgRow(QStringLiteral("^(\\d+)\\s+(.+)$"));
    static const QRegularExpression screenRow(QStringLiteral("^(\\S+)\\s+(\\d+)\\s+H(\\d+)V(\\d+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    enum class Section { none, vw, vwBody, outId, cfg, screen } section = Section::none;
    Json walls = Json::object();
    QString handle, name, source, preset = QStringLiteral("01");
    int columns = 1, rows = 1;
    QStringList ids;
    // Works on the locals by reference, so it must run before they are reset. Without both a
    // handle and a name nothing is stored.
    const auto finish = [&] {
        if (handle.isEmpty() || name.isEmpty())
            return;
        walls[name.toStdString()] = {{"videoWallName", name},
                                     {"wallHandle", handle},
                                     {"name", name},
                                     {"tx", source.isEmpty() ? QStringLiteral("null") : QStringLiteral("ENC-") + padUnitId(source)},
                                     {"rx", wallRxGrid(columns, ids, rows)},
                                     {"preset", preset},
                                     {"window", "01"},
                                     {"cols", columns},
                                     {"rows", rows},
                                     {"show", true}};
    };
    for (const QString &line : trimmedLines(reply)) {
        // Separators keep the current section here, whereas in parseGetStatusBody they end it.
        if (line.startsWith(QLatin1String("===")))
            continue;
        if (line.startsWith(QLatin1String("VW")) && line.contains(QLatin1String("Col"))) {
            finish();
            // If handle and name stayed set, a block whose wall row does not match would store the
            // previous wall again, this time without its decoders.
            handle.clear();
            name.clear();
            source.clear();
            ids.clear();
            section = Section::vw;
            continue;
        }
        if (line == QLatin1String("OutID")) {
            section = Section::outId;
            continue;
        }
        if (line.startsWith(QLatin1String("CFG")) && line.contains(QLatin1String("Name"))) {
            section = Section::cfg;
            continue;
        }
        if (line.contains(QLatin1String("Group")) && line.contains(QLatin1String("FromIn"))) {
            section = Section::screen;
            continue;
        }
        if (section == Section::vw) {
            // The row holds handle, columns, rows, preset and name: 1 3 2 1 Lobby is a wall 3 wide
            // and 2 high with preset 01.
            if (const auto match = vwRow.match(line); match.hasMatch()) {
                finish();
                handle = padSlotId(match.captured(1));
                columns = numberOr(match.captured(2), 1);
                rows = numberOr(match.captured(3), 1);
                preset = padSlotId(match.captured(4));
                name = match.captured(5);
                ids.clear();
                source.clear();
                section = Section::vwBody;
            }
        } else if (section == Section::outId || section == Section::vwBody) {
            // Ids may follow the wall row directly or stand under an OutID header; only lines with
            // a bare number count.
            if (const auto match = idRow.match(line); match.hasMatch()) {
                ids << padUnitId(match.captured(1));
                section = Section::outId;
            }
        } else if (section == Section::cfg) {
            // A CFG row overrides the preset from the wall row, and the last one wins.
            if (const auto match = cfgRow.match(line); match.hasMatch())
                preset = padSlotId(match.captured(1));
        } else if (section == Section::screen) {
            // The first matching screen row sets the source for the whole wall: A 005 H1V1 gives
            // 005, and later screens do not change it.
            if (const auto match = screenRow.match(line); match.hasMatch() && source.isEmpty())
                source = match.captured(2);
        }
    }
    // No header follows the last wall, so it has to be stored here.
    finish();
    return walls;
}

// Adds just the fields it finds; with none found it returns null, not an object holding only
// decId. Address and volume are taken without an id check, so the reply must be the one for this
// decoder.
Json parseDecStatusBody(const QString &reply, const QString &decId)
{
    static const QRegularExpression row(QStringLiteral("^(\\d+)\\s+(On|Off)\\s+\\S+\\s+\\S+\\s+(\\S+)\\s+\\S+\\s+(\\S+)\\s*$"),
                                        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ip(QStringLiteral(">>IP\\s*\\n\\s*([\\d.]+)"));
    static const QRegularExpression volume(QStringLiteral("Output Type\\s+Volume\\s*\\n\\s*\\S+\\s+(\\d+)"));
    const QString id = padUnitId(decId);
    Json detail = {{"decId", id}};
    bool found = false;
    // The fifth column is the mode and the seventh the name. Both ids are padded before comparing,
    // so 7 and 007 match.
    if (const auto match = row.match(reply); match.hasMatch() && padUnitId(match.captured(1)) == id) {
        detail["name"] = match.captured(4);
        detail["kvyMode"] = match.captured(3);
        found = true;
    }
    if (const auto match = ip.match(reply); match.hasMatch()) {
        detail["ip"] = normalizeIp(match.captured(1));
        found = true;
    }
    if (const auto match = volume.match(reply); match.hasMatch()) {
        bool ok = false;
        const int value = match.captured(1).toInt(&ok);
        // A number too large for int is stored as null, while a missing volume block leaves the
        // key out.
        detail["volumeAll"] = ok ? Json(value) : Json();
        found = true;
    }
    return found ? detail : Json();
}

// Gathers the pieces in optionals first, so that a reply with none of them gives null and a
// missing piece leaves its key out.
Json parseEncStatusBody(const QString &reply, const QString &encId)
{
    static const QRegularExpression row(QStringLiteral("^(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+(\\S+)\\s*$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression nameBlock(QStringLiteral("Name\\s*\\n\\s*.*?\\s+(\\S+)\\s*$"), QRegularExpression::MultilineOption);
    static const QRegularExpression ip(QStringLiteral(">>IP\\s*\\n\\s*([\\d.]+)"));
    static const QRegularExpression volume(QStringLiteral("AudioInterface\\s+Volume\\s*\\n\\s*\\S+\\s+(\\d+)"));
    static const QRegularExpression nameRow(QStringLiteral("^(\\d+)\\s+(On|Off)\\s+(On|Off)\\s+\\S+\\s+\\S+\\s+(\\S+)\\s+(\\S+)\\s*$"),
                                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sourceRow(
        QStringLiteral("^(\\d+)\\s+(On|Off)\\s+(On|Off)\\s+\\S+\\s+\\S+\\s+(HDMI|ANALOG)\\s+(\\S+)\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QString id = padUnitId(encId);
    std::optional<QString> name;
    // The name is the seventh column of this encoder's row, or else the last word of the line
    // below a Name heading.
    if (const auto match = row.match(reply); match.hasMatch() && padUnitId(match.captured(1)) == id)
        name = match.captured(2);
    else if (const auto block = nameBlock.match(reply); block.hasMatch())
        name = block.captured(1);
    Json detail = {{"encId", id}};
    std::optional<QString> address;
    if (const auto match = ip.match(reply); match.hasMatch())
        address = normalizeIp(match.captured(1));
    // An empty optional means no volume block; a volume that does not fit an int still counts as
    // found and is written as null.
    std::optional<Json> analog;
    if (const auto match = volume.match(reply); match.hasMatch()) {
        bool ok = false;
        const int value = match.captured(1).toInt(&ok);
        analog = ok ? Json(value) : Json();
    }
    // A row with On or Off in both its second and third column takes precedence over the name
    // found above.
    if (const auto match = nameRow.match(reply); match.hasMatch())
        name = match.captured(5);
    std::optional<QString> source;
    // The sixth column must be HDMI or ANALOG. The pattern ignores case, so upper-casing gives
    // callers one spelling.
    if (const auto match = sourceRow.match(reply); match.hasMatch() && padUnitId(match.captured(1)) == id)
        source = match.captured(4).toUpper();
    if (!name && !address && !analog && !source)
        return Json();
    if (name)
        detail["name"] = *name;
    if (address)
        detail["ip"] = *address;
    if (analog)
        detail["volumeInputAnalog"] = *analog;
    if (source)
        detail["audioSource"] = *source;
    return detail;
}

// Uses the first SWITCH number only: SWITCH: 5 for DEC-001 gives DEC-001 mapped to ENC-005.
// Without a match the result is an empty object, not null. decoderName becomes the key unchanged.
Json parseSwitchRoutesFromStatus(const QString &reply, const QString &decoderName)
{
    static const QRegularExpression routed(QStringLiteral("SWITCH\\s*[:=]?\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const auto match = routed.match(reply);
    if (!match.hasMatch())
        return Json::object();
    return Json{{decoderName.toStdString(), QStringLiteral("ENC-") + padUnitId(match.captured(1))}};
}

} // namespace kelzo::kv752
