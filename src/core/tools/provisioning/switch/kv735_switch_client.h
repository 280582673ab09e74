#pragma once

// The provisioning engine's client of a KV-735/736 switch's CGI: reads the
// port, VLAN and PoE tables, sets a port's access VLAN, creates or enables a
// VLAN and saves the running configuration to boot. The requests and their
// replies are the fabric family's (its read paths, command table and reply
// decoding); this client adds the credentials and the order: the requests
// of one client run one at a time in the order asked, with a pause after
// each success. Only a 2xx reply is a success.
#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>

namespace kelzo {
class HttpService;
}

namespace kelzo::provisioning {

class Kv735SwitchClient
{
public:
    static constexpr std::chrono::milliseconds kRequestSpacing{150};
    static constexpr int kTimeout_ms = 5000;

    // Throws KelzoException ("Switch IP must be an IPv4 address") unless the
    // trimmed host is a dotted IPv4 address: it goes into the URL, and the
    // credentials go with it. An empty user name sends no credentials. The
    // HTTP service outlives the client's requests.
    Kv735SwitchClient(HttpService &http, const QString &host, QString username, QString password);

    const QString &host() const;

    // These throw: SwitchLoginException for 401 and 403, KelzoException for
    // any other status outside 2xx, a transport failure or a reply that is
    // not a JSON object ("Unexpected CGI response for <path>: <body>").
    QCoro::Task<Json> getPorts();
    QCoro::Task<Json> getVlans();
    QCoro::Task<Json> getPoe();
    QCoro::Task<> setPortAccessPvid(int port, int pvid);
    // An empty alias becomes "vlan" and the number.
    QCoro::Task<> ensureVlan(int vlan, QString alias = QString());
    QCoro::Task<> saveToBoot();
    // Whether the port table can be read.
    QCoro::Task<bool> pingReachable();

    static QList<Json> portsList(const Json &object);
    static QList<Json> vlansList(const Json &object);
    static QList<Json> poeList(const Json &object);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
