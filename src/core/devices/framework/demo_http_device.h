#pragma once

// The demo of a device with a plain HTTP interface: the family names the
// requests its device answers (a method and a path; a path that ends in "*"
// names every path that starts so) and answers each from the state it keeps.
// Any other request is answered "404 Not Found", as a device would.
#include "core/devices/framework/demo_endpoint.h"

#include <QList>
#include <functional>

namespace kelzo {

class DemoHttpDevice : public DemoEndpoint
{
public:
    HttpResponse answer(const Request &request) final;

protected:
    using Handler = std::function<HttpResponse(const Request &request)>;
    void serve(QByteArray method, QString path, Handler handler);

    // A text reply.
    static HttpResponse text(QByteArray body, int status = 200);
    // The path of a request without its query, and its query decoded.
    static QString pathOf(const Request &request);
    static QString queryOf(const Request &request);

private:
    struct Route
    {
        QByteArray method;
        QString path;
        bool prefix = false;
        Handler handler;
    };
    QList<Route> m_routes;
};

} // namespace kelzo
