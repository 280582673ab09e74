/*
 * Talks ECP to one Roku over HTTP, building each address from path segments. Key presses of every
 * form end in keypressName, which like launchApp goes through post, where a status outside 200 to
 * 299 becomes an exception. The queries report instead of throwing: the channel list comes back
 * empty and a probe carries the failure in its result. The two XML parsers walk the document with
 * a stack of open elements and give nothing for a malformed one.
 */
#include "core/remotes/roku/roku_ecp_client.h"

#include "core/remotes/remote_error_text.h"
#include "core/remotes/roku/roku_ecp_map.h"
#include "core/services/http/http_client.h"

#include <QXmlStreamReader>
#include <stdexcept>

namespace kelzo::roku {

namespace {

// RFC 3986 path-segment characters besides the unreserved ones.
const QByteArray kSegmentKeeps = QByteArrayLiteral("!$&'()*+,;=:@");

HttpClient::Defaults ecpDefaults(const RokuEcpClient::Timing &timing)
{
    HttpClient::Defaults defaults;
    defaults.connectTimeout_ms = timing.step_ms;
    defaults.sendTimeout_ms = timing.step_ms;
    defaults.receiveTimeout_ms = timing.step_ms;
    // Zero leaves the field at its default instead of passing on a limit of 0 ms.
    if (timing.total_ms > 0)
        defaults.totalTimeout_ms = timing.total_ms;
    return defaults;
}

bool succeeded(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

bool isRokuControlRefused(const std::exception &error)
{
    // The cast gives null for other errors, such as a timeout, so only an answered 403 counts as a
    // refusal.
    const auto *status = dynamic_cast<const RokuEcpStatusError *>(&error);
    return status && status->status() == 403;
}

RokuEcpClient::RokuEcpClient(QString ipaddr) : RokuEcpClient(std::move(ipaddr), Timing()) {}

RokuEcpClient::RokuEcpClient(QString ipaddr, Timing timing)
    : m_address(std::move(ipaddr)), m_http(std::make_shared<HttpClient>(ecpDefaults(timing)))
{
}

QByteArray RokuEcpClient::encodedPath(const QStringList &segments)
{
    QByteArray path;
    // The slash is added outside the encoding, so one inside a segment cannot split the path:
    // {"keypress", "Lit_/"} gives "/keypress/Lit_%2F". An empty segment still adds its slash.
    for (const QString &segment : segments)
        path += '/' + QUrl::toPercentEncoding(segment, kSegmentKeeps);
    return path;
}

QUrl RokuEcpClient::uri(const QStringList &segments) const
{
    // An IPv6 address contains colons and needs brackets, or its end could not be told from the
    // port. IPv4 addresses, host names and addresses that already start with a bracket pass
    // unchanged.
    const QString host = m_address.contains(QLatin1Char(':')) && !m_address.startsWith(QLatin1Char('['))
                             ? QLatin1Char('[') + m_address + QLatin1Char(']')
                             : m_address;
    // The path is percent-encoded already. Strict parsing gives an invalid URL for a malformed
    // address, where the tolerant mode would try to correct it.
    return QUrl(QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(kPort)
                    + QString::fromLatin1(encodedPath(segments)),
                QUrl::StrictMode);
}

QString RokuEcpClient::appIconUrl(const QString &appId) const
{
    return uri({QStringLiteral("query"), QStringLiteral("icon"), appId}).toString(QUrl::FullyEncoded);
}

QString rokuIconBaseUrl(const RokuEcpClient &client)
{
    // The empty app id becomes an empty last segment, which leaves the closing slash an id can be
    // appended to.
    return client.appIconUrl(QString());
}

QCoro::Task<> RokuEcpClient::post(QString what, QStringList segments)
{
    // The local copy keeps the HTTP client alive through the wait; after it, only locals and
    // parameters are read.
    const std::shared_ptr<HttpClient> http = m_http;
    const QUrl url = uri(segments);
    // Every argument named: GCC 12 destroys temporaries of an awaited call twice.
    const QByteArray method("POST");
    const QByteArray body;
    const HttpOptions options;
    const HttpResponse response = co_await HttpClient::send(http, method, url, body, options);
    if (!succeeded(response.statusCode))
        throw RokuEcpStatusError(response.statusCode, QStringLiteral("Roku ECP %1 failed (%2) for %3")
                                                          .arg(what)
                                                          .arg(response.statusCode)
                                                          .arg(QString::fromLatin1(encodedPath(segments))));
}

QCoro::Task<> RokuEcpClient::keypress(RemoteKey key)
{
    // An unmapped key gives an empty name and fails here, with the key in the message, rather than
    // with the general text of keypressName.
    const QString name = RokuEcpMap::ecpName(key);
    if (name.isEmpty())
        throw RemoteError(RemoteErrorKind::unsupported,
                          QStringLiteral("Roku ECP has no mapping for RemoteKey.") + remoteKeyName(key));
    co_await keypressName(name);
}

QCoro::Task<> RokuEcpClient::keypressName(QString name)
{
    // Without this check an empty name would be posted to "/keypress/".
    if (name.isEmpty())
        throw RemoteError(RemoteErrorKind::unsupported, QStringLiteral("Roku ECP keypress name is empty"));
    // Named before the wait: GCC 12 mishandles temporaries inside an awaited call.
    const QString what = QStringLiteral("keypress");
    const QStringList segments{what, name};
    co_await post(what, segments);
}

QCoro::Task<> RokuEcpClient::keypressLiteral(QString character)
{
    // Counted in code points, because QString::size counts UTF-16 units: an emoji outside the
    // basic plane has size 2 but is one character.
    if (character.toUcs4().size() != 1)
        throw std::invalid_argument("keypressLiteral expects exactly one character");
    const QString name = QStringLiteral("Lit_") + character;
    co_await keypressName(name);
}

QCoro::Task<int> RokuEcpClient::keypressText(QString text)
{
    int sent = 0;
    // For "a", a newline and "b", the newline (code point 10) is skipped, two requests go out and
    // the result is 2. When a request fails, its exception ends the loop: the characters before it
    // have been typed, and their number is not reported.
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint < 32)
            continue;
        // Tested after the skip, so control characters do not use up the limit.
        if (sent >= kMaxTextCharacters)
            break;
        const QString character = QString::fromUcs4(&codePoint, 1);
        co_await keypressLiteral(character);
        ++sent;
    }
    co_return sent;
}

QCoro::Task<> RokuEcpClient::launchApp(QString appId)
{
    if (appId.isEmpty())
        throw RemoteError(RemoteErrorKind::unsupported, QStringLiteral("Roku ECP launch needs a non-empty app id"));
    const QString what = QStringLiteral("launch");
    const QStringList segments{what, appId};
    co_await post(what, segments);
}

QCoro::Task<QList<RokuApp>> RokuEcpClient::queryApps()
{
    const std::shared_ptr<HttpClient> http = m_http;
    const QUrl url = uri({QStringLiteral("query"), QStringLiteral("apps")});
    const QByteArray method("GET");
    const QByteArray body;
    const HttpOptions options;
    try {
        const HttpResponse response = co_await HttpClient::send(http, method, url, body, options);
        if (!succeeded(response.statusCode))
            co_return QList<RokuApp>();
        co_return parseAppsXml(response.text());
    } catch (const std::exception &) {
        co_return QList<RokuApp>();
    }
}

QCoro::Task<int> RokuEcpClient::probeStatus()
{
    const Probe probed = co_await probe();
    co_return probed.status;
}

QCoro::Task<RokuEcpClient::Probe> RokuEcpClient::probe()
{
    const std::shared_ptr<HttpClient> http = m_http;
    const QUrl url = uri({QStringLiteral("query"), QStringLiteral("device-info")});
    const QByteArray method("GET");
    const QByteArray body;
    const HttpOptions options;
    Probe probed;
    try {
        const HttpResponse response = co_await HttpClient::send(http, method, url, body, options);
        // Whatever status send returns, 403 included, counts as an answer and leaves `failure` at
        // none. When send throws, the status stays 0, which ping reads as not succeeded.
        probed.status = response.statusCode;
    } catch (const std::exception &error) {
        probed.failure = remotePeerFailure(error);
        probed.told = friendlyRemoteError(error, QStringLiteral("Roku"));
    }
    co_return probed;
}

QCoro::Task<bool> RokuEcpClient::ping()
{
    co_return succeeded(co_await probeStatus());
}

namespace {

// The text of elements as the reader walks the document: every open element
// being collected gets all text and CDATA inside it, descendants included.
struct OpenElement {
    // Index in `found` of the entry this element fills.
    qsizetype slot;
    QString text;
};

} // namespace

// An app takes its slot at the start tag, with the attributes, and gets its name from the trimmed
// text at the end tag. The result therefore keeps document order even if one app is nested in
// another and ends first.
QList<RokuApp> RokuEcpClient::parseAppsXml(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    QXmlStreamReader reader(text);
    // Slots in the order the elements start; the unusable ones stay empty.
    QList<std::optional<RokuApp>> found;
    QList<OpenElement> open;
    // Pushed at each start tag and popped at each end tag, so an end tag knows whether it closes
    // an app without comparing names. Skipping either for other elements would pair end tags with
    // the wrong entries.
    QList<bool> isApp; // per open element of any name
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const bool app = reader.name() == QLatin1String("app");
            isApp.append(app);
            if (!app)
                break;
            const QXmlStreamAttributes attributes = reader.attributes();
            const auto attribute = [&attributes](const char *name) -> std::optional<QString> {
                if (!attributes.hasAttribute(QLatin1String(name)))
                    return std::nullopt;
                return attributes.value(QLatin1String(name)).toString();
            };
            RokuApp entry;
            // A missing id becomes an empty one, and the end tag drops both alike. The three
            // optional attributes keep missing and empty apart.
            entry.id = attribute("id").value_or(QString());
            entry.version = attribute("version");
            entry.type = attribute("type");
            entry.subtype = attribute("subtype");
            found.append(entry);
            open.append({found.size() - 1, QString()});
            break;
        }
        case QXmlStreamReader::Characters:
            for (OpenElement &element : open)
                element.text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            if (isApp.isEmpty())
                break;
            const bool app = isApp.takeLast();
            if (!app || open.isEmpty())
                break;
            const OpenElement element = open.takeLast();
            // A slot is closed only once, so the entry still holds its value here.
            std::optional<RokuApp> &entry = found[element.slot];
            entry->name = element.text.trimmed();
            // Cleared in place, not removed: removal would shift the slots that outer open
            // elements still refer to.
            if (entry->id.isEmpty() || entry->name.isEmpty())
                entry.reset();
            break;
        }
        default:
            break;
        }
    }
    // An error anywhere discards the whole list, including apps read completely before it, so a
    // reply cut short does not pass for a shorter channel list.
    if (reader.hasError())
        return {};
    QList<RokuApp> apps;
    for (const std::optional<RokuApp> &entry : found)
        if (entry)
            apps.append(*entry);
    return apps;
}

