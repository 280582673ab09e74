#pragma once

// The session with one managed switch's CGI web interface: the login with the
// password sealed under the switch's RSA key, requests that each get one
// deadline, the switch's "not authenticated" answer, form bodies whose values
// cannot add fields, and the logout. The paths are the caller's, so switches
// whose pages are named differently share it. A switch that takes its whole
// state in one post gets those posts one at a time, the newest replacing one
// still waiting, so it never sees an older state after a newer one.
#include "core/common/conn_result.h"
#include "core/devices/framework/login_problem.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

namespace kelzo {

class DeviceTransport;
class HttpCancelToken;
class HttpService;

class SwitchCgiSession : public QObject
{
    Q_OBJECT
public:
    struct Paths
    {
        QString logout = QStringLiteral("/cgi/set.cgi?cmd=home_logout");
        QString loginPage = QStringLiteral("/cgi/get.cgi?cmd=home_login");
        QString loginAuth = QStringLiteral("/cgi/set.cgi?cmd=home_loginAuth");
        // A page that answers "notAuth" without a session: proves the login.
        QString sessionCheck;
    };
    struct Reply
    {
        int status = 0;
        QByteArray body;
        // The switch answered that the session is not (or no longer) logged in.
        bool notAuth() const;
    };
    struct LoginResult
    {
        ConnResult result = ConnResult::failed;
        LoginProblem problem = LoginProblem::none;
        // For the user: what failed and what to do; empty on success.
        QString message;
    };

    // No limit on a whole request unless a caller names one: a request ends
    // when the switch stops progressing (the HTTP client's connect, send and
    // receive limits and its low-speed limit), however long a steady reply takes.
    static constexpr int kRequestMs = 0;

    SwitchCgiSession(HttpService &http, Paths paths, QObject *parent = nullptr);
    // Through the device object's transport, which answers for the demo too.
    SwitchCgiSession(DeviceTransport &transport, Paths paths, QObject *parent = nullptr);
    ~SwitchCgiSession() override;

    // "host" or "host:port"; every request is built from its endpoint.
    void setAddress(const QString &address) { m_address = address; }
    QString address() const { return m_address; }
    QString url(const QString &path) const;

    // One request, done within `totalMs` when it is above 0 however the time
    // is spent (connect, send, wait). Throw HttpError when no reply comes
    // back (of kind cancel once `cancel` is cancelled).
    QCoro::Task<Reply> get(QString path, int totalMs = kRequestMs, QPointer<HttpCancelToken> cancel = {});
    // The pages of one reading, as many at once as the host has connections;
    // the replies in the order of `paths`. The first request that fails ends
    // the reading: those on the wire are cancelled, the rest never asked, and
    // its error is thrown. So a switch that does not answer is known after
    // one request's time, however many pages it has.
    QCoro::Task<QList<Reply>> getAll(QStringList paths, int totalMs = kRequestMs);
    // `withLength` names the body's byte count in a Content-Length header.
    QCoro::Task<Reply> post(QString path, QByteArray body, int totalMs = kRequestMs, bool withLength = false);

    // Posts a whole state: after the post on the wire, if any, and in place
    // of one still waiting. Completes with whether the switch took the post
    // that carried this state or the newer one that replaced it; never throws.
    QCoro::Task<bool> postState(QString path, QByteArray body, int totalMs = kRequestMs);
    // A state post is on the wire or waiting.
    bool postingState() const { return m_stateSending; }

    // Logs out, reads the switch's key, posts the sealed password and proves
    // the session, `settle` after the post when given (a switch whose new
    // session takes a moment). Refuses, sending no password, without a usable
    // key. The login page and the proof are read leniently, as the switches
    // write them; a proof that is no JSON object (a proxy's page) is a failure.
    QCoro::Task<LoginResult> login(QString user, QString password,
                                   std::chrono::milliseconds settle = std::chrono::milliseconds::zero());
    // 1 logged out, 0 another status, -1 no answer.
    QCoro::Task<int> logout();

    // The key the switch offered at the last login; empty without one.
    QString modulus() const { return m_modulus; }
    // The password sealed under the switch's key and URI-encoded, as its forms
    // take it; nothing without a usable key.
    std::optional<QString> seal(const QString &password) const;

    // Every value percent-encoded, so no value can add or change a field.
    static QString formValue(const QString &value);
    // "_ds=1&name=value&...&_de=1"; `sealed` values are already encoded.
    struct Field
    {
        QString name;
        QString value;
        bool sealed = false;
    };
    static QByteArray formBody(const QList<Field> &fields);

    // What came back, for a message: the start of the text, or what kind it is.
    static QString describeBody(const QByteArray &body);

Q_SIGNALS:
    void statePosted(quint64 throughTicket);

private:
    QCoro::Task<void> drainStates();
    bool stateResult(quint64 ticket) const;

    struct StatePost
    {
        quint64 ticket = 0;
        QString path;
        QByteArray body;
        int totalMs = kRequestMs;
    };
    bool m_stateSending = false;
    bool m_stateWaiting = false;
    StatePost m_waitingState;
    quint64 m_lastTicket = 0;
    quint64 m_doneThrough = 0;
    // The outcome of each finished state post, by ticket; the latest few.
    QMap<quint64, bool> m_stateResults;

    std::unique_ptr<DeviceTransport> m_ownTransport;
    DeviceTransport &m_transport;
    Paths m_paths;
    QString m_address;
    QString m_modulus;
};

} // namespace kelzo
