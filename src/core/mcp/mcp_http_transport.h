#pragma once

// One listener of the agent endpoint: POST "/mcp" with HTTP Basic, JSON-RPC
// bodies of at most 1,048,576 bytes, plain JSON answers. Browser pages from
// other origins are refused, so a page cannot reach the endpoint through a
// rebound host name.
#include "core/services/server/http_server.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace kelzo {

class McpServer;

constexpr qint64 kMcpMaxBodyBytes = 1048576;

class McpHttpServer
{
public:
    McpHttpServer(int port, std::optional<QString> host, QString user, QString password);
    virtual ~McpHttpServer();
    McpHttpServer(const McpHttpServer &) = delete;
    McpHttpServer &operator=(const McpHttpServer &) = delete;

    // False when the address cannot be bound or is not an address literal.
    // Throws KelzoException for empty credentials: the endpoint never serves
    // without a login.
    virtual bool start(std::shared_ptr<McpServer> server);
    // Drops open connections too.
    void stop();
    std::optional<int> boundPort() const;
    // The bound address as text, "0.0.0.0" for all IPv4 interfaces.
    QString boundHostText() const;
    // Where an agent reaches it: "http://127.0.0.1:8090/mcp", an IPv6
    // address in brackets ("http://[::1]:8090/mcp").
    QString endpointUrl() const;
    // What one agent may leave the endpoint holding (tests make the windows
    // short); taken at the next start.
    void setClientLimits(const HttpClientLimits &limits) { m_clientLimits = limits; }

    // Requests served at once; more are refused with 503. A request whose
    // client has gone, or has ended its side of the connection, no longer
    // counts, even while its tool still finishes.
    static constexpr int kMaxRequestsInFlight = 64;
    int requestsInFlight() const { return *m_inFlight; }
    // Bodies holding a tool call, counted until their tool ends whether their
    // client stays or not; a tool call beyond them is refused with 503, so
    // clients that drop slow calls and ask again cannot start work without
    // limit. Other requests are served meanwhile.
    static constexpr int kMaxToolCallsRunning = kMaxRequestsInFlight;
    int toolCallsRunning() const { return *m_toolCalls; }

private:
    int m_port;
    std::optional<QString> m_host;
    QString m_user;
    QString m_password;
    std::unique_ptr<HttpServer> m_http;
    HttpClientLimits m_clientLimits;
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
    std::shared_ptr<int> m_toolCalls = std::make_shared<int>(0);
};

// The endpoint's address for an agent's configuration: an IPv6 host in
// brackets, as a URL takes it.
QString mcpEndpointUrl(const QString &host, int port);

bool mcpCheckBasicAuth(const std::optional<QByteArray> &header, const QString &user, const QString &password);
// SHA-256 of both texts compared in constant time.
bool mcpSecureEquals(const QString &a, const QString &b);
// No Origin (agents that are not browsers), or a page served from this
// machine's loopback.
bool mcpOriginAllowed(const std::optional<QByteArray> &origin);

} // namespace kelzo
