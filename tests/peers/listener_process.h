#pragma once

// A third-party server run as a child process for a test: in a process group
// of its own, ready once its address accepts a connection, and stopped with
// every process it started when the object goes.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelzo::test {

class ListenerProcess
{
public:
    ListenerProcess() = default;
    ~ListenerProcess();
    ListenerProcess(const ListenerProcess &) = delete;
    ListenerProcess &operator=(const ListenerProcess &) = delete;

    // The program's path, empty when it is not installed.
    static QString find(const QString &name);
    // Starts `program` and waits until `address`:`port` accepts; false (with a
    // reason) when the program ends first or never listens. `inChild` runs in
    // the child before the program (dropping privileges, say).
    bool start(const QString &program, const QStringList &args, const QString &address, quint16 port,
               const QString &workingDirectory = {}, std::function<void()> inChild = {});
    void stop();
    QString error() const { return m_error; }
    // What the program printed so far.
    QByteArray output();

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_error;
};

} // namespace kelzo::test
