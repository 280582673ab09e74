#pragma once

// An RTSP camera on loopback that refuses every request with 401, as a
// camera does when the address carries no or wrong credentials.
#include <QTcpServer>

namespace kelzo::test {

class RejectingRtspCamera : public QTcpServer
{
    Q_OBJECT
public:
    RejectingRtspCamera();
    QString url(const QString &path = QStringLiteral("cam")) const;
};

} // namespace kelzo::test
