#pragma once

// A scripted KV-735 switch (fake_kv735_switch.py) for the tests: switch.cgi
// on a loopback port with Basic credentials, port PVIDs and VLANs kept, and a
// log of every request with its arrival and end times.
#include "core/common/json.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelzo::test {

class FakeKv735Switch
{
public:
    FakeKv735Switch() = default;
    ~FakeKv735Switch();

    bool start(const QString &user, const QString &password);
    void stop();
    quint16 port() const { return m_port; }
    // Every request (or only those whose path and query hold `only`)
    // answered with `status` (and `body` when given) from now on; 0 for normal answers.
    void forceStatus(int status, const QString &only = QString(), const QString &body = QString());
    QList<Json> requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace kelzo::test
