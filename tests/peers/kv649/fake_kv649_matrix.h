#pragma once

// A KV-649 on loopback: serves the matrix's account list and a status reply
// built from its state, applies the "#" commands posted to it and logs each with the
// time it came.
#include "core/devices/kv649/demo_matrix.h"
#include "peers/http_peer.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

namespace kelzo::test {

struct Kv649Command
{
    QString path;   // "video.set", "audio.set", "cec.set"
    QString body;
    qint64 at_ms = 0;  // since the fake was made
};

class FakeKv649Matrix : public QObject, public kv649::Panel
{
public:
    explicit FakeKv649Matrix(QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    int accountStatus = 200;
    bool accountListHasStart = true;
    // A posted body holding this text is answered 500, and neither taken nor logged.
    QString refused;

    QList<Kv649Command> commands;
    // The bodies alone, split into their "#" commands.
    QStringList lines() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);

    HttpPeer m_peer;
    QElapsedTimer m_clock;
};

} // namespace kelzo::test
