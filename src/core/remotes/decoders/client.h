#pragma once

// The clients of the stream decoders' CGI interface: every operation is one
// GET with its parameters in the query string and an XML reply. Reads throw
// (KelzoException, or HttpError from the transport); writes never throw and
// report through VlmCgiResult.
#include "core/remotes/decoders/digest_auth.h"
#include "core/remotes/decoders/layouts.h"
#include "core/remotes/decoders/records.h"

#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace kelzo {
class HttpClient;
}

namespace kelzo::decoders {

struct VlmCgiResult
{
    bool ok = true;
    std::optional<QString> message;   // absent on success

    static VlmCgiResult success() { return {}; }
    static VlmCgiResult fail(const QString &message) { return {false, message}; }
};

class VlmDecoderCgi
{
public:
    virtual ~VlmDecoderCgi() = default;
    virtual VlmDecoderCapabilities capabilities() const = 0;
    virtual QCoro::Task<VlmStatus> getStatus() = 0;
    virtual QCoro::Task<VlmVopos> getVopos() = 0;
    virtual QCoro::Task<VlmPlaylist> getPlaylist() = 0;
    virtual QCoro::Task<VlmCgiResult> setVopos(VlmVopos vopos) = 0;
    virtual QCoro::Task<VlmCgiResult> setPlaylist(VlmPlaylist playlist) = 0;
    // Playlist first, then geometry; stops at the first failure.
    virtual QCoro::Task<VlmCgiResult> applyLayoutPreset(VlmLayoutPreset preset) = 0;
    virtual QCoro::Task<VlmCgiResult> applyPlaylistUris(QStringList uris) = 0;
};

// Every operation over one GET of the model client.
class VlmDecoderCgiBase : public VlmDecoderCgi
{
public:
    QCoro::Task<VlmStatus> getStatus() override;
    QCoro::Task<VlmVopos> getVopos() override;
    QCoro::Task<VlmPlaylist> getPlaylist() override;
    QCoro::Task<VlmCgiResult> setVopos(VlmVopos vopos) override;
    QCoro::Task<VlmCgiResult> setPlaylist(VlmPlaylist playlist) override;
    QCoro::Task<VlmCgiResult> applyLayoutPreset(VlmLayoutPreset preset) override;
    QCoro::Task<VlmCgiResult> applyPlaylistUris(QStringList uris) override;

    // The reply body of one GET of `path` with `query` appended; throws for
    // a transport failure and every status but 2xx.
    virtual QCoro::Task<QString> httpGet(QString path, QueryEntries query = {}) = 0;
};

// Shared by both models: the HTTP client and the request target.
class VlmHttpClientBase : public VlmDecoderCgiBase
{
public:
    // The address may carry ":port"; blanks around it are dropped. The
    // credentials are used as given: an empty one is sent empty.
    VlmHttpClientBase(const QString &host, QString username, QString password);
    ~VlmHttpClientBase() override;

    QString baseUrl() const { return m_baseUrl; }

protected:
    // One GET of the target exactly as given, with the "Authorization"
    // header when one is given. A redirect comes back as the reply: it is
    // not followed.
    QCoro::Task<HttpResponse> sendGet(QByteArray target, QByteArray authorization);
    // The body of a 2xx reply; throws for any other status.
    static QString bodyOrThrow(const HttpResponse &reply, const QString &path, const QString &authFailure);
    static QByteArray targetOf(const QString &path, const QueryEntries &query);

    QString m_username;
    QString m_password;

private:
    QString m_baseUrl;
    std::shared_ptr<HttpClient> m_http;
};

class Vlm4417Client : public VlmHttpClientBase
{
public:
    Vlm4417Client(const QString &host, QString username, QString password);
    VlmDecoderCapabilities capabilities() const override { return VlmDecoderCapabilities::vlm4417(); }
    // Learns the challenge of a 401 and retries that request once with a
    // digest header; later requests carry a header from the start.
    QCoro::Task<QString> httpGet(QString path, QueryEntries query = {}) override;

private:
    std::shared_ptr<DigestAuth> m_digest;
};

class Vlm581Client : public VlmHttpClientBase
{
public:
    Vlm581Client(const QString &host, QString username, QString password);
    VlmDecoderCapabilities capabilities() const override { return VlmDecoderCapabilities::vlm581(); }
    // Every request carries Basic credentials from the start.
    QCoro::Task<QString> httpGet(QString path, QueryEntries query = {}) override;

private:
    QByteArray m_basic;
};

// Stands in for a decoder at the demo address: records in memory, no I/O.
// The client of a decoder record: the demo client at the demo address, else
// the model's own (kind "-19" the VLM-4417, "-20" the VLM-581).
std::unique_ptr<VlmDecoderCgi> makeDecoderClient(const QString &kind, const QString &address, const QString &username,
                                                 const QString &password);

class FakeVlmDecoderCgi : public VlmDecoderCgi
{
public:
    explicit FakeVlmDecoderCgi(VlmDecoderCapabilities caps);
    VlmDecoderCapabilities capabilities() const override { return m_caps; }
    QCoro::Task<VlmStatus> getStatus() override;
    QCoro::Task<VlmVopos> getVopos() override;
    QCoro::Task<VlmPlaylist> getPlaylist() override;
    QCoro::Task<VlmCgiResult> setVopos(VlmVopos vopos) override;
    QCoro::Task<VlmCgiResult> setPlaylist(VlmPlaylist playlist) override;
    QCoro::Task<VlmCgiResult> applyLayoutPreset(VlmLayoutPreset preset) override;
    QCoro::Task<VlmCgiResult> applyPlaylistUris(QStringList uris) override;

private:
    VlmDecoderCapabilities m_caps;
    VlmStatus m_status;
    VlmPlaylist m_playlist;
    VlmVopos m_vopos;
};

} // namespace kelzo::decoders
