/*
 * Works through a list of routes strictly in sequence: resolve the RX address, send the command,
 * query the channel's status, rate the result. Filtering comes first, then _runBulk hands each
 * entry to _applyOne or _clearOne and gathers one result per entry in the same order. Failures
 * become results instead of exceptions, so one bad route does not end the run. The tasks work on
 * copies of the context and entries, and the client is held through a guarded pointer because it
 * may go away while a run waits.
 */
#include "core/dante/dante_route_applier.h"

#include "core/common/error_text.h"
#include "platform/kelzo_exception.h"

#include <QHostAddress>
#include <QSet>
#include <algorithm>

// Tasks are created in statements of their own and awaited by name: GCC 12
// mishandles temporaries that live across a co_await in one expression.

namespace kelzo::dante {

namespace {

DanteRouteApplyItemResult failed(const DanteRouteEntry &entry, const QString &error)
{
    return {entry, false, DanteSubConfidence::unknown, error, std::nullopt};
}

// The RX device's address, parsed; throws with the reason otherwise.
QHostAddress rxAddress(const DanteRouteApplier::AddressResolver &resolve, const QString &rxDevice)
{
    // A missing resolver counts as no address. Both throws end up as the error text of the one
    // entry, through the catch in the caller.
    const std::optional<QString> text = resolve ? resolve(rxDevice) : std::nullopt;
    if (!text || text->trimmed().isEmpty())
        throw KelzoException(QStringLiteral("No IP for RX ") + rxDevice);
    QHostAddress address;
    if (!address.setAddress(text->trimmed()))
        throw KelzoException(QStringLiteral("Invalid IP address for RX %1: \"%2\"").arg(rxDevice, *text));
    return address;
}

// The guarded pointer turns null when the client is destroyed. Ask again before each command
// rather than keep the reference across a co_await, during which the client may be deleted.
DanteSubscriptionClient &clientOf(const QPointer<DanteSubscriptionClient> &client)
{
    if (!client)
        throw KelzoException(QStringLiteral("DanteSubscriptionClient is closed"));
    return *client;
}

} // namespace

// Counts commands that went out, whatever their confidence; a route rated mismatch is still ok.
int DanteRouteApplyResult::okCount() const
{
    return int(std::count_if(items.begin(), items.end(), [](const DanteRouteApplyItemResult &i) { return i.ok; }));
}

QMap<QString, DanteSubscription> DanteRouteApplyResult::toSubscriptionMap() const
{
    QMap<QString, DanteSubscription> map;
    // Walking in list order lets a later route replace an earlier one under the same key. Failed,
    // skipped and cancelled routes leave no entry, so the caller cannot mistake them for
    // subscriptions.
    for (const DanteRouteApplyItemResult &item : items) {
        if (!item.ok)
            continue;
        const DanteRouteEntry &e = item.entry;
        map.insert(e.key(), DanteSubscription{e.rxDevice, e.rxChannelId, e.txDevice, e.txChannel, item.confidence});
    }
    return map;
}

DanteRouteApplier::DanteRouteApplier(DanteSubscriptionClient *client, AddressResolver resolveAddress,
                                     DanteProtocolVersion version)
    : m_context{client, std::move(resolveAddress), version}
{
}

QCoro::Task<DanteRouteApplyResult> DanteRouteApplier::applyRoutes(QList<DanteRouteEntry> entries,
                                                                  IsCancelled isCancelled, OnProgress onProgress) const
{
    // Invalid routes vanish before the run and appear in neither the results nor the progress
    // total: ten entries with two invalid ones count up to 8.
    entries.removeIf([](const DanteRouteEntry &e) { return !e.isValid(); });
    return _runBulk(m_context, Action::make, std::move(entries), std::move(isCancelled), std::move(onProgress));
}

QCoro::Task<DanteRouteApplyResult> DanteRouteApplier::clearRoutes(QList<DanteRouteEntry> entries,
                                                                  IsCancelled isCancelled, OnProgress onProgress) const
{
    // Clearing needs only the RX side, a device name and a channel from 1 up. Empty TX names are
    // allowed and merely leave the rating without an expectation.
    entries.removeIf([](const DanteRouteEntry &e) { return e.rxDevice.isEmpty() || e.rxChannelId <= 0; });
    return _runBulk(m_context, Action::clear, std::move(entries), std::move(isCancelled), std::move(onProgress));
}

QCoro::Task<DanteRouteApplyResult> DanteRouteApplier::_runBulk(Context context, Action action,
                                                               QList<DanteRouteEntry> entries, IsCancelled isCancelled,
                                                               OnProgress onProgress)
{
    DanteRouteApplyResult result;
    // Both are kept per RX device, so an unreachable device does not hold back routes to the
    // others.
    QMap<QString, int> failuresInARow;
    QSet<QString> skipped;
    bool cancelled = false;
    const int total = int(entries.size());
    for (int i = 0; i < total; ++i) {
        const DanteRouteEntry &entry = entries.at(i);
        // Called before the outcome is known, and also for entries that are then cancelled or
        // skipped, so the position always reaches the total.
        if (onProgress)
            onProgress(i + 1, total, entry);
        // Cancelling is sticky: after the first true the callback is not asked again and each
        // remaining entry is listed as cancelled. A command already under way is finished first,
        // as the check comes between entries.
        if (cancelled || (isCancelled && isCancelled())) {
            cancelled = true;
            result.items.append(failed(entry, QStringLiteral("Cancelled")));
            continue;
        }
        if (skipped.contains(entry.rxDevice)) {
            result.items.append(failed(entry, QStringLiteral("Skipped: %1 hit %2 consecutive failures (device may be "
                                                             "unreachable)")
                                                  .arg(entry.rxDevice)
                                                  .arg(kMaxConsecutiveFailures)));
            continue;
        }
        // The entry is passed by value, so the task holds its own copy while it is suspended.
        QCoro::Task<DanteRouteApplyItemResult> one =
            action == Action::make ? _applyOne(context, entry) : _clearOne(context, entry);
        DanteRouteApplyItemResult item = co_await std::move(one);
        // Success sets the count back: fail, fail, ok, fail leaves it at 1. After three failures
        // in a row the device is skipped, so of five routes to it the last two are not sent.
        // Skipped entries do not reach this count.
        if (item.ok) {
            failuresInARow[entry.rxDevice] = 0;
        } else if (++failuresInARow[entry.rxDevice] >= kMaxConsecutiveFailures) {
            skipped.insert(entry.rxDevice);
        }
        result.items.append(std::move(item));
    }
    co_return result;
}

// Has two stages with different weight. An exception up to the end of the write makes the route
// failed; one in the status query only leaves the status empty, and the route stays ok.
QCoro::Task<DanteRouteApplyItemResult> DanteRouteApplier::_applyOne(Context context, DanteRouteEntry entry)
{
    DanteArcExchangeResult write;
    QHostAddress address;
    try {
        address = rxAddress(context.resolveAddress, entry.rxDevice);
        QCoro::Task<DanteArcExchangeResult> task = clientOf(context.client)
                                                       .makeSubscription(int(entry.rxChannelId), address,
                                                                         entry.txChannel, entry.txDevice,
                                                                         context.version);
        write = co_await std::move(task);
    } catch (const std::exception &e) {
        co_return failed(entry, errorText(e));
    }
    // Declared outside the try so that none remains when the query throws, which is how the rating
    // learns that no status was read.
    std::optional<DanteArcExchangeResult> status;
    try {
        QCoro::Task<DanteArcExchangeResult> task = clientOf(context.client).queryRxStatus(address, int(entry.rxChannelId));
        status = co_await std::move(task);
    } catch (const std::exception &) {
        // The write went out; the rating does without the status.
    }
    // The TX names are what the status is expected to show, and the write's own reply is rated
    // along with it.
    const DanteSubConfidence confidence = arc::confidenceForMake(status, entry.txChannel, entry.txDevice, write);
    co_return DanteRouteApplyItemResult{entry, true, confidence, std::nullopt, _debug(write, status)};
}

// Follows the same two stages as _applyOne, but the command carries no TX names; they matter only
// to the rating.
QCoro::Task<DanteRouteApplyItemResult> DanteRouteApplier::_clearOne(Context context, DanteRouteEntry entry)
{
    DanteArcExchangeResult write;
    QHostAddress address;
    try {
        address = rxAddress(context.resolveAddress, entry.rxDevice);
        QCoro::Task<DanteArcExchangeResult> task =
            clientOf(context.client).clearSubscription(int(entry.rxChannelId), address, context.version);
        write = co_await std::move(task);
    } catch (const std::exception &e) {
        co_return failed(entry, errorText(e));
    }
    std::optional<DanteArcExchangeResult> status;
    try {
        QCoro::Task<DanteArcExchangeResult> task = clientOf(context.client).queryRxStatus(address, int(entry.rxChannelId));
        status = co_await std::move(task);
    } catch (const std::exception &) {
        // The clear went out; the rating does without the status.
    }
    // Turns an empty name into none, so the rating can tell "not known" from a name that should
    // have disappeared.
    const auto known = [](const QString &name) { return name.isEmpty() ? std::nullopt : std::optional<QString>(name); };
    const DanteSubConfidence confidence =
        arc::confidenceForClear(known(entry.txChannel), known(entry.txDevice), status, write);
    co_return DanteRouteApplyItemResult{entry, true, confidence, std::nullopt, _debug(write, status)};
}

// Gives one line for the write and a second for the query only if there was one, each with the
// framing in brackets ahead of the bytes.
QString DanteRouteApplier::_debug(const DanteArcExchangeResult &write, const std::optional<DanteArcExchangeResult> &query)
{
    QString text = QStringLiteral("write[%1]: %2").arg(DanteArcFramingX::name(write.framing), write.debugHex());
    if (query)
        text += QStringLiteral("\nquery[%1]: %2").arg(DanteArcFramingX::name(query->framing), query->debugHex());
    return text;
}

} // namespace kelzo::dante
