#include "core/devices/kinds/status_matrix/status_dialect.h"

#include "core/common/value_helpers.h"
#include "core/devices/framework/device_endpoint.h"

#include <QUrl>
#include <algorithm>
#include <array>

namespace kelzo::sxmatrix {

namespace {

constexpr std::array<SxGroup, 7> kGroups633{{{"video_mx", 4},
                                              {"video_nf", 4},
                                              {"audio_hdmi", 4},
                                              {"audio_dec", 4},
                                              {"edid_mdf", 4},
                                              {"edid_cfg", 4},
                                              {"edid_inf", 4}}};
constexpr std::array<SxTrailer, 4> kTrailers633{
    {{"in_port_status", 36}, {"out_port_status", 32}, {"video_nf2", 28}, {"audio_dec2", 24}}};
constexpr std::array<SxNameList, 4> kNames633{{{"edids", 17}, {"inputs", 4}, {"outputs", 4}, {"presets", 8}}};

// "out_souece" is the unit's own spelling and is stored as such.
constexpr std::array<SxGroup, 8> kGroups645{{{"out_souece", 4},
                                              {"out_onff", 4},
                                              {"out_onff2", 4},
                                              {"out_audio_hdmi", 4},
                                              {"out_audio_hdmi2", 4},
                                              {"out_audio_dec", 4},
                                              {"in_audio_embed", 4},
                                              {"edid_cfg", 4}}};
constexpr std::array<SxNameList, 5> kNames645{
    {{"edids", 8}, {"currentEdid", 9}, {"inputs", 4}, {"outputs", 8}, {"presets", 8}}};

constexpr std::array<SxGroup, 16> kGroups676{{{"pattern_in", 16},
                                               {"onoff_in", 16},
                                               {"power_out", 16},
                                               {"source_mx", 16},
                                               {"pattern_out", 16},
                                               {"onoff_out", 16},
                                               {"tx_hdcp", 16},
                                               {"format", 16},
                                               {"color_out", 16},
                                               {"deep_out", 16},
                                               {"rang_out", 16},
                                               {"audio_hdmi_onoff", 16},
                                               {"audio_hdmi_src", 16},
                                               {"audio_dec_onoff", 16},
                                               {"audio_dec_src", 16},
                                               {"name", 16}}};
constexpr std::array<SxNameList, 5> kNames676{
    {{"edids", 24}, {"currentEdid", 17}, {"inputs", 16}, {"outputs", 16}, {"presets", 8}}};

constexpr std::array<SxGroup, 8> kGroups684{{{"onoff_in", 16},
                                              {"source_mx", 16},
                                              {"onoff_out", 16},
                                              {"audio_hdmi_onoff", 16},
                                              {"audio_dec_onoff", 16},
                                              {"audio_arc_onoff", 16},
                                              {"audio_hdmi_src", 16},
                                              {"audio_analog_src", 16}}};

constexpr std::array<SxGroup, 59> kGroups722{{
    {"pattern_in", 4},     {"onoff_in", 4},        {"power_out", 4},       {"source_mx", 4},
    {"pattern_out", 4},    {"onoff_out", 4},       {"format", 4},          {"color_out", 4},
    {"deep_out", 4},       {"rang_out", 4},        {"genlock_out", 4},     {"freeze", 4},
    {"rotate", 8},         {"rx_x0", 8},           {"rx_y0", 8},           {"rx_x1", 8},
    {"rx_y1", 8},          {"tx_x0", 8},           {"tx_y0", 8},           {"tx_x1", 8},
    {"tx_y1", 8},          {"offset_u", 8},        {"offset_d", 8},        {"offset_l", 8},
    {"offset_r", 8},       {"gay_x", 8},           {"gay_y", 8},           {"wall_x", 4},
    {"wall_y", 4},         {"wall_w", 4},          {"wall_h", 4},          {"wall_num", 1},
    {"pip_onoff", 4},      {"pip_layer0", 4},      {"pip_layer1", 4},      {"pip_layer2", 4},
    {"pip_layer3", 4},     {"pip_alpha0", 8},      {"pip_alpha1", 8},      {"pip_alpha2", 8},
    {"pip_alpha3", 8},     {"mirror_x", 4},        {"mirror_y", 4},        {"image_brightness", 8},
    {"image_contrast", 8}, {"image_saturation", 8}, {"image_hue", 8},      {"audio_delay_val", 8},
    {"audio_delay_src", 4}, {"audio_hdmi_onoff", 4}, {"audio_hdmi_src", 4}, {"audio_dec_onoff", 4},
    {"audio_dec_src", 4},  {"edid_mdf", 16},       {"edid_sel", 16},       {"edid_mix", 16},
    {"edid_sync0", 16},    {"edid_sync1", 16},     {"name", 0},
}};
constexpr std::array<SxNameList, 6> kNames722{
    {{"edids", 12}, {"currentEdid", 5}, {"inputs", 4}, {"outputs", 4}, {"factoryPresets", 26}, {"presets", 8}}};

constexpr std::array<SxGroup, 8> kGroups742{{{"onoff_in", 16},
                                              {"source_mx", 16},
                                              {"onoff_out", 16},
                                              {"audio_hdmi_onoff", 16},
                                              {"audio_dec_onoff", 16},
                                              {"audio_arc_onoff", 16},
                                              {"audio_hdmi_src", 16},
                                              {"audio_analog_src", 16}}};
constexpr std::array<SxNameList, 5> kNames742{
    {{"edids", 24}, {"currentEdid", 8}, {"inputs", 8}, {"outputs", 8}, {"presets", 8}}};

constexpr std::array<SxDialect, 6> kDialects{{
    {SxFamily::kv633, "633", 4, false, SxDataStart::firstNonZero, 0, kGroups633, 0, kTrailers633, 128, 33, kNames633,
     false, false, 1},
    {SxFamily::kv645, "645", 4, false, SxDataStart::firstNonZero, 0, kGroups645, 0, {}, 128, 37, kNames645, false,
     true, 1},
    {SxFamily::kv676, "676", 5, true, SxDataStart::firstNonZero, 0, kGroups676, 0, {}, 160, 87, kNames676, false, true,
     1},
    {SxFamily::kv684, "684", 5, true, SxDataStart::firstNonZero, 0, kGroups684, 0, {}, 160, 87, kNames676, false, true,
     1},
    {SxFamily::kv722, "722", 5, true, SxDataStart::fixedAfterMarker, 585, kGroups722, 0, {}, 160, 65, kNames722, false,
     true, 4},
    {SxFamily::kv742, "742", 5, true, SxDataStart::firstNonZeroRequired, 0, kGroups742, 8, {}, 160, 62, kNames742, true,
     true, 1},
}};

// Printable ASCII runs of the whole reply, in order, empty ones dropped.
QStringList sxPrintableRuns(const QByteArray &reply)
{
    QStringList runs;
    QString current;
    for (const char c : reply) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7e) {
            current.append(QChar(byte));
        } else if (!current.isEmpty()) {
            runs.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        runs.append(current);
    return runs;
}

QList<int> sxCut(const QByteArray &reply, qsizetype from, qsizetype size, int valueOffset)
{
    QList<int> values;
    const qsizetype end = std::min<qsizetype>(reply.size(), from + size);
    for (qsizetype i = from; i < end; ++i) {
        const int v = static_cast<unsigned char>(reply[i]);
        values.append(v >= valueOffset ? v - valueOffset : v);
    }
    return values;
}

} // namespace

const SxDialect &dialect(SxFamily family)
{
    return kDialects[static_cast<std::size_t>(family)];
}

std::span<const SxDialect> allDialects()
{
    return kDialects;
}

QList<int> SxStatusRecord::group(const QString &name) const
{
    for (const auto &[key, values] : groups) {
        if (key == name)
            return values;
    }
    return {};
}

int SxStatusRecord::value(const QString &name, int index, int fallback) const
{
    const QList<int> values = group(name);
    return index >= 0 && index < values.size() ? values[index] : fallback;
}

void SxStatusRecord::set(const QString &name, int index, int value)
{
    for (auto &[group, values] : groups)
        if (group == name && index >= 0 && index < values.size())
            values[index] = value;
}

QStringList namesOf(const SxStatusRecord &status, const QString &key, const QString &stem, int count)
{
    const QStringList given = status.names ? status.names->value(key) : QStringList();
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << (i < given.size() ? given[i] : stem + QString::number(i + 1));
    return names;
}

SxParseResult parseStatus(const SxDialect &d, const QByteArray &reply)
{
    SxParseResult result;
    const qsizetype marker = reply.indexOf("WEB");
    if (marker < 0) {
        result.markerMissing = true;
        result.error = QStringLiteral("\"WEB\" string not found in data, aborting");
        return result;
    }
    qsizetype pos = marker + 3;
    if (d.dataStart == SxDataStart::fixedAfterMarker) {
        pos += d.fixedSkip;
    } else {
        while (pos < reply.size() && reply[pos] == '\0')
            ++pos;
        if (pos == reply.size() && d.dataStart == SxDataStart::firstNonZeroRequired) {
            result.markerMissing = true;
            result.error = QStringLiteral("only zero bytes follow \"WEB\"");
            return result;
        }
    }

    SxStatusRecord record;
    for (const SxGroup &g : d.groups) {
        if (g.size > 0 && pos >= reply.size()) {
            result.error = QStringLiteral("reply too short for group %1 (%2 bytes)").arg(QLatin1String(g.name)).arg(reply.size());
            return result;
        }
        const int kept = d.keepPerGroup > 0 ? std::min(d.keepPerGroup, g.size) : g.size;
        record.groups.append({QLatin1String(g.name), sxCut(reply, pos, kept, d.valueOffset)});
        pos += g.size;
    }
    for (const SxTrailer &t : d.trailers) {
        const qsizetype from = reply.size() - t.fromEnd;
        if (from < 0) {
            result.error = QStringLiteral("reply too short for group %1 (%2 bytes)").arg(QLatin1String(t.name)).arg(reply.size());
            return result;
        }
        record.groups.append({QLatin1String(t.name), sxCut(reply, from, 4, d.valueOffset)});
    }

    const QStringList runs = sxPrintableRuns(reply);
    if (runs.size() < d.namesBack) {
        if (!d.keepNamesWhenShort) {
            result.error = QStringLiteral("reply too short for its names (%1 of %2 texts)").arg(runs.size()).arg(d.namesBack);
            return result;
        }
    } else {
        QMap<QString, QStringList> names;
        qsizetype at = runs.size() - d.namesBack;
        for (const SxNameList &list : d.names) {
            names.insert(QLatin1String(list.key), runs.mid(at, list.count));
            at += list.count;
        }
        record.names = names;
    }
    result.record = std::move(record);
    return result;
}

QByteArray statusReply(const SxDialect &d, const SxStatusRecord &record)
{
    // A value the offset would push past a byte is sent as it is, which reads back the same.
    const auto byteOf = [&d](int value) {
        return char(static_cast<unsigned char>(value >= 0 && value + d.valueOffset <= 255 ? d.valueOffset + value : value));
    };
    QByteArray reply("WEB");
    if (d.dataStart == SxDataStart::fixedAfterMarker)
        reply.append(QByteArray(d.fixedSkip, '\x01'));
    for (const SxGroup &g : d.groups) {
        const QList<int> values = record.group(QLatin1String(g.name));
        for (int i = 0; i < g.size; ++i)
            reply.append(byteOf(values.value(i)));
    }
    int window = d.namesBack;
    for (const SxNameList &list : d.names) {
        const QStringList names = record.names ? record.names->value(QLatin1String(list.key)) : QStringList();
        for (int i = 0; i < list.count; ++i) {
            QByteArray text = names.value(i).toLatin1();
            for (char &c : text)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
                    c = '?';
            reply.append('\0').append(text.isEmpty() ? QByteArray(" ") : text);
            --window;
        }
    }
    // The texts a unit sends after its names, which the window counts.
    for (; window > 0; --window)
        reply.append('\0').append('-');
    reply.append('\0');
    int tail = 0;
    for (const SxTrailer &t : d.trailers)
        tail = std::max(tail, t.fromEnd);
    const qsizetype end = reply.size() + tail;
    reply.append(QByteArray(tail, '\0'));
    for (const SxTrailer &t : d.trailers) {
        const QList<int> values = record.group(QLatin1String(t.name));
        for (int i = 0; i < 4 && i < t.fromEnd; ++i)
            reply[end - t.fromEnd + i] = byteOf(values.value(i));
    }
    return reply;
}

QString statusUrl(const SxDialect &d, const QString &address, qint64 nowMs)
{
    QString url = DeviceEndpoint::of(address).url(QStringLiteral("/binary"));
    for (int i = 0; i < d.digitGroups; ++i)
        url += QStringLiteral("12345678,");
    url += QStringLiteral(".get");
    url += d.timeSuffix ? QString::number(nowMs) : QStringLiteral("/");
    return url;
}

std::optional<QString> sessionCookie(const SxDialect &d, const QString &user, const QString &password)
{
    return sessionCookie(d.codedCookie, user, password);
}

std::optional<QString> sessionCookie(bool coded, const QString &user, const QString &password)
{
    for (const QString *value : {&user, &password}) {
        if (value->contains(QLatin1Char('\r')) || value->contains(QLatin1Char('\n')))
            return std::nullopt;
    }
    const auto encode = [coded](const QString &value) {
        return coded ? base64UrlEncode(value) : QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    return QStringLiteral("sx_login_name=") + encode(user) + QStringLiteral("; sx_login_pwd=") + encode(password);
}

std::optional<QString> commandNameProblem(const QString &name)
{
    for (const QChar c : name) {
        if (c == QLatin1Char('#') || c == QLatin1Char(';'))
            return QStringLiteral("The name \"%1\" contains \"%2\", which the device reads as a new command. "
                                  "Remove it and try again.")
                .arg(name, QString(c));
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return QStringLiteral("The name \"%1\" contains a line break or a character the device cannot store. "
                                  "Use letters, digits, blanks and common symbols only.")
                .arg(QString(name).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return std::nullopt;
}

SxCommandLine::SxCommandLine(QString head) : m_text(std::move(head)) {}

SxCommandLine &SxCommandLine::set(const QString &key, int value)
{
    m_text += QLatin1Char(' ') + key + QLatin1Char('=') + QString::number(value);
    return *this;
}

SxCommandLine &SxCommandLine::set(const QString &key, const QString &value)
{
    if (!m_problem)
        m_problem = commandNameProblem(value);
    m_text += QLatin1Char(' ') + key + QLatin1Char('=') + value;
    return *this;
}

SxCommandLine &SxCommandLine::name(const QString &key, const QString &name)
{
    return set(key, name);
}

SxCommandLine &SxCommandLine::terminate()
{
    m_text += QLatin1Char(';');
    return *this;
}

} // namespace kelzo::sxmatrix
