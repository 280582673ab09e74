/*
 * Serves reads, writes and removals from one hash that a test can also fill or inspect directly,
 * with a flag that makes all three fail.
 */
#pragma once

// A secret store that keeps its secrets in memory, installed in the context
// of one test.
#include "core/app/app_context.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"

#include <QHash>
#include <memory>

namespace kelzo::test {

class MemorySecretStore : public SecretStore, public std::enable_shared_from_this<MemorySecretStore>
{
public:
    QCoro::Task<ReadResult> readSecret(const QString &name) override
    {
        // Checked before the lookup, so a name that is kept also reads as unavailable, not as
        // notFound.
        if (unavailable)
            co_return ReadResult{ReadStatus::unavailable, {}};
        if (!secrets.contains(name))
            co_return ReadResult{ReadStatus::notFound, {}};
        co_return ReadResult{ReadStatus::found, secrets.value(name)};
    }
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override
    {
        if (unavailable)
            co_return false;
        secrets.insert(name, secret);
        co_return true;
    }
    QCoro::Task<bool> removeSecret(const QString &name) override
    {
        if (unavailable)
            co_return false;
        // Removing a name that was never kept still answers true.
        secrets.remove(name);
        co_return true;
    }

    // Makes this the secret store of `context`.
    void registerIn(AppContext &context)
    {
        // shared_from_this() needs a shared_ptr that already owns this object; without one it
        // throws std::bad_weak_ptr.
        context.platform().registerService<SecretStore>(QStringLiteral("secret_store"),
                                                        std::shared_ptr<SecretStore>(shared_from_this()));
    }

    QHash<QString, QByteArray> secrets;
    // Can change mid-test: the secrets stay and are readable again once it is false.
    bool unavailable = false;
};

} // namespace kelzo::test
