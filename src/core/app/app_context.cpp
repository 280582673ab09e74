#include "core/app/app_context.h"

#include "core/data/legacy_db_manager.h"
#include "core/devices/kv719/stream_cache.h"
#include "core/mcp/mcp_app_context_app.h"
#include "core/services/web_config/web_config_server.h"

namespace kelzo {

AppContext::AppContext(AppContextOptions options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // Services are made in dependency order: platform, stores, catalog,
    // network services, then the agent and the servers.

    // --- platform, catalog and screens ---

    // --- stores ---

    // --- network services and device access ---

    // --- agent, servers and sync ---

}

AppContext::~AppContext() = default;

LegacyDbManager &AppContext::legacyDb()
{
    return LegacyDbManager::instance();
}

WebConfigServer &AppContext::webConfig()
{
    return WebConfigServer::instance();
}

AppMcpAppContext &AppContext::agent()
{
    return AppMcpAppContext::instance();
}

kv719::StreamCache &AppContext::streamCache()
{
    return kv719::StreamCache::instance();
}

} // namespace kelzo
