#pragma once

// A KV-759 switch on loopback: its form login that answers with a redirect
// carrying the session id, the VLAN table as a script object literal, the
// VLAN port and port configuration pages as HTML with one script call per
// port, and the forms that change them. Per port it keeps its VLAN mode
// (2 input, 0 output, 1 switch port), PVID, untagged and tagged VLANs, name,
// enabled state, flow control and link. A lost session is answered one of
// three ways. Every request is in `requests()`.
#include "peers/http_peer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace kelzo::test {

class FakeKv759Switch : public HttpPeer
{
    Q_OBJECT
public:
    // P1-P11 inputs in VLANs 10-110, P12-P22 outputs in VLAN 1, then switch ports.
    explicit FakeKv759Switch(int portCount = 24, QObject *parent = nullptr);

    struct Port
    {
        int mode = 1;
        int pvid = 1;
        QList<int> untagged{1};
        QList<int> tagged;
        QString descp;
        bool enabled = true;
        bool flowControl = false;
        bool linkup = false;
    };
    QList<Port> ports;
    QList<int> vlans{1};
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    // What the login's redirect names after "SESSIONID="; empty: a new id.
    std::optional<QString> loginSessionId;
    enum class Expiry { RedirectToLogin, Unauthorized, LoginPageBody };
    Expiry expiry = Expiry::RedirectToLogin;
    // The VLAN port page's status; 200 serves it.
    int vlanPortPageStatus = 200;
    int saves = 0;
    // The configuration save's answer when it is not the usual redirect.
    std::optional<int> saveStatus;
    // The VLAN port form's answer when the switch refuses it (nothing changes).
    std::optional<int> portVlanStatus;
    int reboots = 0;

    // On port 80 of a loopback address, address() is that address alone.
    bool listenOnPort80()
    {
        m_port80Address = listenOnLoopbackPort80();
        return !m_port80Address.isEmpty();
    }
    QString address() const { return m_port80Address.isEmpty() ? hostAndPort() : m_port80Address; }
    QString sessionId() const { return m_session; }
    bool loggedIn() const { return !m_session.isEmpty(); }
    // The switch forgets the session; the next request finds it lost.
    void expireSession() { m_session.clear(); }
    // The bodies posted to `path`, in order.
    QList<QByteArray> postsTo(const QString &path) const;
    // A posted form, decoded.
    static QMap<QString, QString> formOf(const QByteArray &body);

    // What the switch sends.
    QByteArray vlanTable() const;
    QByteArray vlanPortPage() const;
    QByteArray portConfigPage() const;

private:
    HttpPeerReply answer(const HttpPeerRequest &request);
    HttpPeerReply lostSession() const;
    QString m_session;
    QString m_port80Address;
    int m_logins = 0;
};

} // namespace kelzo::test
