#pragma once

// A DNS-SD browser without a network: each browse it starts is kept, and a
// test announces resolved services to the browses of a type.
#include "platform/dns_sd.h"
#include "platform/kelzo_exception.h"

#include <QList>
#include <QPointer>

namespace kelzo::test {

class FakeDnsSdBrowse : public DnsSdBrowse
{
public:
    explicit FakeDnsSdBrowse(QStringList types) : types(std::move(types)) {}
    void stop() override { stopped = true; }
    void announce(const DnsSdService &service) { Q_EMIT serviceResolved(service); }

    QStringList types;
    bool stopped = false;
};

class FakeDnsSdBrowser : public DnsSdBrowser
{
public:
    std::unique_ptr<DnsSdBrowse> startBrowse(const QStringList &types) override
    {
        ++started;
        if (failWith)
            throw KelzoException(*failWith);
        auto browse = std::make_unique<FakeDnsSdBrowse>(types);
        browses.append(browse.get());
        return browse;
    }

    // Announces to every live browse of the service's type; false when none runs.
    bool announce(const DnsSdService &service)
    {
        bool delivered = false;
        for (const auto &browse : std::as_const(browses)) {
            if (browse && !browse->stopped && browse->types.contains(service.type)) {
                browse->announce(service);
                delivered = true;
            }
        }
        return delivered;
    }

    int started = 0;
    std::optional<QString> failWith;
    QList<QPointer<FakeDnsSdBrowse>> browses;
};

} // namespace kelzo::test
