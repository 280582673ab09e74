#pragma once

// The demo of managed switches' CGI, as SwitchCgiSession talks to them: the
// login page offers a public key, the login takes any account (the demo has
// no secret to keep), and until a login every page answers "notAuth", as a
// switch does, so the session's own login runs. Each address the session
// names is a switch of its own, with its own login: a family whose device is
// several switches tells them apart by the host. A family adds its pages.
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace kelzo {

class SwitchCgiDemo : public DemoEndpoint
{
public:
    explicit SwitchCgiDemo(SwitchCgiSession::Paths paths = {});

    HttpResponse answer(const Request &request) final;

    // A session is logged in to the switch at `host` ("host" or "host:port");
    // without one, to the switch the last request named.
    bool loggedIn(const QString &host = QString()) const { return m_loggedIn.contains(host.isNull() ? m_lastHost : host); }
    // The fields of a form body, decoded ("_ds" and "_de" left out); a form
    // the switch takes wrapped in JSON ({"<form>":{}}) is read from its key.
    static QMap<QString, QString> formFields(const QByteArray &body);
    // The path without the query members a session adds against caches
    // ("&dummy=..."), as a switch reads it.
    static QString pagePath(const QString &path);

protected:
    // The text of a page of the switch at `host` for a session that logged
    // in; nothing: not found.
    virtual std::optional<QByteArray> page(const QString &host, const QString &path) = 0;
    // Takes a form posted to the switch at `host`; the reply (see reply(),
    // demoRefusal()).
    virtual HttpResponse take(const QString &host, const QString &path, const QMap<QString, QString> &form) = 0;
    // A switch's short JSON answer.
    static HttpResponse status(int status);

private:
    SwitchCgiSession::Paths m_paths;
    QSet<QString> m_loggedIn;
    QString m_lastHost;
};

} // namespace kelzo
