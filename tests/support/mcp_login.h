#pragma once

// The login the agent endpoint's tests give the endpoint and its clients: a
// colon and a space in the password, which a Basic login must carry through.
#include <QByteArray>
#include <QString>

namespace kelzo::test {

inline const QString kMcpUser = QStringLiteral("agent");
inline const QString kMcpPassword = QStringLiteral("sdk:pass word");

// The whole request an agent sends to the endpoint with that login.
inline QByteArray mcpPost(const QByteArray &body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Basic "
           + (kMcpUser + u':' + kMcpPassword).toUtf8().toBase64() + "\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

} // namespace kelzo::test
