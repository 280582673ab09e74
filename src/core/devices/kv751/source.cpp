/*
 * Turns stored JSON, page edits and typed channel text into sources whose channel ids follow one
 * format. Parsing accepts several key names and works out a missing kind; encoder channels go
 * through commitEncoderChannel, while stream channels are settled by ensureStreamCids, which
 * reconcileLibrary runs as its last step. The URL helpers either read a URL through QUrl or cut
 * its text directly, so that a password can be taken out and put back without touching the rest.
 * Nothing here keeps state between calls.
 */
#include "core/devices/kv751/source.h"

#include "core/common/json_read.h"
#include "core/devices/ip694/ip694_allocate.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUrl>

namespace kelzo::kv751 {

using ip694::Ip694Allocate;

namespace {

// The first of the keys that is present and not null.
const char *firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (json::hasValue(object, key))
            return key;
    return nullptr;
}

// The first key that is present decides, even when its text is blank: later keys are then not
// consulted and the result is empty.
QString textOfFirst(const Json &object, std::initializer_list<const char *> keys)
{
    const char *key = firstPresent(object, keys);
    return key ? json::memberText(object, key).trimmed() : QString();
}

// An odd last digit forms a group of its own, so a half-typed field still formats: "abc" gives
// "ab-c".
QString joinPairs(const QString &digits, QChar separator)
{
    QStringList pairs;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        pairs << digits.mid(i, 2);
    return pairs.join(separator);
}

// Blank text stays empty instead of reaching the normalizer, so callers can test for "no channel"
// with isEmpty.
QString normalizedOrEmpty(const QString &id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() ? QString() : Ip694Allocate::normalizeChannelId(trimmed);
}

// The user information of an "scheme://userinfo@host…" text: where it starts
// and how long it is; none when the text names no user.
std::optional<std::pair<qsizetype, qsizetype>> userInfoSpan(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = url.size();
    for (const QChar stop : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = url.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype at = url.lastIndexOf(u'@', end - 1);
    if (at < start)
        return std::nullopt;
    return std::make_pair(start, at - start);
}

} // namespace

std::optional<Ip694SourceKind> Ip694SourceKindX::tryParse(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("tx") || t == QLatin1String("encoder"))
        return Ip694SourceKind::tx;
    if (t == QLatin1String("stream") || t == QLatin1String("rtsp"))
        return Ip694SourceKind::stream;
    return std::nullopt;
}

std::optional<Ip694Source> Ip694Source::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    Ip694Source s;
    s.id = json::memberText(value, "id").trimmed();
    if (s.id.isEmpty())
        return std::nullopt;
    QString channel = textOfFirst(value, {"encoderChannel", "channel", "sourceCid"});
    QString address = textOfFirst(value, {"encoderIp", "ip"});
    const QString url = textOfFirst(value, {"rtspUrl", "stream"});
    std::optional<Ip694SourceKind> kind = Ip694SourceKindX::tryParse(json::memberText(value, "kind"));
    // A missing or unrecognised kind is worked out from the data, and the channel is looked at
    // first: an entry with both a channel and a URL becomes tx.
    if (!kind) {
        if (!channel.isEmpty())
            kind = Ip694SourceKind::tx;
        else if (!url.isEmpty())
            kind = Ip694SourceKind::stream;
        else
            return std::nullopt;
    }
    // A stated kind must bring its own data as well: "stream" with only a channel is rejected, and
    // so is "tx" with only a URL.
    if ((*kind == Ip694SourceKind::tx && channel.isEmpty()) || (*kind == Ip694SourceKind::stream && url.isEmpty()))
        return std::nullopt;
    if (address.isEmpty())
        address = hostFromRtsp(url).value_or(QString());
    // Only encoder channels are brought into their final form here; a stream keeps its text until
    // ensureStreamCids checks it against the other ids.
    if (*kind == Ip694SourceKind::tx)
        channel = Ip694ChannelInput::commitEncoderChannel(channel);
    s.kind = *kind;
    s.encoderChannel = channel;
    s.encoderIp = address;
    s.rtspUrl = url;
    // A missing label falls back to the id, but a label stored as blank stays blank.
    s.label = json::hasValue(value, "label") ? json::memberText(value, "label").trimmed() : s.id;
    s.visible = json::memberBool(value, "visible", true);
    return s;
}

// The URL goes out exactly as held, password included, so taking the password out is left to
// whoever stores the result.
Json Ip694Source::toJson() const
{
    return Json{{"id", id},
                {"label", label},
                {"kind", Ip694SourceKindX::wire(kind)},
                {"encoderChannel", encoderChannel},
                {"encoderIp", encoderIp},
                {"rtspUrl", rtspUrl},
                {"visible", visible}};
}

// An absent argument keeps the field, while an empty string overwrites it;
// reconcileStreamUrlChange relies on this to clear a channel.
Ip694Source Ip694Source::copyWith(std::optional<QString> channel, std::optional<QString> ip,
                                  std::optional<bool> shown) const
{
    Ip694Source copy = *this;
    if (channel)
        copy.encoderChannel = *channel;
    if (ip)
        copy.encoderIp = *ip;
    if (shown)
        copy.visible = *shown;
    return copy;
}

