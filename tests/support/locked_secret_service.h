#pragma once

// A desktop secret service that runs but refuses every request while it is
// locked, as a locked keyring whose unlock prompt was dismissed does, and
// keeps what it is given in memory once unlocked. It can also hold its
// answers back (a prompt nobody answers yet), answer a locked request with
// no answer in time, and take writes it then forgets; it counts what it is
// asked.
#include "core/common/keyed_turns.h"
#include "platform/secret_store.h"

#include <QCoro/QCoroSignal>
#include <QHash>

namespace kelzo::test {

class LockedSecretService : public SecretService
{
public:
    QCoro::Task<SecretServiceReply> read(const QString &name) override
    {
        ++reads;
        co_await held();
        if (locked)
            co_return refusal();
        if (!kept.contains(name))
            co_return notFound();
        co_return SecretServiceReply{SecretServiceReply::Error::none, {}, kept.value(name)};
    }
    QCoro::Task<SecretServiceReply> write(const QString &name, const QByteArray &secret) override
    {
        ++writes;
        co_await held();
        if (locked)
            co_return refusal();
        if (keepsWrites)
            kept.insert(name, secret);
        co_return SecretServiceReply{};
    }
    QCoro::Task<SecretServiceReply> remove(const QString &name) override
    {
        ++removes;
        co_await held();
        if (locked)
            co_return refusal();
        if (kept.remove(name) == 0)
            co_return notFound();
        co_return SecretServiceReply{};
    }
    QCoro::Task<bool> reachable() override { co_return true; }

    // Lets the requests held back answer.
    void answer()
    {
        answering = true;
        Q_EMIT m_gate.opened();
    }

    bool locked = true;
    // What a locked service answers: a refusal, or no answer in time.
    SecretServiceReply::Error lockedAnswer = SecretServiceReply::Error::accessDenied;
    // False: every request waits until answer().
    bool answering = true;
    // False: a write is answered as taken but nothing is kept.
    bool keepsWrites = true;
    QHash<QString, QByteArray> kept;
    int reads = 0;
    int writes = 0;
    int removes = 0;

private:
    QCoro::Task<> held()
    {
        while (!answering)
            co_await qCoro(&m_gate, &TurnGate::opened);
    }
    SecretServiceReply refusal() const
    {
        if (lockedAnswer == SecretServiceReply::Error::noAnswer)
            return SecretServiceReply{lockedAnswer, QStringLiteral("no answer"), {}};
        return SecretServiceReply{lockedAnswer, QStringLiteral("The collection is locked"), {}};
    }
    static SecretServiceReply notFound()
    {
        return SecretServiceReply{SecretServiceReply::Error::entryNotFound, QStringLiteral("Entry not found"), {}};
    }
    TurnGate m_gate;
};

} // namespace kelzo::test
