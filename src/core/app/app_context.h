#pragma once

// Everything one running instance of the program owns: its folders, its
// stores, the catalog, the network services and the servers. The program makes
// one in main(); the headless agent and every test make their own, so two
// instances in one process never see each other's data. Pages, sessions,
// servers and tools are handed the context they work for.
#include <QObject>
#include <QString>
#include <memory>

namespace kelzo {

class AppMcpAppContext;
class LegacyDbManager;
class WebConfigServer;
namespace kv719 {
class StreamCache;
}

struct AppContextOptions {
    // Root of the application's folders; empty: the user's standard locations.
    QString root;
    // Folder of the shipped data files; empty: the installed one.
    QString dataRoot;
};

class AppContext : public QObject
{
    Q_OBJECT
public:
    explicit AppContext(AppContextOptions options = {}, QObject *parent = nullptr);
    ~AppContext() override;

    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const AppContextOptions &options() const { return m_options; }

    // --- stores: the key-value boxes, the device store, the settings store ---

    // --- platform, catalog and screens ---

    // --- network services and device access ---

    kv719::StreamCache &streamCache();

    // --- agent, servers and sync ---

    LegacyDbManager &legacyDb();

    WebConfigServer &webConfig();

    AppMcpAppContext &agent();

private:
    AppContextOptions m_options;

    // --- owned stores ---

    // --- owned platform, catalog and screen state ---

    // --- owned network services ---

    // --- owned agent, servers and sync ---

};

} // namespace kelzo
