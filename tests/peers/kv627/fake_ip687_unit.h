#pragma once

// A scripted IP687 unit (fake_ip687_unit.py) for the tests: its LAN page,
// LAN form and restart handler on one bind address, and a log of every
// request with the client's address.
#include "core/common/json.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelzo::test {

class FakeIp687Unit
{
public:
    FakeIp687Unit() = default;
    ~FakeIp687Unit();

    // `extra`: more of the script's options ("--upper-mac", "--mac", ...).
    bool start(const QString &bind, quint16 port, const QStringList &extra = {});
    void stop();
    // How the next posts to the LAN form are answered.
    void setLansetReply(int status, const QString &body);
    // Every request so far, oldest first.
    QList<Json> requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace kelzo::test
