#pragma once

// A secret store that keeps its secrets in memory, installed for one test.
#include "platform/platform_services.h"
#include "platform/secret_store.h"

#include <QHash>
#include <memory>

namespace kelzo::test {

class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<ReadResult> readSecret(const QString &name) override
    {
        if (unavailable)
            co_return ReadResult{ReadStatus::Unavailable, {}};
        if (!secrets.contains(name))
            co_return ReadResult{ReadStatus::NotFound, {}};
        co_return ReadResult{ReadStatus::Found, secrets.value(name)};
    }
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override
    {
        if (unavailable)
            co_return false;
        secrets.insert(name, secret);
        co_return true;
    }

    // Registers a fresh store and returns it.
    static std::shared_ptr<MemorySecretStore> install()
    {
        auto store = std::make_shared<MemorySecretStore>();
        PlatformServices::instance().registerService<SecretStore>(QStringLiteral("secret_store"), store);
        return store;
    }

    QHash<QString, QByteArray> secrets;
    bool unavailable = false;
};

} // namespace kelzo::test
