#pragma once

// A KV-649 on loopback: serves its account list and a status reply built from
// its state, applies the "#" commands posted to it and logs each with the
// time it came.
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

class FakeKv649Matrix : public QObject
{
public:
    explicit FakeKv649Matrix(QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    // Pairs of user name and password, as the account list gives them.
    QList<QPair<QString, QString>> accounts{{"admin", "s3cret-admin"}, {"guest", "guest-pw"}};
    int accountStatus = 200;
    bool accountListHasStart = true;

    QList<int> routes{1, 2, 3, 4, 5, 6, 7, 8};
    QList<int> inputAudio{1, 1, 1, 1, 1, 1, 1, 1};
    QList<int> analogOut{1, 1, 1, 1, 1, 1, 1, 1};
    QList<int> spdifOut{1, 1, 1, 1, 1, 1, 1, 1};
    QList<int> displayPower{0, 0};
    QStringList inputNames{"In1", "In2", "In3", "In4", "In5", "In6", "In7", "In8"};
    QStringList outputNames{"Out1", "Out2", "Out3", "Out4", "Out5", "Out6", "Out7", "Out8"};
    QStringList presetNames{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};

    QList<Kv649Command> commands;
    // The bodies alone, split into their "#" commands.
    QStringList lines() const;

    QByteArray accountReply() const;
    QByteArray statusReply() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);
    void apply(const QString &line);

    HttpPeer m_peer;
    QElapsedTimer m_clock;
};

} // namespace kelzo::test
