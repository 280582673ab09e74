#pragma once

// The HTTP transport of layout commands: regular commands (URL from the
// target, or from address, port and payload) and advanced ones (curl or fetch
// text), one-shot or managed, over the per-endpoint clients of the HTTP
// connection manager. Managed replies are checked for login demands, which
// park the command, and turned into one-line result texts.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/http/curl_request.h"
#include "core/layout/exec/http/http_connection_manager.h"
#include "core/services/http/http_types.h"

#include <QObject>
#include <QString>

namespace kelzo {
class AppPaths;
class SecretStore;
}

namespace kelzo::layout {

// Canonical header names ("content-TYPE" → "Content-Type", "referrer" →
// "Referer"); a later name that normalises alike replaces the value in place.
RequestHeaders normalizeHeaders(const RequestHeaders &headers);
QString normalizeHeaderName(const QString &part);
// The pattern as a case-insensitive regular expression; an invalid one is
// looked for as plain text.
bool matchesHttpReauthTrigger(const QString &text, const QString &pattern);
// The one-line result text of a managed reply.
QString parseHttpResponse(const HttpResponse &response, const QString &responseType, HttpMethod method);
// A JSON value as result texts show it: texts unquoted, "[a, b]", "{k: v}".
QString genericValueText(const Json &value);
QString kitHttpHostAndPathToUrl(const QString &host, const QString &path);
QString kitHttpPathToUrlPayload(const QString &path);

// Where an application instance keeps the cookies of layout HTTP endpoints:
// the private support folder, never the user's documents.
QString httpCookieRoot(const AppPaths &paths);

class HttpCommandTransport : public QObject, public CommandTransport
{
    Q_OBJECT
public:
    // Cookies go to one folder per endpoint under `cookieRoot`; Basic
    // passwords to `secrets`.
    HttpCommandTransport(QString cookieRoot, SecretStore *secrets, QObject *parent = nullptr);

    Protocol protocol() const override { return Protocol::http; }
    quint16 defaultPort() const override { return 80; }
    // Loads the HTTP sessions of the layout the command runs for, when it
    // has some and another layout's are loaded, then sends.
    QCoro::Task<CommandResponse> send(CommandRequest request) override;
    // The result text with the reply's status and body (none for one-shot sends).
    QCoro::Task<CommandResponse> sendForResponse(LayoutCommand command, QString host, int port);

    HttpConnectionManager &connections() { return *m_connections; }

private:
    QCoro::Task<CommandResponse> sendRegular(LayoutCommand command, QString host, int port);
    QCoro::Task<CommandResponse> sendAdvanced(LayoutCommand command, QString host, int port);
    // Sends and, in managed mode, checks the reply; `connectionHost` and
    // `connectionPort` name the endpoint in a login demand.
    QCoro::Task<CommandResponse> exchange(const LayoutCommand &command, HttpMethod method, QUrl url,
                                  std::optional<QByteArray> body, HttpHeaders headers, QString connectionHost,
                                  int connectionPort, bool advanced);

    HttpConnectionManager *m_connections;
};

} // namespace kelzo::layout
