#pragma once

// A fabric switch on loopback: its ports (number, alias, mode, PVID) and
// VLANs, served on the two read paths in the switch's own dialect (a comma
// after the last member, PVIDs as text), the set commands applied to them,
// and every request it took; a test may hold the writes to see which are in
// flight together, hold the reads, and have it refuse a VLAN. A matrix is
// several of these, one per address.
#include "peers/http_peer.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

namespace kelzo::test {

class FakeFabricSwitch : public QObject
{
    Q_OBJECT
public:
    // `inputs` access ports in VLANs firstVlan, firstVlan + 1, ..., as many
    // hybrid outputs showing them in turn, then two management ports.
    FakeFabricSwitch(int inputs, int firstVlan, QObject *parent = nullptr);

    // Port 80 of `address`: the family sends to dotted addresses only.
    bool listen(const QString &address);
    void close() { m_http.close(); }
    QString address() const { return m_address; }

    struct Port
    {
        int number = 0;
        QString alias;
        QString mode;
        int pvid = 1;
    };
    QList<Port> ports;
    QList<int> vlans = {1};

    // The reboot path answers 200, or 500 while this is set.
    bool refusesReboot = false;
    int reboots() const;

    // How the read paths answer.
    // OtherJson: a JSON object of another device, with no port or VLAN list.
    enum class Reads { Json, NotJson, NotFoundJson, OtherJson };
    Reads reads = Reads::Json;

    // "setVlan" of these VLANs answers 500 and creates nothing.
    QList<int> refusedVlans;
    // Set commands and "save" wait for releaseHeld() before they are applied
    // and answered.
    bool holdsWrites = false;
    // The read paths wait for releaseHeld() too: until then the switch is
    // one that takes a read and never answers.
    bool holdsReads = false;
    int held() const { return m_http.heldCount(); }
    void releaseHeld() { m_http.releaseHeld(); }
    // When set, every set command and "save" is written here as it comes
    // ("start <address> <what>") and as it is answered ("end ..."); several
    // switches may share one.
    QStringList *journal = nullptr;
    int saves() const;

    // Path and query of every request, as sent.
    QList<QByteArray> targets() const;
    QList<QByteArray> readRequests() const;
    QList<QUrlQuery> setRequests() const;
    // "<port>=<pvid>" of every set request, in order.
    QStringList pvidWrites() const;
    void clearRequests() { m_http.clearRecords(); }

private:
    HttpPeerReply answer(const HttpPeerRequest &request);
    HttpPeerReply read(const QByteArray &target) const;
    HttpPeerReply write(const QByteArray &target);
    QString described(const QByteArray &target) const;
    QByteArray portsBody() const;
    QByteArray vlansBody() const;

    HttpPeer m_http;
    QString m_address;
};

} // namespace kelzo::test
