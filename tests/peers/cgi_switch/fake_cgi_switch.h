#pragma once

// A managed switch's CGI web interface on loopback, the part every such
// switch shares: its own RSA key for logins and account passwords, a login
// session that can expire (pages then answer "notAuth"), accounts, link
// states, reboot, a log of every request, and a switch that answers slowly or
// not at all. A model's fake adds its own pages on top.
#include "core/common/json.h"
#include "peers/http_peer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrlQuery>

namespace kelzo::test {

class FakeCgiSwitch : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray body;
        // The Content-Length header as sent; empty when none was.
        QByteArray contentLength;
    };
    struct Account
    {
        QString user;
        int priv = 1;
        QString password;
    };
    // What the login page offers: the key, an empty key, or no key at all.
    enum class KeyOffer { Key, EmptyKey, NoKey };

    explicit FakeCgiSwitch(QObject *parent = nullptr);
    ~FakeCgiSwitch() override;

    // Where the switch listens: a free port on 127.0.0.1 (its address is then
    // "127.0.0.1:port"), or port 80 of a free 127.x.y.z address, for tests
    // that type the address where the program takes a bare IP address (that
    // needs the right to bind low ports; ctest gives those tests a namespace).
    enum class Binding { AnyPort, Port80 };
    bool listen(Binding binding = Binding::AnyPort);
    QString address() const { return m_address; }
    QString modulusHex() const;

    bool loggedIn() const { return m_loggedIn; }
    void expireSession() { m_loggedIn = false; }
    KeyOffer keyOffer = KeyOffer::Key;
    // The login page written with trailing commas, as some firmware writes it.
    bool trailingCommas = false;
    QList<Account> accounts;
    // The user name and the decrypted password of the last login post.
    QString lastLoginUser;
    QString lastLoginPassword;
    // The link of each port as the panel page reports it.
    QList<bool> links;
    int reboots = 0;

    // Requests in arrival order.
    QList<Request> requests;
    QList<QByteArray> postsTo(const QString &path) const;
    // Whether any request so far carried `text` anywhere.
    bool sawOnWire(const QByteArray &text) const;
    void clearRequests() { requests.clear(); }

    // Answers a path with this status instead.
    QHash<QString, int> statusOverride;
    // Answers a path with this body instead (status 200) once logged in.
    QHash<QString, QByteArray> bodyOverride;
    // Answers a path with this body (status 200) whether logged in or not.
    QHash<QString, QByteArray> rawOverride;
    // Answers nothing at all, keeping the connections open.
    bool stalled = false;
    // A new session answers "notAuth" until this long after its login post.
    int sessionReady_ms = 0;
    // Pages are read when asked but answered this much later.
    int pageDelay_ms = 0;
    // Posts of these commands are answered this much later; the most of
    // them that were on the way at once.
    QHash<QString, int> postDelay_ms;
    int maxPostsInFlight = 0;

    // A posted password as the switch reads it.
    QString decryptPassword(const QString &formValue) const;
    // The fields of a form body, decoded as a form decodes them.
    static QMap<QString, QString> formFields(const QByteArray &body);

protected:
    struct Reply
    {
        int status = 200;
        QByteArray body;
    };
    static QByteArray json(const Json &value);
    // A GET of a page the model has; 404 when it has none.
    virtual Reply page(const QString &cmd, const QUrlQuery &query) = 0;
    // A POST of a setting the model has; 404 when it has none.
    virtual Reply set(const QString &cmd, const QMap<QString, QString> &form) = 0;

private:
    HttpPeerReply onRequest(const HttpPeerRequest &request);
    Reply handle(const Request &request);

    HttpPeer *m_http = nullptr;
    QString m_address;
    bool m_loggedIn = false;
    QElapsedTimer m_loginAt;
    int m_postsInFlight = 0;
    void *m_key = nullptr;
};

} // namespace kelzo::test
