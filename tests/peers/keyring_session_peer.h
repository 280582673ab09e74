#pragma once

// A desktop keyring of the test's own: a session bus made by dbus-run-session
// with gnome-keyring-daemon unlocked on it, its files in a temporary folder.
// start() points this process's session bus at it, so the real secret
// service of the program (QtKeychain) talks to it and never to the user's
// own keyring; secret-tool reads it as the test's witness.
#include "peers/listener_process.h"

#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelzo::test {

class KeyringSessionPeer
{
public:
    ~KeyringSessionPeer();
    // Empty when dbus-run-session, gnome-keyring-daemon or secret-tool is missing.
    static QString missingProgram();
    // Call before anything in the process has used the session bus.
    bool start();
    void stop();
    QString error() const { return m_error; }
    // secret-tool with these arguments in the session: its exit code and
    // everything it printed.
    QPair<int, QString> secretTool(const QStringList &args);
    // The secrets the keyring holds for the entry, as secret-tool prints them.
    QStringList secretsOf(const QString &server, const QString &user);

private:
    QTemporaryDir m_dir;
    QProcess m_session;
    QString m_error;
};

} // namespace kelzo::test
