/*
 * Runs a private D-Bus session with an unlocked keyring as a child process and makes this process
 * use it. start() creates the folders, rewrites the environment, launches a shell under
 * dbus-run-session, reads the bus address that shell writes to a file, then polls until the secret
 * service answers. secretTool() and secretsOf() rely on that environment, because the programs
 * they run inherit it, so start() must have succeeded first. stop() ends the whole process group
 * but leaves the environment variables as start() set them.
 */
#include "peers/keyring_session_peer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <signal.h>
#include <unistd.h>

namespace kelzo::test {

KeyringSessionPeer::~KeyringSessionPeer()
{
    stop();
}

// Returns the first of the four programs, in list order, that ListenerProcess::find() cannot
// locate, and an empty string when all are found.
QString KeyringSessionPeer::missingProgram()
{
    for (const QString &program : {QStringLiteral("dbus-run-session"), QStringLiteral("dbus-send"),
                                   QStringLiteral("gnome-keyring-daemon"), QStringLiteral("secret-tool")})
        if (ListenerProcess::find(program).isEmpty())
            return program;
    return QString();
}

bool KeyringSessionPeer::start()
{
    const QDir root(m_dir.path());
    for (const QString &folder : {QStringLiteral("home"), QStringLiteral("run"), QStringLiteral("data"),
                                  QStringLiteral("config"), QStringLiteral("cache")}) {
        root.mkpath(folder);
        // A runtime directory has to belong to its user alone (mode 0700), so every folder gets
        // owner-only rights.
        QFile::setPermissions(root.filePath(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The keyring's files and its control socket stay in the temporary folder.
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("run")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toLocal8Bit());
    // QtKeychain picks the keyring by desktop; GNOME's is the one started here.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    qunsetenv("DESKTOP_SESSION");
    // An inherited address would let programs reach the user's real bus; dbus-run-session gives
    // its own child a new one.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    // In the script "$1" is this path and "keyring" fills $0. The address goes to a ".part" file
    // that is then renamed, so the file never exists half written. The final cat blocks on the
    // stdin pipe held by m_session, which keeps the session alive.
    const QString busFile = root.filePath(QStringLiteral("bus"));
    // The keyring stays in the foreground, in the session's process group.
    const QString script = QStringLiteral(
        "printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &\n"
        "printf '%s' \"$DBUS_SESSION_BUS_ADDRESS\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n"
        "exec cat >/dev/null\n");
    m_session.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program is loaded. setsid() makes the child leader of a new
    // process group whose id equals its pid, which is what lets stop() signal the group by
    // processId().
    m_session.setChildProcessModifier([] { ::setsid(); });
    m_session.start(ListenerProcess::find(QStringLiteral("dbus-run-session")),
                    {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("keyring"), busFile});
    if (!m_session.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-run-session did not start");
        return false;
    }
    // The wait also ends when the session dies early, so a failed launch doesn't use up the 20
    // seconds; the second exists() tells the two outcomes apart.
    if (!QTest::qWaitFor([&] { return QFile::exists(busFile) || m_session.state() == QProcess::NotRunning; }, 20000)
        || !QFile::exists(busFile)) {
        m_error = QStringLiteral("the keyring session did not come up: ") + QString::fromLocal8Bit(m_session.readAll());
        return false;
    }
    QFile bus(busFile);
    if (!bus.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no bus address");
        return false;
    }
    // Must come before the polling below, since dbus-send finds the bus through this variable.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readAll());
    // Ready once the keyring owns the secret service's name.
    const auto owned = [] {
        QProcess ask;
        ask.start(ListenerProcess::find(QStringLiteral("dbus-send")),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        // A timeout or an error reply counts as "not yet", and qWaitFor asks again until its 20
        // seconds are over.
        return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
    };
    if (!QTest::qWaitFor(owned, 20000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not take the secret service: ") +
                  QString::fromLocal8Bit(m_session.readAll());
        return false;
    }
    return true;
}

void KeyringSessionPeer::stop()
{
    if (m_session.state() == QProcess::NotRunning)
        return;
    // The bus, the keyring daemon and the shell between them share the group.
    const qint64 group = m_session.processId();
    // A pid of 0 must not get through: kill() with 0 would signal the test's own process group.
    if (group > 0)
        ::kill(-pid_t(group), SIGTERM);
    // SIGTERM gets five seconds; after that SIGKILL goes to the same group, so the daemon and
    // shell don't outlive the session's main process.
    if (!m_session.waitForFinished(5000) && group > 0) {
        ::kill(-pid_t(group), SIGKILL);
        m_session.waitForFinished(2000);
    }
}

QPair<int, QString> KeyringSessionPeer::secretTool(const QStringList &args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(ListenerProcess::find(QStringLiteral("secret-tool")), args);
    // Also false when the tool could not be started; -1 marks both cases, with no output.
    if (!tool.waitForFinished(20000))
        return {-1, QString()};
    return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
}

QStringList KeyringSessionPeer::secretsOf(const QString &server, const QString &user)
{
    // Relies on the "secret = " lines of the tool's output: "secret = abc" gives "abc", the prefix
    // being 9 characters long. For a secret with line breaks only the first line is returned.
    const auto [code, out] = secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), server,
                                         QStringLiteral("user"), user});
    // The exit code isn't needed: a search that fails or finds nothing prints no such line, and
    // the list stays empty.
    Q_UNUSED(code);
    QStringList secrets;
    for (const QString &line : out.split(u'\n'))
        if (line.startsWith(QStringLiteral("secret = ")))
            secrets << line.mid(9);
    return secrets;
}

} // namespace kelzo::test
