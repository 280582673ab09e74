/*
 * Turns a listen configuration into running listeners and keeps them until they are stopped. A
 * start picks the bind addresses, makes and starts one listener for each, and hands the set to
 * m_servers only after the whole loop has ended. m_servers being non-empty is therefore the one
 * sign of a running endpoint, which a repeated start, the port query and the stop rely on.
 * Addresses that fail to bind are skipped and kept by name until the next attempt that gets past
 * the running check.
 */
#include "core/mcp/mcp_starter.h"

#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"

#include <QNetworkInterface>
#include <cstdio>
#include <vector>

namespace kelzo {

namespace {

// The flush puts each line out at once, even when the stream is a pipe or a file and would
// otherwise be buffered.
void writeLine(FILE *stream, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

McpStarter::McpStarter() = default;

McpStarter::~McpStarter() = default;

std::unique_ptr<McpHttpServer> McpStarter::makeListener(int port, std::optional<QString> host,
                                                        const McpListenConfig &config)
{
    if (m_factory)
        return m_factory(port, std::move(host), config.user, config.password);
    return std::make_unique<McpHttpServer>(port, std::move(host), config.user, config.password);
}

QCoro::Task<std::optional<int>> McpStarter::start(std::shared_ptr<McpServer> server, McpListenConfig config)
{
    // This comes before the failure list is cleared, so a repeated start leaves the failures of
    // the running attempt readable.
    if (!m_servers.empty())
        co_return m_servers.front()->boundPort();
    m_bindFailures.clear();
    // Port 0 is refused as well, so the system is never asked to pick a free port.
    if (config.port < 1 || config.port > 65535) {
        writeLine(stderr, QStringLiteral("[mcp] invalid port %1").arg(config.port));
        co_return std::nullopt;
    }
    QList<std::optional<QString>> addresses;
    const QStringList specific = config.specificHosts();
    if (config.bindAll() || specific.isEmpty())
        addresses.append(std::nullopt);
    else
        for (const QString &h : specific)
            addresses.append(h);

    // Held locally so that an exception leaves m_servers empty and a later start can try again.
    std::vector<std::unique_ptr<McpHttpServer>> started;
    try {
        for (const std::optional<QString> &address : addresses) {
            const QString shown = address.value_or(QStringLiteral("0.0.0.0"));
            auto listener = makeListener(config.port, address, config);
            // A false return is a bind failure and costs only this address: with two hosts of
            // which one fails, the start still succeeds with one listener.
            if (!listener->start(server)) {
                m_bindFailures.append(shown);
                // An address with a colon is IPv6 and gets brackets, so ::1 on port 8080 reads
                // [::1]:8080 and the port stays distinct.
                writeLine(stderr, QStringLiteral("[mcp] failed to bind %1:%2 — skipping that address")
                                      .arg(shown.contains(u':') ? u'[' + shown + u']' : shown)
                                      .arg(config.port));
                continue;
            }
            writeLine(stdout, QStringLiteral("[mcp] kelzo-control MCP on %1 (Basic)").arg(listener->endpointUrl()));
            started.push_back(std::move(listener));
        }
    } catch (...) {
        // Nothing records these listeners once the error leaves here.
        for (auto &listener : started)
            listener->stop();
        throw;
    }
    if (started.empty()) {
        writeLine(stderr, QStringLiteral("[mcp] no listeners bound on port %1 — MCP endpoint disabled").arg(config.port));
        co_return std::nullopt;
    }
    m_servers = std::move(started);
    co_return m_servers.front()->boundPort();
}

QCoro::Task<> McpStarter::stop()
{
    // Emptying m_servers first means the endpoint counts as stopped even when a listener throws
    // below.
    std::vector<std::unique_ptr<McpHttpServer>> running = std::exchange(m_servers, {});
    std::exception_ptr first;
    // A throwing listener must not keep the rest running, so the first exception is held back
    // until all have been asked to stop.
    for (auto &listener : running) {
        try {
            listener->stop();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
    co_return;
}

std::optional<int> McpStarter::listeningPort() const
{
    if (m_servers.empty())
        return std::nullopt;
    return m_servers.front()->boundPort();
}

QStringList listMcpBindCandidateAddresses()
{
    QStringList out;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        const QString text = address.toString();
        // The same address can sit on more than one interface.
        if (!out.contains(text))
            out.append(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace kelzo
