/*
 * Turns the text lines of a status reply into entries of a JSON port map. Lines are first grouped
 * by the number in their opening tag, rows apart from volumes, and parsed afterwards, so a number
 * that comes up twice is handled once with its lines joined. Rows are applied first, then volumes,
 * then default entries fill the gaps, on a copy that replaces the caller's map in the last step.
 * StatusCounter looks at the same kind of lines but keeps two tallies and shares only the end tags
 * with the parser.
 */
#include "core/devices/kv746/status_reply.h"

#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace kelzo::kv746 {

namespace {

// Shorter than kRowKeyStart, so a line that opens a row without a number is still seen as a row
// start: it ends the row before it and gets logged.
const QString kRowStart = QStringLiteral("<HMmx");
const QString kRowKeyStart = QStringLiteral("<HMmx no=\"");
const QString kKeyEnd = QStringLiteral("\">");
const QString kRowEnd = QStringLiteral("</HMmx>");
// Has no closing bracket, so after a split the bracket begins the next fragment, where it lies
// before the marker and is dropped.
const QString kInCut = QStringLiteral("</In");
const QString kInMarker = QStringLiteral("<In no=\"");
const QString kInNumberStart = QStringLiteral("no=\"");
const QString kVolumeEnd = QStringLiteral("</HLevCtrl>");
const QString kVolumeKeyStart = QStringLiteral("<HLevCtrl no=\"");

// Compared after the 100 of output numbers is taken off, so one value serves both sides.
constexpr int kIgnoredChannel = 96;

// Lines stored under keys, the keys in the order they first appeared.
struct KeyedLines
{
    QStringList keys;
    QHash<QString, QStringList> lines;
    void add(const QString &key, const QStringList &more)
    {
        // Must be tested before the access below, which creates the key and would keep it out of
        // the list.
        if (!lines.contains(key))
            keys << key;
        lines[key] += more;
    }
};

// The text after `start` up to the next key end, or to the end of the line.
std::optional<QString> keyAfter(const QString &line, const QString &start)
{
    const qsizetype at = line.indexOf(start);
    // Only a missing start gives no value. A tag cut off before its end still yields the rest of
    // the line.
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + start.size();
    const qsizetype end = line.indexOf(kKeyEnd, from);
    return line.mid(from, end < 0 ? -1 : end - from);
}

// Accepts blanks around the number and nothing else, so "12x" and an empty text throw. Element and
// volume readers catch this and lose one value; applyStatus lets it through for row and volume
// keys.
int parseWhole(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw KelzoException(QStringLiteral("FormatException: ") + text);
    return value;
}

// A negative count is raised to 0, since as size_t it would ask for a huge array.
Json levelZeros(int count)
{
    return Json(std::vector<int>(size_t(std::max(count, 0)), 0));
}

// (input, level) pairs of a row's lines.
QList<QPair<int, int>> rowEntries(const QStringList &lines)
{
    QList<QPair<int, int>> entries;
    for (const QString &line : lines) {
        // One line may hold several elements: <In no="3">50</In><In no="4">20</In> splits into
        // three fragments, of which the last is a lone bracket without a marker and is skipped.
        for (const QString &fragment : line.split(kInCut)) {
            const qsizetype marker = fragment.indexOf(kInMarker);
            if (marker < 0)
                continue;
            // From the In element on: a row whose opening tag shares the line
            // must not lend its own number to the element.
            const QString element = fragment.mid(marker);
            try {
                // For <In no="3">50 the number starts at 8 and ends at 9, the level starts at 11
                // and runs to the end, giving the pair (3, 50).
                const qsizetype numberAt = element.indexOf(kInNumberStart) + kInNumberStart.size();
                const qsizetype numberEnd = element.indexOf(kKeyEnd, numberAt);
                // Throws into the catch below, so a broken element costs only its own fragment.
                if (numberEnd < 0)
                    throw KelzoException(QStringLiteral("no end of the input number"));
                const int input = parseWhole(element.mid(numberAt, numberEnd - numberAt));
                const qsizetype levelAt = numberEnd + kKeyEnd.size();
                const qsizetype levelEnd = element.indexOf(kKeyEnd, levelAt);
                const int level = parseWhole(element.mid(levelAt, levelEnd < 0 ? -1 : levelEnd - levelAt));
                entries.append({input, level});
            } catch (const std::exception &error) {
                qInfo().noquote() << QStringLiteral("Error parsing In element: ") + fragment + QStringLiteral(", error: ")
                                         + QString::fromUtf8(error.what());
            }
        }
    }
    return entries;
}

std::optional<int> volumeOf(const QStringList &lines)
{
    // The last readable line wins, and an unreadable one leaves the value found before it. Without
    // a readable line the channel is left alone by the caller.
    std::optional<int> value;
    for (const QString &line : lines) {
        if (!line.contains(kVolumeKeyStart))
            continue;
        try {
            const qsizetype at = line.indexOf(kKeyEnd);
            if (at < 0)
                throw KelzoException(QStringLiteral("no end of the channel number"));
            const qsizetype from = at + kKeyEnd.size();
            qsizetype end = line.indexOf(kVolumeEnd, from);
            const qsizetype keyEnd = line.indexOf(kKeyEnd, from);
            // The value stops at the nearer of its end tag and the next key end; with neither it
            // runs to the end of the line.
            if (keyEnd >= 0 && (end < 0 || keyEnd < end))
                end = keyEnd;
            value = parseWhole(line.mid(from, end < 0 ? -1 : end - from));
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("Error parsing HLevCtrl volume from line: ") + line
                                     + QStringLiteral(", error: ") + QString::fromUtf8(error.what());
        }
    }
    return value;
}

// Returns a reference into ports, creating what is missing on the way. An existing object is
// returned untouched, which is how names and flags survive, while a side or entry of another type
// is replaced. Entries are keyed by the port number as text, counted from 1.
Json &entryOf(Json &ports, const char *side, int number, const Json &fallback)
{
    if (!ports.contains(side) || !ports[side].is_object())
        ports[side] = Json::object();
    const std::string key = std::to_string(number);
    if (!ports[side].contains(key) || !ports[side][key].is_object())
        ports[side][key] = fallback;
    return ports[side][key];
}

} // namespace

