/*
 * Answers the splicer's HTTP requests from one SplicerState. The GET routes render a section of it
 * at the time of the request, and the POST routes hand the body to apply, which edits the same
 * state. make chooses the starting state from a device record, while quoted and apply are static
 * and work on whatever they are given.
 */
#include "core/devices/kv717/demo_splicer.h"

#include "core/common/value_helpers.h"
#include "core/data/device_item.h"

#include <QRegularExpression>

namespace kelzo::kv717 {

DemoSplicer::DemoSplicer(SplicerState state) : m_state(std::move(state))
{
    // `resource` is captured by value because the loop's reference is gone when a request arrives.
    // `this` is captured too, so the handlers are valid only while the object lives.
    for (const QString &resource : SplicerState::resources())
        serve("GET", QLatin1Char('/') + resource, [this, resource](const Request &) { return text(quoted(m_state.section(resource))); });
    // Status "0" is what the rule in Device::login takes for success; the request is not looked
    // at.
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return text("{\"status\":\"0\"}"); });
    for (const char *path : {"/splicing_set", "/format_set", "/video_set", "/rotate.set", "/edge_set", "/mirror_set", "/audio_set"})
        serve("POST", QLatin1String(path), [this](const Request &request) {
            return apply(m_state, QString::fromUtf8(request.body)) ? text("OK") : text("Bad Request", 400);
        });
}

std::unique_ptr<DemoEndpoint> DemoSplicer::make(const DeviceItem &record)
{
    std::optional<SplicerState> saved;
    // Text that does not decode ends in the empty catch and leaves `saved` without a value, so a
    // damaged record starts from the demo state instead of failing.
    if (record.savemodelist.isSet() && !record.savemodelist.get().isEmpty()) {
        try {
            saved = SplicerState::fromJson(jsonDecode(record.savemodelist.get()));
        } catch (const std::exception &) {
        }
    }
    return std::make_unique<DemoSplicer>(saved.value_or(SplicerState::demo()));
}

// A section holding only "in" with the value 2 becomes {"in":"2"}; an empty one becomes {}.
// Numbers are sent as quoted text as well.
QByteArray DemoSplicer::quoted(const Section &pairs)
{
    QStringList parts;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        parts << QLatin1Char('"') + it.key() + QStringLiteral("\":\"") + it.value() + QLatin1Char('"');
    return (QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
}

bool DemoSplicer::apply(SplicerState &state, const QString &line)
{
    // A verb, an optional out or in with a number, then at least one key=value pair, each after a
    // single space. "#rotate out4 data=1" gives the verb rotate, n = 4 and data = 1. Without a
    // port part n is 0.
    static const QRegularExpression command(QStringLiteral("^#(\\w+)(?: (out|in)(\\d+))?((?: \\w+=\\w+)+)$"));
    const QRegularExpressionMatch match = command.match(line.trimmed());
    if (!match.hasMatch())
        return false;
    const QString verb = match.captured(1);
    const int n = match.captured(3).toInt();
    QMap<QString, QString> values;
    for (const QString &pair : match.captured(4).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        values.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const auto number = [&values](const char *key) { return values.value(QLatin1String(key)).toInt(); };
    const auto has = [&values](const char *key) { return values.contains(QLatin1String(key)); };
    // Port 0 means every port: n = 0 with a count of 9 gives 1 to 9, n = 4 gives 4 alone.
    const auto each = [n](int count) {
        QList<int> all;
        for (int k = n == 0 ? 1 : n; k <= (n == 0 ? count : n); ++k)
            all << k;
        return all;
    };
    if (verb == QLatin1String("splice") && has("input")) {
        // The command counts inputs from 1 and the state from 0, so input=3 is stored as 2.
        state.setInput(number("input") - 1);
    } else if (verb == QLatin1String("splice") && has("h") && has("v") && has("c")) {
        state.setWall(number("h"), number("v"), number("c"));
    } else if (verb == QLatin1String("map") && has("data")) {
        // The position given now shows the output; the one that showed it takes what was there.
        for (int p = 1; p <= kPositions; ++p)
            if (state.outputAt(p) == n - 1)
                state.swapPositions(p, number("data"));
    } else if (verb == QLatin1String("video_d") && has("format")) {
        // The port number becomes part of the key, so out4 sets "f4"; the value stays text, as the
        // sections hold it.
        state.setText(QStringLiteral("format.get"), QStringLiteral("f%1").arg(n), values.value(QStringLiteral("format")));
    } else if (verb == QLatin1String("edid_d") && has("data")) {
        state.setText(QStringLiteral("edid.get"), QStringLiteral("e%1").arg(n), values.value(QStringLiteral("data")));
    } else if (verb == QLatin1String("rotate") && has("data")) {
        for (const int k : each(kOutputs))
            state.setText(QStringLiteral("rotate.get"), QStringLiteral("r%1").arg(k), values.value(QStringLiteral("data")));
    } else if (verb == QLatin1String("edge") && (has("x") || has("y"))) {
        // The edge values are kept in the mirror section as "x1" and "y1". A line with both axes
        // sets only x.
        const QString axis = has("x") ? QStringLiteral("x") : QStringLiteral("y");
        state.setText(QStringLiteral("mirror.get"), axis + QLatin1Char('1'), values.value(axis));
    } else if (verb == QLatin1String("mirror") && has("mode")) {
        state.setText(QStringLiteral("mirror.get"), QStringLiteral("m1"), values.value(QStringLiteral("mode")));
    } else if (verb == QLatin1String("audio_d") && (has("onoff") || has("delay"))) {
        // One verb serves two settings, "a4" for the switch and "d4" for the delay of output 4;
        // onoff wins when both are given.
        const QString key = has("onoff") ? QStringLiteral("a%1") : QStringLiteral("d%1");
        state.setText(QStringLiteral("audio.get"), key.arg(n), values.value(has("onoff") ? QStringLiteral("onoff") : QStringLiteral("delay")));
    } else if (verb == QLatin1String("channel_d") && has("data")) {
        state.setText(QStringLiteral("audio.get"), QStringLiteral("ch"), values.value(QStringLiteral("data")));
    } else {
        // A power line is accepted without changing the state. An unknown verb, or one from above
        // without the keys it needs, also ends here and is refused.
        return verb == QLatin1String("power");
    }
    return true;
}

} // namespace kelzo::kv717
