#pragma once

// What the steps of one RemoteBrandDiscovery share, and the pieces its files
// use among themselves. Each running step holds the state, so a step that
// outlives its page still ends cleanly.
#include "core/remotes/discovery/discovered_host_index.h"
#include "core/remotes/discovery/remote_brand_discovery.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <vector>

namespace kelzo {
class HttpClient;
}

namespace kelzo::discovery {

struct DiscoveryState
{
    DiscoveryState(DeviceData &d, AppData &s, const NetworkInfo *n, DnsSdBrowser *b)
        : devices(d), settings(s), network(n), dnsSd(b) {}

    DeviceData &devices;
    AppData &settings;
    const NetworkInfo *network;
    DnsSdBrowser *dnsSd;
    std::shared_ptr<HttpClient> http;
    RemoteSsdpClient ssdp;
    RemoteBrandDiscovery::TclDiscover tclDiscover;
    RemoteBrandDiscovery::Ip694BroadcastScan ip694Scan;
    RemoteBrandDiscovery::AppleTvBrowse appleTvBrowse;
};

using State = std::shared_ptr<DiscoveryState>;

namespace detail {

inline constexpr int kMaxProbesInFlight = 6;

// Probes one host as its kind says; never throws (a failure is "not reachable").
QCoro::Task<RemoteDiscoveredHost> enrich(State state, QString kind, RemoteDiscoveredHost host);
// Remembers the hosts that answered; with `dropUnanswered` first forgets the
// addresses that were probed and did not answer.
QCoro::Task<void> rememberResult(State state, QString kind, QList<RemoteDiscoveredHost> result, bool dropUnanswered);

// The tag of the first stored record of the kind at the address ("saved"
// when it has none), else the tag the index holds for the address.
std::optional<QString> addedTagFor(const DiscoveryState &state, const QString &kind, const QString &ip,
                                   const DiscoveredHostIndex &index);

void tell(const RemoteBrandDiscovery::FoundCallback &onFound, const RemoteDiscoveredHost &host);

// Runs the action over the items, at most `limit` at a time, and answers the
// results in the order of the items. A failing action ends only its worker;
// the first failure is thrown once all workers have ended.
template <typename T, typename R>
QCoro::Task<QList<R>> mapConcurrent(QList<T> items, std::function<QCoro::Task<R>(T)> action,
                                    int limit = kMaxProbesInFlight)
{
    if (items.isEmpty())
        co_return QList<R>();
    struct Run
    {
        QList<T> items;
        QList<std::optional<R>> results;
        std::function<QCoro::Task<R>(T)> action;
        qsizetype next = 0;
        std::exception_ptr error;
    };
    auto run = std::make_shared<Run>();
    run->items = std::move(items);
    run->results.resize(run->items.size());
    run->action = std::move(action);
    const auto worker = [](std::shared_ptr<Run> shared) -> QCoro::Task<> {
        for (;;) {
            const qsizetype i = shared->next++;
            if (i >= shared->items.size())
                co_return;
            try {
                QCoro::Task<R> running = shared->action(shared->items[i]);
                R result = co_await std::move(running);
                shared->results[i] = std::move(result);
            } catch (...) {
                if (!shared->error)
                    shared->error = std::current_exception();
                co_return;
            }
        }
    };
    std::vector<QCoro::Task<>> workers;
    const qsizetype started = std::min<qsizetype>(limit, run->items.size());
    for (qsizetype w = 0; w < started; ++w)
        workers.push_back(worker(run));
    for (QCoro::Task<> &task : workers)
        co_await std::move(task);
    if (run->error)
        std::rethrow_exception(run->error);
    QList<R> results;
    results.reserve(run->results.size());
    for (const std::optional<R> &result : std::as_const(run->results))
        results << *result;
    co_return results;
}

} // namespace detail

} // namespace kelzo::discovery
