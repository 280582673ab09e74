#pragma once

// The errors of command sending. CommandError is the plain failure a caller
// shows; the two re-authentication errors park the command in the queue
// instead of failing it.
#include "platform/kelzo_exception.h"

#include <QString>

namespace kelzo::layout {

class CommandError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// A device answered an HTTP request with a login demand.
class HttpAuthException : public KelzoException
{
public:
    HttpAuthException(int statusCode, const QString &message, QString host, int port)
        : KelzoException(QStringLiteral("HttpAuthException: %1 - %2").arg(statusCode).arg(message)),
          statusCode(statusCode), reason(message), host(std::move(host)), port(port)
    {
    }
    int statusCode;
    QString reason;
    QString host;
    int port;
};

// A TCP or telnet device wants a new login before it takes commands.
class TcpReauthException : public KelzoException
{
public:
    TcpReauthException(QString host, int port, const QString &message)
        : KelzoException(QStringLiteral("TcpReauthException: %1 (%2:%3)").arg(message, host).arg(port)),
          host(std::move(host)), port(port), reason(message)
    {
    }
    QString host;
    int port;
    QString reason;
};

} // namespace kelzo::layout
