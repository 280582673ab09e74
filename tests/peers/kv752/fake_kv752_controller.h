#pragma once

// The fake KV-752 controller (fake_kv752_controller.py) for tests: listening
// on loopback, or as the program a telnet daemon runs for each connection.
#include "core/data/device_item.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelzo::test {

class FakeKv752Controller
{
public:
    FakeKv752Controller();
    ~FakeKv752Controller();

    // Starts listening on a free loopback port; false when it could not.
    // `options` go to the script ("--units", "--net").
    bool listen(const QStringList &options = {});
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // A program that serves one connection on standard input and output.
    QString stdioProgram();
    // The command lines received so far, all connections together.
    QStringList commands() const;

    static QString scriptPath();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A KV-752 record for `address`.
DeviceItem kv752Record(const QString &address);

} // namespace kelzo::test