RokuDeviceInfo RokuEcpClient::parseDeviceInfoXml(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    static const QStringList wanted{QStringLiteral("user-device-name"), QStringLiteral("friendly-device-name"),
                                    QStringLiteral("model-name"), QStringLiteral("friendly-model-name"),
                                    QStringLiteral("serial-number")};
    QHash<QString, QString> values;
    QList<QPair<QString, QString>> open; // name, text so far
    QList<bool> collecting;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            // The first element of a name wins: a later one is ignored even when the first was
            // blank, since a blank value is stored too. An element nested in one of the same name
            // only adds its text to the outer one.
            const bool collect = wanted.contains(name) && !values.contains(name)
                                 && std::none_of(open.begin(), open.end(),
                                                 [&name](const auto &element) { return element.first == name; });
            collecting.append(collect);
            if (collect)
                open.append({name, QString()});
            break;
        }
        case QXmlStreamReader::Characters:
            for (auto &element : open)
                element.second += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // The order of the tests matters: the flag has to be popped for every end tag,
            // collected or not, to keep `collecting` in step with the depth. Testing `open` first
            // would skip the pop whenever nothing is being collected.
            if (!collecting.isEmpty() && collecting.takeLast() && !open.isEmpty()) {
                const auto element = open.takeLast();
                values.insert(element.first, element.second.trimmed());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return {};
    // Missing and blank elements both give nothing, which is what lets the fallbacks below step
    // in.
    const auto value = [&values](const QString &name) -> std::optional<QString> {
        const QString v = values.value(name);
        return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
    };
    RokuDeviceInfo info;
    // The user's own name for the device comes first. With a blank "user-device-name" and a
    // "friendly-device-name" of "Den", the name is "Den".
    info.name = value(QStringLiteral("user-device-name"));
    if (!info.name)
        info.name = value(QStringLiteral("friendly-device-name"));
    info.model = value(QStringLiteral("model-name"));
    if (!info.model)
        info.model = value(QStringLiteral("friendly-model-name"));
    info.serial = value(QStringLiteral("serial-number"));
    return info;
}

} // namespace kelzo::roku
