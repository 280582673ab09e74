#pragma once

// A desktop secret service that runs but refuses every request while it is
// locked, as a locked keyring whose unlock prompt was dismissed does, and
// keeps what it is given in memory once unlocked.
#include "platform/secret_store.h"

#include <QHash>

namespace kelzo::test {

class LockedSecretService : public SecretService
{
public:
    QCoro::Task<SecretServiceReply> read(const QString &name) override
    {
        if (locked)
            co_return refusal();
        if (!kept.contains(name))
            co_return notFound();
        co_return SecretServiceReply{SecretServiceReply::Error::none, {}, kept.value(name)};
    }
    QCoro::Task<SecretServiceReply> write(const QString &name, const QByteArray &secret) override
    {
        if (locked)
            co_return refusal();
        kept.insert(name, secret);
        co_return SecretServiceReply{};
    }
    QCoro::Task<SecretServiceReply> remove(const QString &name) override
    {
        if (locked)
            co_return refusal();
        if (kept.remove(name) == 0)
            co_return notFound();
        co_return SecretServiceReply{};
    }
    QCoro::Task<bool> reachable() override { co_return true; }

    bool locked = true;
    QHash<QString, QByteArray> kept;

private:
    static SecretServiceReply refusal()
    {
        return SecretServiceReply{SecretServiceReply::Error::accessDenied, QStringLiteral("The collection is locked"), {}};
    }
    static SecretServiceReply notFound()
    {
        return SecretServiceReply{SecretServiceReply::Error::entryNotFound, QStringLiteral("Entry not found"), {}};
    }
};

} // namespace kelzo::test
