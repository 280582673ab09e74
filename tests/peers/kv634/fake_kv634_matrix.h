#pragma once

// A KV-634 on loopback: answers the login query, the status reply built from
// its routing and names, the routing and naming requests (applied to its
// state), and logs each request's target as sent.
#include "peers/http_peer.h"

#include <QStringList>

namespace kelzo::test {

class FakeKv634Matrix : public QObject
{
public:
    explicit FakeKv634Matrix(QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    // For each output, the input it shows, from 1.
    QList<int> routes{1, 2, 3, 4, 5, 6, 7, 8};
    QStringList inputNames{"In1", "In2", "In3", "In4", "In5", "In6", "In7", "In8"};
    QStringList outputNames{"Out1", "Out2", "Out3", "Out4", "Out5", "Out6", "Out7", "Out8"};
    // False: routing and naming requests are answered 500 and not applied.
    bool takeCommands = true;

    // Every target as sent, and the routing and naming ones alone.
    QStringList targets;
    QStringList commands() const;
    // The status reply as the matrix builds it from its state.
    QByteArray statusReply() const;
    // The login query the matrix takes for its credentials with the digit `shift`.
    QString loginQuery(int shift) const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);

    HttpPeer m_peer;
};

} // namespace kelzo::test