QString Ip694Source::effectiveStreamAddr() const
{
    if (!rtspUrl.isEmpty())
        return rtspUrl;
    return kind == Ip694SourceKind::tx ? defaultTxRtsp(encoderIp) : QString();
}

// A stream trusts the host in its URL before encoderIp, an encoder the other way round; each falls
// back to the other value.
QString Ip694Source::streamDestIp() const
{
    if (kind == Ip694SourceKind::stream)
        return hostFromRtsp(rtspUrl).value_or(encoderIp);
    if (!encoderIp.isEmpty())
        return encoderIp;
    return hostFromRtsp(rtspUrl).value_or(QString());
}

// Taken ids are normalized before the comparison, because candidates are spelled in lower-case hex
// with dashes. The lowest free last byte from 02 to ff wins: with 02 and 03 taken, the result ends
// in 04.
QString Ip694Source::allocateSourceCid(const QStringList &taken, qint64 nowMs)
{
    QSet<QString> used;
    for (const QString &id : taken)
        if (!id.trimmed().isEmpty())
            used.insert(Ip694Allocate::normalizeChannelId(id));
    for (int n = 2; n <= 255; ++n) {
        const QString candidate = streamCidPrefix() + QStringLiteral("%1").arg(n, 2, 16, QChar(u'0'));
        if (!used.contains(candidate))
            return candidate;
    }
    if (nowMs < 0)
        nowMs = QDateTime::currentMSecsSinceEpoch();
    // Twelve zero-padded hex digits of the time plus "0002" make 16 digits, the length of an
    // eight-byte channel id.
    const QString stamp = QStringLiteral("%1").arg(nowMs, 12, 16, QChar(u'0')).left(12);
    return Ip694Allocate::normalizeChannelId(stamp + QStringLiteral("0002"));
}

QList<Ip694Source> Ip694Source::ensureStreamCids(const QList<Ip694Source> &sources, const QStringList &reserved)
{
    QStringList taken;
    QSet<QString> takenSet;
    auto take = [&](const QString &id) {
        if (!takenSet.contains(id)) {
            takenSet.insert(id);
            taken.append(id);
        }
    };
    for (const QString &id : reserved)
        if (!id.trimmed().isEmpty())
            take(Ip694Allocate::normalizeChannelId(id));
    // Encoder channels are claimed before any stream is looked at, so a clash moves the stream
    // wherever it stands in the list; an encoder's channel is never replaced by an invented one.
    for (const Ip694Source &s : sources)
        if (s.kind == Ip694SourceKind::tx && !s.encoderChannel.isEmpty())
            take(Ip694ChannelInput::commitEncoderChannel(s.encoderChannel));

    QList<Ip694Source> out;
    out.reserve(sources.size());
    for (const Ip694Source &s : sources) {
        if (s.kind == Ip694SourceKind::stream) {
            // Among streams the earlier one keeps its id. If two both hold the id ending in 02 and
            // nothing else is taken, the first keeps it and the second gets 03.
            QString channel = normalizedOrEmpty(s.encoderChannel);
            if (channel.isEmpty() || takenSet.contains(channel))
                channel = allocateSourceCid(taken);
            take(channel);
            out.append(s.copyWith(channel, hostFromRtsp(s.rtspUrl).value_or(s.encoderIp)));
        } else if (!s.encoderChannel.isEmpty()
                   && Ip694ChannelInput::commitEncoderChannel(s.encoderChannel) != s.encoderChannel) {
            out.append(s.copyWith(Ip694ChannelInput::commitEncoderChannel(s.encoderChannel)));
        } else {
            out.append(s);
        }
    }
    return out;
}

// A stream whose URL changed while its channel stayed the same loses that channel, so that
// ensureStreamCids gives it a new one. A channel that was changed along with the URL is kept.
Ip694Source Ip694Source::reconcileStreamUrlChange(const std::optional<Ip694Source> &previous, const Ip694Source &incoming)
{
    if (previous && previous->kind == Ip694SourceKind::stream && incoming.kind == Ip694SourceKind::stream
        && previous->rtspUrl != incoming.rtspUrl && !incoming.encoderChannel.isEmpty()
        && incoming.encoderChannel == previous->encoderChannel)
        return incoming.copyWith(QString());
    return incoming;
}

