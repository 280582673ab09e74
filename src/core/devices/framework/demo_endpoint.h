#pragma once

// A device of the demo, in this process: a family's fake of its device that
// answers its session's requests as the device would, from the family's demo
// data, and keeps what it is sent (routes, names, accounts) for as long as
// the device object that talks to it lives. Nothing of it reaches a network.
#include "core/services/http/http_types.h"

#include <QByteArray>
#include <QString>

namespace kelzo {

class DemoEndpoint
{
public:
    struct Request
    {
        QByteArray method;
        // "host" or "host:port" as the session named it: a family whose
        // device is several units tells them apart by it.
        QString host;
        // The path with its query, as the session named it ("/cgi/get.cgi?cmd=...").
        QString path;
        QByteArray body;
        HttpHeaders headers;
    };

    DemoEndpoint() = default;
    DemoEndpoint(const DemoEndpoint &) = delete;
    DemoEndpoint &operator=(const DemoEndpoint &) = delete;
    virtual ~DemoEndpoint();

    // The device's reply; a status of 500 or more reaches the session as the
    // HTTP client's error for it.
    virtual HttpResponse answer(const Request &request) = 0;

    // A reply of `status` with `body` as its text.
    static HttpResponse reply(int status, QByteArray body, QByteArray contentType = "application/json");
};

} // namespace kelzo
