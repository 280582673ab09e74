#pragma once

// One application instance for a test: a fresh temporary root for its folders
// and stores, the shipped data folder, a secret store in memory, and the
// context that owns them. A test builds a family's objects from the context
// as the framework does, with every service.
#include "core/app/app_context.h"
#include "core/devices/framework/family_services.h"
#include "memory_secret_store.h"
#include "test_env.h"

#include <memory>

namespace kelzo {
class AppData;
class DeviceData;
class KvStore;
} // namespace kelzo

namespace kelzo::test {

class Sandbox
{
public:
    Sandbox() : m_root(std::make_unique<TestRoot>()), m_context(options(m_root->path()))
    {
        m_secrets->registerIn(m_context);
    }
    // An instance over a root the test already made; `secrets` is the store
    // an earlier instance over that root kept its keys in.
    explicit Sandbox(const QString &root, std::shared_ptr<MemorySecretStore> secrets = nullptr)
        : m_secrets(secrets ? std::move(secrets) : std::make_shared<MemorySecretStore>()), m_context(options(root))
    {
        m_secrets->registerIn(m_context);
    }

    // An instance that reads the shipped data files from `dataRoot`, a
    // test's own copy of them.
    struct OwnData
    {
        QString dataRoot;
    };
    explicit Sandbox(const OwnData &data)
        : m_root(std::make_unique<TestRoot>()), m_context(AppContextOptions{m_root->path(), data.dataRoot})
    {
        m_secrets->registerIn(m_context);
    }

    AppContext &context() { return m_context; }
    QString path() const { return m_context.options().root; }
    MemorySecretStore &secrets() { return *m_secrets; }
    std::shared_ptr<MemorySecretStore> sharedSecrets() const { return m_secrets; }

private:
    static AppContextOptions options(const QString &root)
    {
        return AppContextOptions{root, TestRoot::sourceDir() + QStringLiteral("/data")};
    }

    std::unique_ptr<TestRoot> m_root;
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    AppContext m_context;
};

// For tests of the stores: a temporary root that outlives the instances made
// over it, so a test can restart the instance (fresh) and find what the last
// one stored. start() in init(), stop() in cleanup().
class RestartableSandbox
{
public:
    void start()
    {
        m_root = std::make_unique<TestRoot>();
        m_secrets = std::make_shared<MemorySecretStore>();
        fresh();
    }
    void stop()
    {
        m_sandbox.reset();
        m_secrets.reset();
        m_root.reset();
    }
    // A new instance over the same folders, nothing open yet.
    void fresh()
    {
        m_sandbox.reset();
        m_sandbox = std::make_unique<Sandbox>(m_root->path(), m_secrets);
    }

    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }
    AppData &settings() { return context().settings(); }
    KvStore &kv() { return context().kv(); }
    QString rootPath() const { return m_root->path(); }
    // The keys of every instance over the root.
    MemorySecretStore &secrets() { return *m_secrets; }

private:
    std::unique_ptr<TestRoot> m_root;
    std::shared_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<Sandbox> m_sandbox;
};

} // namespace kelzo::test
