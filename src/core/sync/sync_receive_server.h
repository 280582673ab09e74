#pragma once

// The receiver of configuration sync of one application context: an HTTP
// server that takes a device list (POST /sync-receive) or one layout
// (POST /kv2/portable-layout) from a peer that holds this start's token. One
// owner ("ui" or "mcp") holds it at a time and supplies the handlers that
// decide what is applied.
#include "core/services/server/http_server.h"
#include "core/sync/sync_payload.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::sync {

using SyncHandler = std::function<QCoro::Task<SyncReceiveOutcome>(SyncRequestPayload)>;
using PortableLayoutHandler = std::function<QCoro::Task<Json>(Json)>;

class SyncReceiveServer
{
public:
    SyncReceiveServer();
    ~SyncReceiveServer();
    SyncReceiveServer(const SyncReceiveServer &) = delete;
    SyncReceiveServer &operator=(const SyncReceiveServer &) = delete;

    // Port 0 picks a free port (read it back with port()).
    bool start(int port, SyncHandler syncHandler, PortableLayoutHandler layoutHandler, const QString &owner);
    bool stop(const QString &owner);
    bool isRunning() const { return m_server != nullptr; }
    std::optional<int> port() const { return m_port; }
    std::optional<QString> owner() const { return m_owner; }
    std::optional<QString> token() const { return m_token; }
    // What one sender may leave the receiver holding (tests make the windows
    // short); taken at the next start.
    void setClientLimits(const HttpClientLimits &limits) { m_clientLimits = limits; }

private:
    void clear();
    bool tokenAccepted(const HttpExchange &ex) const;
    QCoro::Task<> handleSync(HttpExchangePtr ex);
    QCoro::Task<> handlePortableLayout(HttpExchangePtr ex);

    std::unique_ptr<HttpServer> m_server;
    std::optional<int> m_port;
    std::optional<QString> m_owner;
    SyncHandler m_syncHandler;
    PortableLayoutHandler m_layoutHandler;
    std::optional<QString> m_token;
    HttpClientLimits m_clientLimits;
};

} // namespace kelzo::sync
