#pragma once

// A real echo server on loopback: socat sends back every byte it reads, one
// child per connection.
#include <QProcess>
#include <QString>

namespace kelzo::test {

class SocatEchoPeer
{
public:
    SocatEchoPeer();
    ~SocatEchoPeer();

    // The program's path, empty when socat is not installed.
    static QString socatPath();
    // False when socat did not start listening.
    bool isListening() const { return m_listening; }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    bool m_listening = false;
};

} // namespace kelzo::test
