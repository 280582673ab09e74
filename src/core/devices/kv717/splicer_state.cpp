/*
 * Holds the splicer's replies as a list of named sections of text pairs, and turns single keys
 * into numbers when they are read. The typed getters go through text() or number(), which find the
 * section by name; the wall and input setters write text back through setText(). Values stay in
 * the splicer's own counting, so the wall size is shifted by one on the way in and out. A missing
 * section or key is no error: text getters give an empty string, number getters give nothing.
 */
#include "core/devices/kv717/splicer_state.h"

#include <algorithm>

namespace kelzo::kv717 {

namespace {

const QString kSplicingResource = QStringLiteral("splicing.get");

// Numbers the keys from 1 and gives them all the same value: "f", 9 and "6" make f1 to f9, each
// "6".
Section kv717Numbered(const QString &prefix, int count, const QString &value)
{
    Section pairs;
    for (int n = 1; n <= count; ++n)
        pairs.insert(prefix + QString::number(n), value);
    return pairs;
}

// Both ends are allowed. An empty value stays empty, so a getter can pass on what number() gave
// without a check.
std::optional<int> kv717InRange(std::optional<int> value, int low, int high)
{
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

} // namespace

// fromJson() accepts a record by these names, and the getters spell the same names out themselves,
// so a change here has to be made there too.
const QStringList &SplicerState::resources()
{
    static const QStringList names{QStringLiteral("splicing.get"), QStringLiteral("mirror.get"), QStringLiteral("rotate.get"),
                                   QStringLiteral("format.get"),   QStringLiteral("edid.get"),   QStringLiteral("audio.get")};
    return names;
}

// Also the base that fromJson() fills in, so a value changed here shows up in restored records
// that lack its section. The wall starts as 2 by 2 with cascade 1, because the stored texts are
// one less: "1", "1" and "0".
SplicerState SplicerState::demo()
{
    SplicerState state;
    Section splicing;
    for (const char *prefix : {"s_x", "s_y"})
        splicing.insert(kv717Numbered(QLatin1String(prefix), 4, QStringLiteral("1")));
    splicing.insert(kv717Numbered(QStringLiteral("s_g"), 4, QStringLiteral("0")));
    splicing.insert(QStringLiteral("in"), QStringLiteral("2"));
    // Positions count from 1 and outputs from 0, so m1 holds "0" and m9 holds "8".
    for (int k = 1; k <= kPositions; ++k)
        splicing.insert(QStringLiteral("m%1").arg(k), QString::number(k - 1));
    splicing.insert(Section{{QStringLiteral("group"), QStringLiteral("0")},
                     {QStringLiteral("account"), QStringLiteral("admin")},
                     {QStringLiteral("p"), QStringLiteral("0")},
                     {QStringLiteral("g_ver"), QStringLiteral("1.0.0")},
                     {QStringLiteral("m_ver"), QStringLiteral("1.0.0")},
                     {QStringLiteral("ip"), QStringLiteral("192.168.0.110")}});
    // These m1 to m4 are mirror modes; the m1 to m9 of the splicing section are wall positions.
    // Only the section name tells them apart.
    Section mirror = kv717Numbered(QStringLiteral("m"), 4, QStringLiteral("0"));
    mirror.insert(kv717Numbered(QStringLiteral("x"), 4, QStringLiteral("22")));
    mirror.insert(kv717Numbered(QStringLiteral("y"), 4, QStringLiteral("22")));
    Section audio = kv717Numbered(QStringLiteral("a"), kOutputs, QStringLiteral("1"));
    audio.insert(kv717Numbered(QStringLiteral("d"), kOutputs, QStringLiteral("30")));
    audio.insert(QStringLiteral("ch"), QStringLiteral("0"));
    const Section network{{QStringLiteral("ver"), QStringLiteral("1.0.0")},
                          {QStringLiteral("mac"), QStringLiteral("00:00:00:00:07:17")},
                          {QStringLiteral("ip"), QStringLiteral("192.168.0.110")},
                          {QStringLiteral("gw"), QStringLiteral("192.168.1.1")},
                          {QStringLiteral("sub"), QStringLiteral("255.255.0.0")},
                          {QStringLiteral("hdcp"), QStringLiteral("0")}};
    // Same order as resources(), with the network section last. Comparing two states compares the
    // lists in order, so the order matters for equality.
    const QList<QPair<QString, Section>> sections{
        {kSplicingResource, splicing},
        {QStringLiteral("mirror.get"), mirror},
        {QStringLiteral("rotate.get"), kv717Numbered(QStringLiteral("r"), kOutputs, QStringLiteral("0"))},
        {QStringLiteral("format.get"), kv717Numbered(QStringLiteral("f"), kOutputs, QStringLiteral("6"))},
        {QStringLiteral("edid.get"), kv717Numbered(QStringLiteral("e"), kInputs, QStringLiteral("0"))},
        {QStringLiteral("audio.get"), audio},
        {QStringLiteral("network.get"), network},
    };
    for (const auto &[name, pairs] : sections) {
        Section withP = pairs;
        // The splicing section already has its own "p", and the network section goes without one.
        if (name != kSplicingResource && name != QLatin1String("network.get"))
            withP.insert(QStringLiteral("p"), QStringLiteral("0"));
        state.m_sections.append({name, withP});
    }
    return state;
}

std::optional<SplicerState> SplicerState::fromJson(const Json &saved)
{
    if (!saved.is_object())
        return std::nullopt;
    // contains() comes first because reading a missing key of a const object is not allowed. A
    // record with nothing but "network.get" fails here, as resources() does not list it.
    const bool holdsSections = std::any_of(resources().cbegin(), resources().cend(), [&saved](const QString &name) {
        const std::string key = name.toStdString();
        return saved.contains(key) && saved[key].is_object();
    });
    if (!holdsSections)
        return std::nullopt;
    // What the record lacks stays as a new splicer has it, so every page finds its section.
    SplicerState state = demo();
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (!it.value().is_object())
            continue;
        // Values that are not text are dropped: "in" saved as the number 2 is lost, as "2" it is
        // kept.
        Section pairs;
        for (auto value = it.value().cbegin(); value != it.value().cend(); ++value)
            if (value.value().is_string())
                pairs.insert(QString::fromStdString(value.key()), value.value().get<QString>());
        // Replaces the demo section as a whole, so a key missing from a saved section is missing
        // afterwards too. A section under an unknown name is added at the end.
        state.setSection(QString::fromStdString(it.key()), pairs);
    }
    return state;
}

// Writes out all sections, unknown ones included. A state without sections gives an empty object,
// which fromJson() refuses.
Json SplicerState::toJson() const
{
    Json all = Json::object();
    for (const auto &[name, pairs] : m_sections) {
        Json section = Json::object();
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
            section[it.key().toStdString()] = it.value();
        all[name.toStdString()] = section;
    }
    return all;
}

// The static empty section lets a reference be returned for an unknown name. Otherwise the
// reference points into m_sections, so don't hold it while sections are changed or added.
const Section &SplicerState::section(const QString &resource) const
{
    static const Section none;
    for (const auto &[name, pairs] : m_sections)
        if (name == resource)
            return pairs;
    return none;
}

// Replaces, never merges: old keys that `pairs` lacks are gone. A known section keeps its place in
// the list.
void SplicerState::setSection(const QString &resource, Section pairs)
{
    for (auto &[name, kept] : m_sections) {
        if (name == resource) {
            kept = std::move(pairs);
            return;
        }
    }
    m_sections.append({resource, std::move(pairs)});
}

QString SplicerState::text(const QString &resource, const QString &key) const
{
    return section(resource).value(key);
}

// Changes one key and leaves the rest of the section alone; a missing section is created with just
// this pair.
void SplicerState::setText(const QString &resource, const QString &key, const QString &value)
{
    for (auto &[name, pairs] : m_sections) {
        if (name == resource) {
            pairs.insert(key, value);
            return;
        }
    }
    m_sections.append({resource, Section{{key, value}}});
}

std::optional<int> SplicerState::number(const QString &resource, const QString &key) const
{
    bool ok = false;
    const int value = text(resource, key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads the first of the four equal keys. A stored "2" means 3 columns; "10" is out of range and
// gives nothing.
std::optional<int> SplicerState::columns() const
{
    const auto x = kv717InRange(number(kSplicingResource, QStringLiteral("s_x1")), 0, 9);
    return x ? std::optional<int>(*x + 1) : std::nullopt;
}

std::optional<int> SplicerState::rows() const
{
    const auto y = kv717InRange(number(kSplicingResource, QStringLiteral("s_y1")), 0, 9);
    return y ? std::optional<int>(*y + 1) : std::nullopt;
}

std::optional<int> SplicerState::cascade() const
{
    const auto g = kv717InRange(number(kSplicingResource, QStringLiteral("s_g1")), 0, 15);
    return g ? std::optional<int>(*g + 1) : std::nullopt;
}

// Nothing is checked here: 3, 2 and 1 are stored as "2", "1" and "0", but 11 columns become "10",
// which columns() then reads as nothing.
void SplicerState::setWall(int columns, int rows, int cascade)
{
    for (int n = 1; n <= 4; ++n) {
        setText(kSplicingResource, QStringLiteral("s_x%1").arg(n), QString::number(columns - 1));
        setText(kSplicingResource, QStringLiteral("s_y%1").arg(n), QString::number(rows - 1));
        setText(kSplicingResource, QStringLiteral("s_g%1").arg(n), QString::number(cascade - 1));
    }
}

std::optional<int> SplicerState::input() const
{
    return kv717InRange(number(kSplicingResource, QStringLiteral("in")), 0, kInputs - 1);
}

void SplicerState::setInput(int input)
{
    setText(kSplicingResource, QStringLiteral("in"), QString::number(input));
}

// Not checked against the number of outputs, so a caller that uses it as an index must do that
// itself.
std::optional<int> SplicerState::outputAt(int position) const
{
    return number(kSplicingResource, QStringLiteral("m%1").arg(position));
}

// Swaps the texts without reading them as numbers. In the demo state, swapping 1 and 9 leaves m1
// at "8" and m9 at "0". The first text is copied before it is overwritten.
void SplicerState::swapPositions(int first, int second)
{
    const QString a = QStringLiteral("m%1").arg(first);
    const QString b = QStringLiteral("m%1").arg(second);
    const QString kept = text(kSplicingResource, a);
    setText(kSplicingResource, a, text(kSplicingResource, b));
    setText(kSplicingResource, b, kept);
}

// Reads the first key for the whole wall and does not limit it to the known modes.
std::optional<int> SplicerState::mirror() const
{
    return number(QStringLiteral("mirror.get"), QStringLiteral("m1"));
}

// The axis letter becomes part of the key, so 'x' reads "x1"; a letter without such a key gives an
// empty text.
QString SplicerState::edge(QChar axis) const
{
    return text(QStringLiteral("mirror.get"), QString(axis) + QLatin1Char('1'));
}

QString SplicerState::rotation(int output) const
{
    return text(QStringLiteral("rotate.get"), QStringLiteral("r%1").arg(output));
}

std::optional<int> SplicerState::format(int output) const
{
    return number(QStringLiteral("format.get"), QStringLiteral("f%1").arg(output));
}

std::optional<int> SplicerState::edid(int input) const
{
    return number(QStringLiteral("edid.get"), QStringLiteral("e%1").arg(input));
}

QString SplicerState::audio(int output) const
{
    return text(QStringLiteral("audio.get"), QStringLiteral("a%1").arg(output));
}

// Stays text, so a missing delay is empty and not 0.
QString SplicerState::delay(int output) const
{
    return text(QStringLiteral("audio.get"), QStringLiteral("d%1").arg(output));
}

std::optional<int> SplicerState::channel() const
{
    return number(QStringLiteral("audio.get"), QStringLiteral("ch"));
}

} // namespace kelzo::kv717
