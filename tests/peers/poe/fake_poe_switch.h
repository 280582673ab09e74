#pragma once

// A PoE managed switch of the KV-652/653 on loopback, as its web interface
// answers a browser: the login form, pages only for the cookie of its own
// user ("userName=...; password=...", percent-encoded), the PoE summary and
// VLAN pages gzip-compressed, the PoE form applied to its state, reboot and
// configuration save. Every request is kept in the peer's log.
#include "core/common/json.h"
#include "peers/http_peer.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QStringList>

namespace kelzo::test {

// Where the switch's VLAN forms are posted: a new VLAN, and the ports of one.
inline const QString kVlanCreatePath = QStringLiteral("/clientcookie/vlan_create.cgi");
inline const QString kVlanModifyPath = QStringLiteral("/en/vlan_modify.cgi");

class FakePoeSwitch : public QObject
{
public:
    explicit FakePoeSwitch(int portCount = 24, QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    // At a loopback address and port 80, as a switch typed into a form by its
    // address alone is reached (inside a network namespace of the test's own).
    bool listenAt(const QString &loopback) { return m_peer.listen(QHostAddress(loopback), 80); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    int portCount;
    // Per port, as the summary page declares them.
    QStringList poeState;
    QStringList powerInfo;
    QStringList priority;
    QStringList legacy;
    // VLAN id -> the two mask texts (ports 1-32, 33-64).
    QHash<int, QPair<QString, QString>> vlanMasks;
    // The status of answers to the login form, reboot and the PoE form (200 when unset).
    int loginStatus = 0;
    // When set, a VLAN page of an id not in `vlanMasks` says the VLAN does not exist.
    bool onlyKnownVlans = false;
    // The status of answers to the VLAN-create form.
    int createStatus = 200;
    int rebootStatus = 200;
    // The status of the answer to the logout (401: the empty cookie is no login).
    int logoutStatus = 401;

    // Requests as they came, by path ("/en/poe_set.cgi"), and their bodies.
    QList<HttpPeerRequest> requestsTo(const QString &path) const;
    QStringList bodiesTo(const QString &path) const;
    // The PoE summary page, uncompressed.
    QByteArray summaryPage() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);
    bool cookieAccepted(const HttpPeerRequest &request) const;

    HttpPeer m_peer;
};

// One switch of a device's stored state, for records of several switches.
struct PoeSwitchSetup
{
    QString address;
    QString username;
    QString password;
    int portCount = 24;
    // Ports of this switch that carry an input ("Tx") or an output ("Rx").
    QList<int> inputs;
    QList<int> outputs;
};

// The settings map and the port map a device of these switches keeps, as the
// routing setup leaves them: inputs own VLAN switch x 100 + port, numbered
// in switch order; inputs are named "Input k", outputs "Output k".
Json poeSettings(const QList<PoeSwitchSetup> &switches, bool routing);
Json poePorts(const QList<PoeSwitchSetup> &switches);

// gzip of `data` (a member with no name and no time).
QByteArray poeGzip(const QByteArray &data);

} // namespace kelzo::test
