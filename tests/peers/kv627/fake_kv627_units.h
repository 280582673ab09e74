#pragma once

// Scripted KV-627 units (fake_kv627_units.py) for the tests: discovery on UDP
// 9002, binary commands on TCP 9001 answered on the reply port, and the
// console on 9999, each unit on its own address; a log of every request.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelzo::test {

struct FakeKv627Unit
{
    QString ip;
    QString name;
    QString role; // "tx" or "rx"
    int groupId = 0;
    QStringList flags; // "silent", "names=IP"
};

class FakeKv627Units
{
public:
    FakeKv627Units() = default;
    ~FakeKv627Units();

    // Starts the units (inside `netns` when given) and waits until they are bound.
    bool start(const QList<FakeKv627Unit> &units, const QString &netns = QString());
    void stop();
    // Every request so far, oldest first.
    QList<Json> requests() const;
    // The requests of one channel ("udp", "tcp", "telnet") to one unit (any when empty).
    QList<Json> requests(const QString &channel, const QString &unitIp = QString()) const;

    static QString scriptPath();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A KV-627 record; the installation has no address of its own.
DeviceItem kv627Record(qint64 id = 627);

} // namespace kelzo::test
