#pragma once

// Where a session takes the connections its devices open to the application
// (a reply server): a TCP server on a local address, or for a demo the demo's
// devices in this process, which binds no port. The session reads the
// connections it is given as any QTcpSocket.
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace kelzo {

class LineListener : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False (and the reason in errorString()) when it cannot listen there.
    virtual bool listen(const QHostAddress &address, quint16 port) = 0;
    virtual void close() = 0;
    virtual bool isListening() const = 0;
    virtual QHostAddress serverAddress() const = 0;
    virtual quint16 serverPort() const = 0;
    virtual QString errorString() const = 0;
    // The next connection waiting, owned by this listener until the caller
    // takes it; nullptr when none waits.
    virtual QTcpSocket *nextPendingConnection() = 0;

Q_SIGNALS:
    void newConnection();
    void acceptError(const QString &why);
};

} // namespace kelzo
