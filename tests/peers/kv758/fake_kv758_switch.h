#pragma once

// A managed switch under a KV-758 on loopback: per port its VLAN membership
// ("30UP"), its port mode (0 input, 1 output, 2 switch port) with its PVID, its
// description and settings, the VLANs created, and every write it took with
// the time it arrived. A device is several of these, one per switch.
#include "peers/cgi_switch/fake_cgi_switch.h"

namespace kelzo::test {

class FakeKv758Switch : public FakeCgiSwitch
{
    Q_OBJECT
public:
    // The first half less one of the ports are inputs in VLANs 10, 20, ...,
    // then outputs in VLAN 1, the last two switch ports; one admin account.
    explicit FakeKv758Switch(int portCount = 48, QObject *parent = nullptr);

    struct Port
    {
        int mode = 2;
        int pvid = 1;
        QString membership = QStringLiteral("1UP");
        QString descp;
        QString adminStatus = QStringLiteral("on");
    };
    QList<Port> ports;

    // A post to a "set" command, as the switch took it.
    struct Write
    {
        QString cmd;
        QMap<QString, QString> form;
        qint64 at_ms = 0;
    };
    QList<Write> writes;
    QList<QString> vlans;
    int saves = 0;

protected:
    Reply page(const QString &cmd, const QUrlQuery &query) override;
    Reply set(const QString &cmd, const QMap<QString, QString> &form) override;
};

} // namespace kelzo::test
