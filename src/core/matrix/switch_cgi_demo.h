#pragma once

// The demo of a managed switch's CGI, as SwitchCgiSession talks to it: the
// login page offers a public key, the login takes any account (the demo has
// no secret to keep), and until a login every page answers "notAuth", as a
// switch does, so the session's own login runs. A family adds its pages.
#include "core/devices/framework/demo_endpoint.h"
#include "core/matrix/switch_cgi_session.h"

#include <QMap>
#include <QString>
#include <optional>

namespace kelzo {

class SwitchCgiDemo : public DemoEndpoint
{
public:
    explicit SwitchCgiDemo(SwitchCgiSession::Paths paths = {});

    HttpResponse answer(const Request &request) final;

    bool loggedIn() const { return m_loggedIn; }
    // The fields of a form body, decoded ("_ds" and "_de" left out).
    static QMap<QString, QString> formFields(const QByteArray &body);

protected:
    // The text of a page for a session that logged in; nothing: not found.
    virtual std::optional<QByteArray> page(const QString &path) = 0;
    // Takes a posted form; the status answered.
    virtual int take(const QString &path, const QMap<QString, QString> &form) = 0;

private:
    SwitchCgiSession::Paths m_paths;
    bool m_loggedIn = false;
};

} // namespace kelzo
