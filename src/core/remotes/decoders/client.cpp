/*
 * Talks to a decoder by HTTP GET, or keeps records in memory at the demo address, behind one
 * interface. An operation builds a path and query, awaits the model client's httpGet, then parses
 * the XML or turns an exception into a VlmCgiResult; beneath it, sendGet issues the request and
 * bodyOrThrow judges the status. The two models differ in authentication: one answers a Digest
 * challenge, the other sends fixed Basic credentials. Presets and address lists are applied by
 * reading the current record, changing it in memory and writing it back.
 */
#include "core/remotes/decoders/client.h"

#include "core/common/error_text.h"
#include "core/data/device_item.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/remotes/decoders/digest_auth.h"
#include "core/services/http/http_client.h"

#include <QStringList>
#include <QUrl>

namespace kelzo::decoders {

namespace {

constexpr int kConnectTimeout_ms = 8000;
constexpr int kReceiveTimeout_ms = 12000;

// T cannot be deduced from the arguments, so callers name it. The parser's error text ends up in
// the exception, which the getters let through and which applyLayoutPreset and applyPlaylistUris
// turn into a failed result.
template <typename T, typename Parse>
T parsedOrThrow(const QString &body, Parse parse)
{
    QString error;
    std::optional<T> value = parse(body, &error);
    if (!value)
        throw KelzoException(QStringLiteral("Unreadable XML reply: %1").arg(error));
    return std::move(*value);
}

} // namespace

// ---- operations over httpGet ----------------------------------------------

QCoro::Task<VlmStatus> VlmDecoderCgiBase::getStatus()
{
    const QString path = QStringLiteral("/get_status");
    const QString body = co_await httpGet(path);
    co_return parsedOrThrow<VlmStatus>(body, VlmDecoderXml::parseStatus);
}

QCoro::Task<VlmVopos> VlmDecoderCgiBase::getVopos()
{
    const QString path = QStringLiteral("/get_vopos");
    const QString body = co_await httpGet(path);
    co_return parsedOrThrow<VlmVopos>(body, VlmDecoderXml::parseVopos);
}

QCoro::Task<VlmPlaylist> VlmDecoderCgiBase::getPlaylist()
{
    const QString path = QStringLiteral("/get_playlist");
    const QString body = co_await httpGet(path);
    co_return parsedOrThrow<VlmPlaylist>(body, VlmDecoderXml::parsePlaylist);
}

// Success means a 2xx status and no more: the reply body is not looked at. The query is built
// inside the try, so an exception there is reported in the result too.
QCoro::Task<VlmCgiResult> VlmDecoderCgiBase::setVopos(VlmVopos vopos)
{
    try {
        // Arguments named: GCC 12 mishandles temporaries in awaited calls.
        const QString path = QStringLiteral("/set_vopos");
        const QueryEntries query = VlmDecoderRmw::toSetVoposQuery(vopos, capabilities());
        co_await httpGet(path, query);
    } catch (const std::exception &e) {
        co_return VlmCgiResult::fail(QStringLiteral("set_vopos failed: ") + errorText(e));
    }
    co_return VlmCgiResult::success();
}

QCoro::Task<VlmCgiResult> VlmDecoderCgiBase::setPlaylist(VlmPlaylist playlist)
{
    try {
        const QString path = QStringLiteral("/set_playlist");
        const QueryEntries query = VlmDecoderRmw::toSetPlaylistQuery(playlist);
        co_await httpGet(path, query);
    } catch (const std::exception &e) {
        co_return VlmCgiResult::fail(QStringLiteral("set_playlist failed: ") + errorText(e));
    }
    co_return VlmCgiResult::success();
}

QCoro::Task<VlmCgiResult> VlmDecoderCgiBase::applyLayoutPreset(VlmLayoutPreset preset)
{
    try {
        const VlmPlaylist playlist = co_await getPlaylist();
        const VlmPlaylist nextPlaylist = VlmDecoderRmw::applyPresetPlaylist(playlist, preset);
        const VlmCgiResult result = co_await setPlaylist(nextPlaylist);
        if (!result.ok)
            co_return result;
        // The geometry is read after the playlist write, so the preset is laid over what the
        // device reports then, not over a copy from before.
        const VlmVopos vopos = co_await getVopos();
        const VlmVopos nextVopos = VlmDecoderRmw::applyPreset(vopos, preset);
        const VlmCgiResult result2 = co_await setVopos(nextVopos);
        if (result2.ok)
            co_return result2;
        // The playlist write has already succeeded and is not taken back, so the message names the
        // window count it was made for. With wndnum 4 it begins "set_vopos failed after wnd=4: ",
        // followed by the text from setVopos.
        co_return VlmCgiResult::fail(QStringLiteral("set_vopos failed after wnd=%1: %2")
                                         .arg(preset.wndnum)
                                         .arg(result2.message.value_or(QString())));
    } catch (const std::exception &e) {
        co_return VlmCgiResult::fail(QStringLiteral("applyLayoutPreset failed: ") + errorText(e));
    }
}

QCoro::Task<VlmCgiResult> VlmDecoderCgiBase::applyPlaylistUris(QStringList uris)
{
    VlmPlaylist playlist;
    try {
        playlist = co_await getPlaylist();
    } catch (const std::exception &e) {
        co_return VlmCgiResult::fail(QStringLiteral("applyPlaylistUris failed: ") + errorText(e));
    }
    const VlmPlaylist next = VlmDecoderRmw::replaceAllUris(playlist, uris);
    // Needs no try of its own, because setPlaylist turns a failed request into a result.
    co_return co_await setPlaylist(next);
}

// ---- HTTP clients -------------------------------------------------------------

VlmHttpClientBase::VlmHttpClientBase(const QString &host, QString username, QString password)
    : m_username(std::move(username)), m_password(std::move(password)),
      m_baseUrl(DeviceEndpoint::of(host.trimmed()).url(QString()))
{
    // With no redirects allowed, a 3xx surfaces in sendGet instead of leading the request on to
    // another target.
    HttpClient::Defaults defaults;
    defaults.connectTimeout_ms = kConnectTimeout_ms;
    defaults.receiveTimeout_ms = kReceiveTimeout_ms;
    defaults.maxRedirects = 0;
    m_http = std::make_shared<HttpClient>(std::move(defaults));
}

VlmHttpClientBase::~VlmHttpClientBase() = default;

QByteArray VlmHttpClientBase::targetOf(const QString &path, const QueryEntries &query)
{
    // Everything outside the query's own encoding is ASCII already.
    return VlmDecoderRmw::pathWithQuery(path, query).toUtf8();
}

QCoro::Task<HttpResponse> VlmHttpClientBase::sendGet(QByteArray target, QByteArray authorization)
{
    // Built from the encoded bytes so that the target on the wire is the one
    // a digest was computed over.
    const QUrl url = QUrl::fromEncoded(m_baseUrl.toUtf8() + target, QUrl::StrictMode);
    HttpOptions options;
    if (!authorization.isEmpty())
        options.headers.append({QByteArrayLiteral("Authorization"), authorization});
    try {
        const QByteArray method = QByteArrayLiteral("GET");
        // The co_await has to stand inside the try: handing the task on unawaited would let its
        // HttpError pass this handler by.
        co_return co_await HttpClient::send(m_http, method, url, QByteArray(), std::move(options));
    } catch (const HttpError &e) {
        // With no redirect allowed, a 3xx ends as this error; it is the reply.
        if (e.kind() == HttpErrorKind::tooManyRedirects && e.response())
            co_return *e.response();
        throw;
    }
}

// 401 is tested first so that each client can give its own text. A 302 handed back by sendGet
// falls to the second test and becomes, for example, "HTTP 302 for /get_status". Both errors carry
// the reply, and the second names the path without its query.
QString VlmHttpClientBase::bodyOrThrow(const HttpResponse &reply, const QString &path, const QString &authFailure)
{
    if (reply.statusCode == 401)
        throw HttpError(HttpErrorKind::badResponse, authFailure, QByteArrayLiteral("GET"), reply.url, reply);
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        throw HttpError(HttpErrorKind::badResponse, QStringLiteral("HTTP %1 for %2").arg(reply.statusCode).arg(path),
                        QByteArrayLiteral("GET"), reply.url, reply);
    }
    return reply.text();
}

