#pragma once

// HTTP to IP687 units from the local address that shares the unit's /24
// subnet: a factory-fresh unit sits on a subnet only one of the computer's
// cards reaches, and the system's routes may pick another card. One request
// per connection ("Connection: close"); statuses below 500 are replies.
#include "core/services/http/http_types.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::kv627 {

// The first local address, in the order the system lists cards and their
// addresses, that starts with the target's /24 prefix; loopback and
// link-local addresses are left out. None for a target that is not a dotted
// address, or without a network service.
std::optional<QString> localAddressForTargetSubnet(const NetworkInfo *network, const QString &target);

// One deadline covers the whole request: `timeout` for a GET, the options'
// receive time-out (else 10 s) for a POST. Throws HttpError for a status of
// 500 or above, a time-out, a refused or failed connection or a reply that is not HTTP.
QCoro::Task<HttpResponse> ip687HttpGet(const NetworkInfo *network, QUrl url, std::chrono::milliseconds timeout,
                                       std::optional<HttpOptions> options = std::nullopt);
QCoro::Task<HttpResponse> ip687HttpPost(const NetworkInfo *network, QUrl url, QByteArray body, HttpOptions options);

} // namespace kelzo::kv627
