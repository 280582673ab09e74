#pragma once

// A device of the demo, in this process: a family's fake of its device that
// answers its session as the device would, from the family's demo data, and
// keeps what it is sent (routes, names, accounts) for as long as the device
// object that talks to it lives. Nothing of it reaches a network.
//
// A family whose device speaks HTTP answers requests; one whose device has a
// command line (TCP, telnet) takes the bytes its session writes and answers
// with the bytes the device would send, prompts and all, so the family's
// framer and parser read the demo as they read the device.
//
// A family whose devices answer datagrams (discovery) answers the ones its
// session sends; one whose devices connect back to the application (a reply
// server) opens those connections to the listeners its session made through
// the transport.
#include "core/services/http/http_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo {

class DemoLineListener;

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

    // A connection the session opened to the device's command line.
    struct Line
    {
        QString host;
        quint16 port = 0;
    };

    DemoEndpoint() = default;
    DemoEndpoint(const DemoEndpoint &) = delete;
    DemoEndpoint &operator=(const DemoEndpoint &) = delete;
    virtual ~DemoEndpoint();

    // The device's reply; a status of 500 or more reaches the session as the
    // HTTP client's error for it. By default the demo serves no pages (404).
    virtual HttpResponse answer(const Request &request);

    // What the device sends first on a new connection (its greeting, its
    // prompt; may be empty); nothing: the connection is refused, as by a
    // device without a command line on that port, which is the default.
    virtual std::optional<QByteArray> lineOpened(const Line &line);
    // What the device sends back for `bytes` the session wrote on `line`
    // (as they came: a command may arrive in pieces or several at once).
    virtual QByteArray lineReceived(const Line &line, const QByteArray &bytes);

    // A datagram the session sent to `host` (a broadcast address included)
    // and `port`, or one a device of the demo sent back from `host`.
    struct Datagram
    {
        QString host;
        quint16 port = 0;
        QByteArray data;
    };
    // The datagrams the demo's devices send back for one the session sent;
    // by default none, as from a network where nothing listens.
    virtual QList<Datagram> datagramSent(const Datagram &datagram);

    // A listener of the session that the demo's devices may connect to.
    void addListener(DemoLineListener *listener);
    void removeListener(DemoLineListener *listener);

    // A reply of `status` with `body` as its text.
    static HttpResponse reply(int status, QByteArray body, QByteArray contentType = "application/json");

protected:
    // A device of the demo at `from` connects to the session's listener on
    // `host`:`port`, sends `bytes` and closes; false when none listens there,
    // as for a refused connection.
    bool connectToSession(const QString &from, const QString &host, quint16 port, const QByteArray &bytes);

private:
    QList<DemoLineListener *> m_listeners;
};

} // namespace kelzo
