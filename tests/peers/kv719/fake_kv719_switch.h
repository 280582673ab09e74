#pragma once

// A managed switch of a KV-719 on a loopback web server: the switch
// CGI with its own RSA key for logins and account passwords, a login session
// that can expire (data pages then answer "notAuth"), and routes, presets,
// port names and accounts that change with the posts it takes.
#include "core/common/json.h"
#include "peers/http_peer.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>


namespace kelzo::test {

class FakeKv719Switch : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray body;
    };
    struct Account
    {
        QString user;
        int priv = 1;
        QString password;
    };

    // Ports: 24 or 48; the first half less one are inputs, then outputs, the
    // last two management.
    explicit FakeKv719Switch(int portCount = 24, QObject *parent = nullptr);
    ~FakeKv719Switch() override;

    // Where the switch listens: a free port on 127.0.0.1 (its address is then
    // "127.0.0.1:port"), or port 80 of a free 127.x.y.z address, for tests
    // that type the address where the program takes a bare IP address (that
    // needs the right to bind low ports; ctest gives those tests a namespace).
    enum class Binding { AnyPort, Port80 };
    bool listen(Binding binding = Binding::AnyPort);
    QString address() const { return m_address; }
    int portCount() const { return m_portCount; }
    QString modulusHex() const;

    // Session and accounts.
    bool loggedIn() const { return m_loggedIn; }
    void expireSession() { m_loggedIn = false; }
    QList<Account> accounts;
    // The user name and the decrypted password of the last login post.
    QString lastLoginUser;
    QString lastLoginPassword;
    // What home_login answers: its key, an empty key, or no key at all.
    enum class KeyOffer { Key, EmptyKey, NoKey };
    KeyOffer keyOffer = KeyOffer::Key;

    // Routing state.
    int activeMode() const { return m_activeMode; }
    void setActiveMode(int mode) { m_activeMode = mode; }
    // Switch-local outputs fed by an input, from its masks.
    QList<int> outputsOf(int inPort) const;
    // Link state of each port as panel_info reports it.
    QList<bool> links;
    // Names and roles as hdmi_hdmiport reports them.
    QString portName(int port) const;
    QString portRole(int port) const;
    QString presetName(int preset) const;
    // Stores the given routes as preset n (1 to 9).
    void storePreset(int preset, const QMap<int, QList<int>> &routes);
    // Sets routes directly, as if made on the switch's own page.
    void setRoutes(const QMap<int, QList<int>> &routes);

    // Requests in arrival order; set.cgi posts only with postsTo().
    QList<Request> requests;
    QList<QByteArray> postsTo(const QString &path) const;
    void clearRequests() { requests.clear(); }
    // Answer a path with this status instead (set.cgi and get.cgi alike).
    QHash<QString, int> statusOverride;
    // Routing posts are answered after this delay; most in flight at once.
    int routingDelay_ms = 0;
    int maxRoutingInFlight = 0;
    int reboots = 0;

private:
    struct Reply
    {
        int status = 200;
        QByteArray body;
    };
    HttpPeerReply onRequest(const HttpPeerRequest &request);
    Reply handle(const Request &request);
    Reply dataPage(const QString &path) const;
    void applyRoutes(const QMap<QString, QString> &form);
    QString decryptPassword(const QString &formValue) const;
    Json vlanData() const;

    int m_portCount;
    QString m_address;
    HttpPeer *m_http = nullptr;
    bool m_loggedIn = false;
    int m_activeMode = 9;
    int m_routingInFlight = 0;
    Json m_inputs;  // [{inPort, descp, outmap, outmap2}]
    Json m_outputs; // [{outPort, descp, input}]
    Json m_ports;   // [{descp, modetype}]
    Json m_presetNames;
    Json m_presets; // "1".."9" -> routing data
    void *m_key = nullptr;
};

} // namespace kelzo::test