// The parameters are moved into the base, so the digest is built from the members, which the base
// has filled by then.
Vlm4417Client::Vlm4417Client(const QString &host, QString username, QString password)
    : VlmHttpClientBase(host, std::move(username), std::move(password)),
      m_digest(std::make_shared<DigestAuth>(m_username, m_password))
{
}

QCoro::Task<QString> Vlm4417Client::httpGet(QString path, QueryEntries query)
{
    // One encoded target serves the digest and both sends, since a digest computed over other
    // bytes than those requested would be refused.
    const QByteArray target = targetOf(path, query);
    const std::shared_ptr<DigestAuth> digest = m_digest;
    const QByteArray upFront = digest->authorizationFor("GET", target).value_or(QByteArray());
    HttpResponse reply = co_await sendGet(target, upFront);
    if (reply.statusCode == 401) {
        // Only a lone Digest challenge is answered; several (possibly joined
        // into one header value) mean no retry.
        QStringList challenges;
        int count = 0;
        for (const auto &[name, value] : reply.headers) {
            if (name.compare("www-authenticate", Qt::CaseInsensitive) == 0) {
                challenges.append(QString::fromUtf8(value));
                count += DigestAuth::challengeCount(challenges.last());
            }
        }
        if (count == 1 && challenges.first().trimmed().startsWith(QLatin1String("digest"), Qt::CaseInsensitive)) {
            // Also reached when a header went out up front and was refused, for example over an
            // expired nonce; the header is then computed again under the new challenge.
            digest->applyChallenge(challenges.first());
            if (const auto header = digest->authorizationFor("GET", target)) {
                try {
                    // There is one retry: a second 401 lands in reply and fails in bodyOrThrow. If
                    // the send throws, nothing is assigned and reply still holds the first 401.
                    reply = co_await sendGet(target, *header);
                } catch (const std::exception &) {
                    // The first 401 stands.
                }
            }
        }
    }
    co_return bodyOrThrow(reply, path, QStringLiteral("Digest auth failed (401)"));
}

