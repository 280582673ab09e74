#pragma once

// A matrix of the shared binary status dialect on loopback: it answers the
// login, builds its status replies from the family's table and its state,
// applies the command lines it is sent and keeps them in order.
#include "peers/http_peer.h"
#include "peers/sxmatrix/sx_status_frame.h"

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <functional>

namespace kelzo::test {

class FakeSxMatrix : public QObject
{
public:
    explicit FakeSxMatrix(sxmatrix::SxFamily family, QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    // Status the next preset posts answer with.
    int presetStatus = 200;
    // Commands other than presets need the session cookie of the login;
    // without it they are answered 401 and not applied.
    bool requireSession = true;
    QMap<QString, QList<int>> groups;
    QMap<QString, QStringList> names;

    struct Command {
        QString path;
        QString line;
        QByteArray cookie;
        qint64 arrived_ms = 0;  // since the fake was made
    };
    // Applies a command line of a family whose lines the KV-633's reading does not know.
    std::function<void(const QString &line)> applyLine;
    // Status the next commands answer with (presets have their own).
    int commandStatus = 200;
    // Every command line, in the order it arrived (a body holding several gives several).
    QList<Command> commands;
    QStringList lines() const;
    int statusRequests = 0;
    QList<QByteArray> loginBodies;
    QList<QByteArray> loginTargets;
    QList<QByteArray> loginCookies;
    // The Cookie header the device expects with commands after a login.
    QByteArray sessionCookie() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);
    void apply(const QString &line);
    void applyKv645(const QString &line);

    const sxmatrix::SxDialect &m_dialect;
    QElapsedTimer m_clock;
    HttpPeer m_peer;
};

} // namespace kelzo::test