QList<Ip694Source> Ip694Source::reconcileLibrary(const QList<Ip694Source> &stored, const QList<Ip694Source> &edited)
{
    QHash<QString, Ip694Source> byId;
    for (const Ip694Source &s : stored)
        byId.insert(s.id, s);
    QList<Ip694Source> results;
    QStringList reserved;
    for (const Ip694Source &s : edited) {
        const auto it = byId.constFind(s.id);
        const std::optional<Ip694Source> old = it == byId.cend() ? std::nullopt : std::optional<Ip694Source>(*it);
        const Ip694Source merged = reconcileStreamUrlChange(old, s);
        // The old channel is reserved so the new URL cannot be handed the same id again: a stream
        // that leaves 02 gets 03 if that is free. Without this, 02 would be the lowest free id and
        // come straight back.
        if (s.kind == Ip694SourceKind::stream && old && old->rtspUrl != s.rtspUrl && !old->encoderChannel.isEmpty()
            && merged.encoderChannel.isEmpty())
            reserved.append(old->encoderChannel);
        results.append(merged);
    }
    return ensureStreamCids(results, reserved);
}

std::optional<QString> Ip694Source::hostFromRtsp(const QString &input)
{
    const QString url = input.trimmed();
    if (url.isEmpty())
        return std::nullopt;
    const QUrl parsed(url);
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    QString rest = url;
    if (rest.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    rest = rest.section(u'/', 0, 0);
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0)
        rest = rest.mid(at + 1);
    rest = rest.section(u':', 0, 0).trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

// A URL without a port, or with port 0, yields 554, the standard RTSP port.
int Ip694Source::destPortFromRtsp(const QString &input)
{
    const QUrl parsed(input.trimmed());
    const int port = parsed.isValid() ? parsed.port() : -1;
    return port > 0 ? port : 554;
}

std::pair<QString, QString> Ip694Source::credentialsFromRtsp(const QString &input)
{
    const QString url = input.trimmed();
    if (url.isEmpty())
        return {};
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.userInfo().isEmpty())
        return {};
    const QString user = parsed.userName(QUrl::FullyDecoded);
    if (user.isEmpty())
        return {};
    return {user, parsed.password(QUrl::FullyDecoded)};
}

QString Ip694Source::streamAddrForBind(const QString &input)
{
    if (input.isEmpty())
        return input;
    const QString url = input.trimmed();
    QUrl parsed(url);
    if (!parsed.isValid() || parsed.userInfo().isEmpty())
        return url;
    if (parsed.scheme().isEmpty())
        parsed.setScheme(QStringLiteral("rtsp"));
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString Ip694Source::defaultTxRtsp(const QString &encoderIp)
{
    const QString ip = encoderIp.trimmed();
    return ip.isEmpty() ? QString() : QStringLiteral("rtsp://") + ip + QStringLiteral(":554/chn0/main");
}

QString Ip694Source::withoutPassword(const QString &url)
{
    const auto span = userInfoSpan(url);
    if (!span)
        return url;
    const qsizetype colon = url.indexOf(u':', span->first);
    if (colon < 0 || colon >= span->first + span->second)
        return url;
    return url.left(colon) + url.mid(span->first + span->second);
}

QString Ip694Source::withPassword(const QString &url, const QString &password)
{
    const auto span = userInfoSpan(url);
    if (!span || password.isEmpty())
        return url;
    const QString plain = withoutPassword(url);
    const auto userSpan = userInfoSpan(plain);
    if (!userSpan || userSpan->second == 0)
        return url;
    const qsizetype end = userSpan->first + userSpan->second;
    // Percent-encoding keeps '@', ':' and '/' in a password from being read as URL separators:
    // "p@ss" is written as "p%40ss".
    return plain.left(end) + u':' + QString::fromLatin1(QUrl::toPercentEncoding(password)) + plain.mid(end);
}

// Separators of any sort drop out, so dashes, colons and spaces are all accepted; digits past the
// sixteenth are cut off.
QString Ip694ChannelInput::hexOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text.toLower())
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))
            digits.append(c);
    return digits.left(16);
}

QString Ip694ChannelInput::formatChannelInput(const QString &text)
{
    return joinPairs(hexOnly(text), u'-');
}

std::pair<QString, int> Ip694ChannelInput::formatEditUpdate(const QString &, const QString &newText)
{
    const QString formatted = formatChannelInput(newText);
    return {formatted, int(formatted.size())};
}

QString Ip694ChannelInput::commitChannel(const QString &text)
{
    return normalizedOrEmpty(text);
}

QString Ip694ChannelInput::commitEncoderChannel(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString digits = hexOnly(trimmed);
    // Exactly 12 digits are taken as a bare MAC address and completed to a channel:
    // "AA:BB:CC:DD:EE:FF" becomes "aa-bb-cc-dd-ee-ff-00-01".
    if (digits.size() == 12)
        return joinPairs(digits, u'-') + QStringLiteral("-00-01");
    return Ip694Allocate::normalizeChannelId(trimmed);
}

// The reverse of that completion: the first six bytes of the channel are the MAC address, written
// with colons. Fewer than 12 digits give none.
std::optional<QString> Ip694ChannelInput::ethMacForWol(const QString &channelId)
{
    const QString digits = hexOnly(channelId);
    if (digits.size() < 12)
        return std::nullopt;
    return joinPairs(digits.left(12), u':');
}

} // namespace kelzo::kv751