// Built once, since the credentials stay the same for the client's life: name, colon and password
// as UTF-8 in Base64, so "a" and "b" give "Basic YTpi".
Vlm581Client::Vlm581Client(const QString &host, QString username, QString password)
    : VlmHttpClientBase(host, std::move(username), std::move(password)),
      m_basic("Basic " + (m_username + u':' + m_password).toUtf8().toBase64())
{
}

// A 401 is not retried, as the same header would go out again.
QCoro::Task<QString> Vlm581Client::httpGet(QString path, QueryEntries query)
{
    const QByteArray target = targetOf(path, query);
    const HttpResponse reply = co_await sendGet(target, m_basic);
    co_return bodyOrThrow(reply, path, QStringLiteral("Basic auth failed (401)"));
}

// Any kind other than the VLM-581's falls to the VLM-4417, so an unknown kind yields a client, not
// an error or null.
std::unique_ptr<VlmDecoderCgi> makeDecoderClient(const QString &kind, const QString &address,
                                                 const QString &username, const QString &password)
{
    const VlmDecoderCapabilities &caps =
        kind == VlmDecoderCapabilities::vlm581().kvId ? VlmDecoderCapabilities::vlm581() : VlmDecoderCapabilities::vlm4417();
    // Tested before the model, so that both models have a demo, which carries the capabilities
    // chosen above.
    if (address.trimmed() == kDemoAddress)
        return std::make_unique<FakeVlmDecoderCgi>(caps);
    if (kind == VlmDecoderCapabilities::vlm581().kvId)
        return std::make_unique<Vlm581Client>(address, username, password);
    return std::make_unique<Vlm4417Client>(address, username, password);
}

// ---- demo client -------------------------------------------------------------

FakeVlmDecoderCgi::FakeVlmDecoderCgi(VlmDecoderCapabilities caps) : m_caps(std::move(caps))
{
    m_status.version = QStringLiteral("demo");
    m_status.module = m_caps.modelLabel;
    m_status.vo = QStringLiteral("hdmi");
    m_status.wndnum = 1;
    m_status.deviceName = m_caps.modelLabel + QStringLiteral(" (demo)");
    m_playlist = VlmPlaylist{1, VlmLayoutPreset::padSlots({})};
    m_vopos = VlmVopos{1920, 1080, 1, 0, {}, {}};
    // All four windows fill the 1920 by 1080 screen with priorities 0 to 3; window 0 alone has
    // show 1, in line with the window count of 1.
    for (int i = 0; i < 4; ++i)
        m_vopos.windows.append(VlmWindowGeom{0, 0, 1920, 1080, i, i == 0 ? 1 : 0});
}

// The getters return copies, so a caller's edits reach the stored record only through a setter.
QCoro::Task<VlmStatus> FakeVlmDecoderCgi::getStatus() { co_return VlmStatus(m_status); }
QCoro::Task<VlmVopos> FakeVlmDecoderCgi::getVopos() { co_return VlmVopos(m_vopos); }
QCoro::Task<VlmPlaylist> FakeVlmDecoderCgi::getPlaylist() { co_return VlmPlaylist(m_playlist); }

QCoro::Task<VlmCgiResult> FakeVlmDecoderCgi::setVopos(VlmVopos vopos)
{
    m_vopos = std::move(vopos);
    co_return VlmCgiResult::success();
}

QCoro::Task<VlmCgiResult> FakeVlmDecoderCgi::setPlaylist(VlmPlaylist playlist)
{
    m_playlist = std::move(playlist);
    co_return VlmCgiResult::success();
}

// Same order as on a device, playlist then geometry, but the current records are at hand and need
// no request.
QCoro::Task<VlmCgiResult> FakeVlmDecoderCgi::applyLayoutPreset(VlmLayoutPreset preset)
{
    const VlmPlaylist nextPlaylist = VlmDecoderRmw::applyPresetPlaylist(m_playlist, preset);
    const VlmCgiResult result = co_await setPlaylist(nextPlaylist);
    if (!result.ok)
        co_return result;
    const VlmVopos nextVopos = VlmDecoderRmw::applyPreset(m_vopos, preset);
    co_return co_await setVopos(nextVopos);
}

QCoro::Task<VlmCgiResult> FakeVlmDecoderCgi::applyPlaylistUris(QStringList uris)
{
    const VlmPlaylist next = VlmDecoderRmw::replaceAllUris(m_playlist, uris);
    co_return co_await setPlaylist(next);
}

} // namespace kelzo::decoders