// Counts end tags, so a row that has begun but not finished is not counted. A line adds at most
// one to each tally, and it must be whole: a tag split over two calls is missed.
void StatusCounter::count(const QString &line)
{
    if (line.contains(kRowEnd))
        ++m_rows;
    if (line.contains(kVolumeEnd))
        ++m_volumes;
}

QStringList statusLines(const QString &text)
{
    // The two-character break comes first in the pattern; otherwise it would match as two breaks
    // with an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// An input's levels run over the outputs, so "vol" has size.outputs places, the length applyStatus
// checks for.
Json defaultInputEntry(int number, MatrixSize size)
{
    return Json{{"name", QStringLiteral("Input%1").arg(number)}, {"out", Json::array()}, {"vol", levelZeros(size.outputs)},
                {"show", true}};
}

// Here both level lists run over the inputs.
Json defaultOutputEntry(int number, MatrixSize size)
{
    return Json{{"name", QStringLiteral("Output%1").arg(number)}, {"in", Json::array()}, {"vol", levelZeros(size.inputs)},
                {"routingVol", levelZeros(size.inputs)}, {"show", true}};
}

void applyStatus(const QStringList &lines, Json &ports, MatrixSize size)
{
    // The first pass only collects text. Nothing is parsed as a number until every line has been
    // sorted.
    KeyedLines rows;
    KeyedLines volumes;
    std::optional<QString> openKey;
    QStringList openLines;
    for (const QString &line : lines) {
        if (line.startsWith(kRowStart)) {
            // A new start before the end tag drops the unfinished row, so half a row does not wipe
            // an output's routing.
            openLines.clear();
            openKey = keyAfter(line, kRowKeyStart);
            if (!openKey) {
                qInfo().noquote() << QStringLiteral("Error parsing HMmx key from line: ") + line
                                         + QStringLiteral(", error: no row number");
            } else {
                openLines << line;
                // A row written on one line is complete at once.
                if (line.contains(kRowEnd)) {
                    rows.add(*openKey, openLines);
                    openKey.reset();
                }
            }
        } else if (line.contains(kRowEnd)) {
            // Without an open key this end tag belongs to a row whose start had no number, and it
            // is ignored.
            if (openKey) {
                openLines << line;
                rows.add(*openKey, openLines);
            }
            openKey.reset();
        } else if (openKey) {
            openLines << line;
        }
        // Tested apart from the row branches, so a volume is found inside a row or on the same
        // line as a row tag.
        if (line.contains(kVolumeEnd)) {
            if (const std::optional<QString> key = keyAfter(line, kVolumeKeyStart))
                volumes.add(*key, {line});
            else
                qInfo().noquote() << QStringLiteral("Error parsing HLevCtrl key from line: ") + line
                                         + QStringLiteral(", error: no channel number");
        }
    }

    // Worked on a copy: a reply that cannot be read leaves the ports as they were.
    Json next = ports.is_object() ? ports : Json::object();
    for (const QString &key : std::as_const(rows.keys)) {
        // Row 100 gives index 0 and port "1", row 115 gives index 15 and port "16". The entries in
        // "in" stay counted from 0, unlike the port keys.
        const int o = parseWhole(key) - 100;
        QList<int> inputs;
        Json levels = levelZeros(size.inputs);
        for (const auto &[input, level] : rowEntries(rows.lines.value(key))) {
            // The range test must come before the write into levels, which has exactly size.inputs
            // places.
            if (input == kIgnoredChannel || input < 0 || input >= size.inputs)
                continue;
            inputs << input;
            levels[size_t(input)] = level;
        }
        // Left out before the range test, so it is not logged as a skipped output.
        if (o == kIgnoredChannel)
            continue;
        if (o < 0 || o >= size.outputs) {
            qInfo().noquote() << QStringLiteral("getAllSettings: Skipping output %1 (outputIndex: %2, outputCount: %3)")
                                     .arg(o + 1)
                                     .arg(o)
                                     .arg(size.outputs);
            continue;
        }
        Json &entry = entryOf(next, "outputs", o + 1, defaultOutputEntry(o + 1, size));
        Json in = Json::array();
        for (const int input : std::as_const(inputs))
            in.push_back(input);
        // Both lists are replaced whole, so a route absent from the reply disappears and a row
        // without elements clears the output.
        entry["in"] = std::move(in);
        entry["routingVol"] = std::move(levels);
    }

    for (const QString &key : std::as_const(volumes.keys)) {
        const int channel = parseWhole(key);
        const std::optional<int> value = volumeOf(volumes.lines.value(key));
        if (!value)
            continue;
        // Channel 5 is input index 5, port "6"; channel 105 is output index 5, also port "6" on
        // its own side. A negative channel counts as input and fails the range test.
        const bool input = channel < 100;
        const int index = input ? channel : channel - 100;
        if (index == kIgnoredChannel)
            continue;
        const int count = input ? size.inputs : size.outputs;
        if (index < 0 || index >= count) {
            qInfo().noquote() << QStringLiteral("getAllSettings: Skipping %1 volume %2 (%3Index: %4, %3Count: %5)")
                                     .arg(input ? QStringLiteral("input") : QStringLiteral("output"))
                                     .arg(index + 1)
                                     .arg(input ? QStringLiteral("input") : QStringLiteral("output"))
                                     .arg(index)
                                     .arg(count);
            continue;
        }
        Json &entry = input ? entryOf(next, "inputs", index + 1, defaultInputEntry(index + 1, size))
                            : entryOf(next, "outputs", index + 1, defaultOutputEntry(index + 1, size));
        const int length = input ? size.outputs : size.inputs;
        // A list of another length, as from a different model size, starts again from zeros.
        if (!entry.contains("vol") || !entry["vol"].is_array() || int(entry["vol"].size()) != length)
            entry["vol"] = levelZeros(length);
        if (index < int(entry["vol"].size()))
            entry["vol"][size_t(index)] = *value;
    }

    int createdInputs = 0;
    int createdOutputs = 0;
    for (const auto &[side, count, label] : {std::tuple{"inputs", size.inputs, QStringLiteral("input")},
                                             std::tuple{"outputs", size.outputs, QStringLiteral("output")}}) {
        for (int n = 1; n <= count; ++n) {
            if (next.contains(side) && next[side].is_object() && next[side].contains(std::to_string(n)))
                continue;
            qInfo().noquote() << QStringLiteral("getAllSettings: Missing %1 port %2, creating with default structure")
                                     .arg(label)
                                     .arg(n);
            // Compared as text, since comparing two const char pointers would compare addresses.
            const bool isInput = std::string_view(side) == "inputs";
            entryOf(next, side, n, isInput ? defaultInputEntry(n, size) : defaultOutputEntry(n, size));
            ++(isInput ? createdInputs : createdOutputs);
        }
    }
    if (createdInputs + createdOutputs > 0)
        qInfo().noquote() << QStringLiteral("getAllSettings: Created %1 missing input(s) and %2 missing output(s)")
                                 .arg(createdInputs)
                                 .arg(createdOutputs);
    // The only write to the caller's map, after the last parse that can throw.
    ports = std::move(next);
}

} // namespace kelzo::kv746
