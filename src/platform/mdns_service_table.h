#pragma once

// What the multicast DNS answers heard so far tell about the services of the
// watched types: PTR, SRV, TXT and address records are kept by name and put
// together into services once an instance has its SRV record and its host an
// address. Bounded, so a flood of adverts cannot make it grow without end.
#include "platform/dns_sd.h"
#include "platform/mdns_message.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace kelzo::mdns {

class ServiceTable
{
public:
    // Names kept at most, of instances and of addressed hosts each.
    static constexpr int kMaxCachedNames = 4096;

    // The service types ("_netaudio-chan._udp"), without the domain.
    explicit ServiceTable(const QStringList &types);

    // The questions a browse of the watched types asks.
    QList<Question> browseQuestions() const;
    // Keeps the records of one answer; goodbyes (TTL 0) are left out.
    void learn(const Message &message);

    struct Resolution
    {
        // Services resolved for the first time or telling something new.
        QList<DnsSdService> services;
        // What is still missing: an instance's SRV or TXT record, a host's address.
        QList<Question> missing;
    };
    Resolution resolve();

private:
    struct WatchedType
    {
        QString text;
        Name name;
    };
    struct Instance
    {
        QByteArray typeKey;
        Name name;
    };
    struct Srv
    {
        Name host;
        quint16 port = 0;
    };

    QHash<QByteArray, WatchedType> m_types;
    QHash<QByteArray, Instance> m_instances;
    QHash<QByteArray, Srv> m_srv;
    QHash<QByteArray, QByteArrayList> m_txt;
    QHash<QByteArray, QList<QHostAddress>> m_addresses;
    QHash<QByteArray, DnsSdService> m_reported;
};

} // namespace kelzo::mdns
