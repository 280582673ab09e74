#pragma once

// The requests of a KV-719 to its switches, through its context's HTTP client.
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

namespace kelzo {
class HttpService;
}

namespace kelzo::kv719 {

struct CgiReply
{
    int status = 0;
    QByteArray body;
};

// Both throw KelzoException when no reply comes back (refused, timed out,
// status 500 or above, the demo address).
QCoro::Task<CgiReply> cgiGet(HttpService &http, const QString &url);
QCoro::Task<CgiReply> cgiPost(HttpService &http, const QString &url, const QByteArray &formBody, int timeoutMs = 5000);

} // namespace kelzo::kv719
