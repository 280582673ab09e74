/*
 * Keeps secrets by name, as base64 text in owner-only key files or in the desktop secret service,
 * with the files as fallback. A read in KeychainSecretStore looks at the key files first, then at
 * waiting removals, and then asks the service through a SecretService backend. A reply taken to
 * mean that no service exists turns the store to files; another refusal leaves the new secret or
 * the removal waiting on disk. Once the service answers, move() carries both over. Requests and
 * moves interleave at each co_await, so m_asking, m_asked and m_keyFileWrites tell a move what
 * changed while it waited.
 */
#include "platform/secret_store.h"

#include "platform/app_paths.h"
#include "platform/file_replace.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <memory>
#include <utility>
#include <qt6keychain/keychain.h>

namespace kelzo {

using namespace std::chrono_literals;

namespace {
// The longest wait for one keychain job. After it the request counts as noAnswer, which by itself
// does not mean that the service is absent.
constexpr auto kKeychainTimeout = 10s;

bool isSafeName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return re.match(name).hasMatch() && !name.startsWith(u'.');
}

// Longest encoded name kept as it is; a longer one is named by its hash.
constexpr qsizetype kLongestFileName = 200;

// The file name of a secret. A name of letters, digits, "_", "." and "-"
// (not starting with ".") is its own file name, as it always was. Any other
// name is written with "%XX" for each other byte of its UTF-8 form, so "/"
// and ":" never reach the file system, no two names share a file, and an
// encoded name (it holds a "%") is never one of the plain ones. Empty: no
// name.
QString fileNameOf(const QString &name)
{
    if (isSafeName(name))
        return name;
    // Callers test for an empty name before they touch the disk; without that it would lead to a
    // file called just ".key".
    if (name.isEmpty())
        return QString();
    // Encoding goes byte by byte over UTF-8, so one character can give several escapes: "é"
    // becomes "%C3%A9" and "a/b" becomes "a%2Fb".
    const QByteArray utf8 = name.toUtf8();
    QString encoded;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // A dot is plain except at the start: ".a/b" becomes "%2Ea%2Fb". A file name with a
        // leading dot would be hidden, and the folder listings below ask for ordinary files only.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
                           || c == '-' || (c == '.' && i > 0);
        if (plain)
            encoded += QLatin1Char(c);
        else
            encoded += QLatin1Char('%') + QString::number(quint8(c), 16).toUpper().rightJustified(2, u'0');
    }
    // "%%" never comes out of the encoding above.
    if (encoded.size() > kLongestFileName)
        return QStringLiteral("%%") + QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex());
    return encoded;
}

// The name a file name stands for; none for a hashed one, which cannot be
// read back.
std::optional<QString> nameOfFile(const QString &fileName)
{
    // A "%" in a secret's name is itself written as "%25", so a file name without one was never
    // encoded.
    if (!fileName.contains(u'%'))
        return fileName;
    if (fileName.startsWith(QLatin1String("%%")))
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(fileName.toLatin1()));
}
} // namespace

QString privateKeyFolder(const AppPaths &paths)
{
    return paths.support() + QStringLiteral("/private");
}

// The folder all paths of this store are built from; it need not exist until the first write,
// which makes it.
QString KeyFileSecretStore::folder() const
{
    return m_folder;
}

namespace {
const QString kKeyFileSuffix = QStringLiteral(".key");
} // namespace

QString KeyFileSecretStore::pathOf(const QString &name) const
{
    return folder() + u'/' + fileNameOf(name) + kKeyFileSuffix;
}

bool KeyFileSecretStore::has(const QString &name) const { return !name.isEmpty() && QFile::exists(pathOf(name)); }

bool KeyFileSecretStore::holdsAny() const
{
    return count() > 0;
}

// Counts the key files by suffix alone, hashed ones included, so it can be higher than the number
// of names that names() gives. Subfolders are not searched.
qsizetype KeyFileSecretStore::count() const
{
    return QDir(folder()).entryList({u'*' + kKeyFileSuffix}, QDir::Files).size();
}

// Lists the secrets whose names can be recovered from their files, in file name order.
QStringList KeyFileSecretStore::names() const
{
    QStringList out;
    for (const QString &file : QDir(folder()).entryList({u'*' + kKeyFileSuffix}, QDir::Files, QDir::Name)) {
        const std::optional<QString> name = nameOfFile(file.chopped(kKeyFileSuffix.size()));
        // A name is listed only if it encodes back to the very same file. A stray "a%2fb.key"
        // decodes to "a/b", whose own file is "a%2Fb.key", so it is left out; otherwise later
        // reads and removals by that name would go to a different file.
        if (name && !name->isEmpty() && fileNameOf(*name) + kKeyFileSuffix == file)
            out << *name;
    }
    return out;
}

// Tells a missing secret from one that is there but cannot be opened. Callers may make a new
// secret on notFound, so a file that exists but does not open must give unavailable instead.
SecretStore::ReadResult KeyFileSecretStore::readNow(const QString &name) const
{
    if (name.isEmpty())
        return {ReadStatus::notFound, {}};
    QFile file(pathOf(name));
    if (!file.exists())
        return {ReadStatus::notFound, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::unavailable, {}};
    // Trimming lets a file that ends in a line break decode to the same bytes. An empty file is
    // found, with an empty secret; the removal marks of KeychainSecretStore are such files.
    return {ReadStatus::found, QByteArray::fromBase64(file.readAll().trimmed())};
}

// Writes the secret as base64, making the folder if needed. True means the file now holds the
// whole secret; an empty name or a folder that cannot be made gives false without a warning.
bool KeyFileSecretStore::writeNow(const QString &name, const QByteArray &secret) const
{
    const QString dir = folder();
    if (name.isEmpty() || !QDir().mkpath(dir))
        return false;
    // Set on every write, so a folder that already existed with wider permissions is narrowed to
    // its owner as well.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Owner-only before any byte of the secret reaches the disk; a key file
    // that could not be written whole keeps its old content.
    const FileReplaceResult written = replaceFileWhole(pathOf(name), secret.toBase64(), FileAccess::ownerOnly);
    if (!written)
        qWarning().noquote() << QStringLiteral("[secrets] %1 could not be written: %2").arg(holderOf(name), written.reason);
    return written.ok;
}

QCoro::Task<SecretStore::ReadResult> KeyFileSecretStore::readSecret(const QString &name) { co_return readNow(name); }

QCoro::Task<bool> KeyFileSecretStore::writeSecret(const QString &name, const QByteArray &secret)
{
    co_return writeNow(name, secret);
}

// A secret that has no file counts as removed, so false means only that an existing file could not
// be deleted.
bool KeyFileSecretStore::removeNow(const QString &name) const
{
    if (!has(name))
        return true;
    return QFile::remove(pathOf(name));
}

QCoro::Task<bool> KeyFileSecretStore::removeSecret(const QString &name) { co_return removeNow(name); }

QString KeyFileSecretStore::holderOf(const QString &name) const
{
    return QStringLiteral("the private key file ") + pathOf(name);
}

QString KeyFileSecretStore::placeNote() const
{
    return QStringLiteral("Passwords and keys are kept in private key files in %1.").arg(folder());
}

namespace {

// Runs a keychain job to its end; false when it did not finish in time.
QCoro::Task<bool> runJob(QKeychain::Job *job)
{
    // The flag is shared with the handler, so it stays valid for a job that finishes after this
    // coroutine has ended. It also settles the result, since the wait below ends on the signal or
    // on the timeout.
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    // A job may finish inside start(). Its signal would then be gone before the wait began, and
    // the coroutine would sit out the full timeout.
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
    co_return *done;
}

// Narrows the keychain library's errors to the kinds the store decides on. Codes not listed become
// other, which makes the store probe the bus before it judges the service.
SecretServiceReply::Error replyError(QKeychain::Error error)
{
    using E = SecretServiceReply::Error;
    switch (error) {
    case QKeychain::NoError:
        return E::none;
    case QKeychain::EntryNotFound:
        return E::entryNotFound;
    case QKeychain::AccessDeniedByUser:
        return E::accessDeniedByUser;
    case QKeychain::AccessDenied:
        return E::accessDenied;
    case QKeychain::NoBackendAvailable:
        return E::noBackend;
    case QKeychain::NotImplemented:
        return E::notImplemented;
    default:
        return E::other;
    }
}

// The SecretService over the keychain library. Each request makes a job of its own and hands it to
// finish(), which deletes it; auto-delete is off because the error and the data are read after the
// job has finished.
class QtKeychainService : public SecretService
{
public:
    explicit QtKeychainService(QString service) : m_service(std::move(service)) {}

    QCoro::Task<SecretServiceReply> read(const QString &name) override
    {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setAutoDelete(false);
        job->setKey(name);
        co_return co_await finish(job, true);
    }
    QCoro::Task<SecretServiceReply> write(const QString &name, const QByteArray &secret) override
    {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setAutoDelete(false);
        job->setKey(name);
        job->setBinaryData(secret);
        co_return co_await finish(job, false);
    }
    QCoro::Task<SecretServiceReply> remove(const QString &name) override
    {
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setAutoDelete(false);
        job->setKey(name);
        co_return co_await finish(job, false);
    }
    QCoro::Task<bool> reachable() override { co_return co_await sessionSecretServiceReachable(); }

private:
    // Waits for the job and turns its outcome into a reply. The reading flag must be true only for
    // a ReadPasswordJob, since the cast below relies on it.
    static QCoro::Task<SecretServiceReply> finish(QKeychain::Job *job, bool reading)
    {
        const bool finished = co_await runJob(job);
        // Deletion waits for the event loop, so the job can still be read in the rest of this
        // function.
        job->deleteLater();
        if (!finished)
            co_return SecretServiceReply{SecretServiceReply::Error::noAnswer, QStringLiteral("no answer"), {}};
        SecretServiceReply reply{replyError(job->error()), job->errorString(), {}};
        if (reading && reply.error == SecretServiceReply::Error::none)
            reply.secret = static_cast<QKeychain::ReadPasswordJob *>(job)->binaryData();
        co_return reply;
    }
    QString m_service;
};

} // namespace

// Decides whether a failed reply means that there is no service at all. A missing backend settles
// it alone; other and noAnswer count only if the bus probe found no service either; a denied
// access never does, because something had to answer to deny it.
bool secretServiceAbsent(const SecretServiceReply &reply, bool serviceReachable)
{
    using E = SecretServiceReply::Error;
    switch (reply.error) {
    case E::noBackend:
    case E::notImplemented:
        return true;
    case E::other:
        // No session bus, a bus that is gone, a failed autolaunch, no daemon
        // on the bus: the library says each in words of its own, all of them
        // as this one kind of failure.
    case E::noAnswer:
        // A service on the bus that does not answer in time waits on its
        // unlock prompt; what it holds is there all the same.
        return !serviceReachable;
    default:
        return false;
    }
}

namespace {

// The names a desktop secret service answers under.
const char *const kServiceNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                                     "org.kde.kwalletd"};

// The session bus's address without the forms that would start a bus.
QString sessionBusAddress()
{
    QStringList usable;
    // The variable may list several addresses separated by ";". For example
    // "autolaunch:;unix:path=/tmp/b" leaves "unix:path=/tmp/b".
    const QStringList listed = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").split(u';', Qt::SkipEmptyParts);
    for (const QString &address : listed)
        if (!address.startsWith(QLatin1String("autolaunch:")))
            usable << address;
    // The usual socket is tried only when the variable lists nothing. If it lists autolaunch forms
    // alone, the result is empty and the caller reports the service as unreachable.
    if (listed.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
            usable << QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    }
    return usable.join(u';');
}

// The names owned on the bus now, or none when it does not answer.
QCoro::Task<QStringList> ownedNames(QDBusConnection bus)
{
    constexpr int kTimeoutMs = 3000;
    const QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // The call has its own time limit of 3000 ms, so the wait below ends even if the bus stays
    // silent. A call that has already finished must not be awaited, as its signal would not come
    // again.
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, kTimeoutMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QStringList> reply = watcher;
    co_return reply.isValid() ? reply.value() : QStringList();
}

} // namespace

// Asks the session bus whether one of the known secret services runs now. A missing address, a
// failed connection and an unanswered call all give false.
QCoro::Task<bool> sessionSecretServiceReachable()
{
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        co_return false;
    // Qt keeps connections by name, so each probe takes a fresh one; two probes under way at once
    // would otherwise share a connection, and the first to end would disconnect it for the other.
    const QString connection = QStringLiteral("kelzo-secret-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool reachable = false;
    {
        // The enclosing scope drops this object before the connection is given up by name below.
        const QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
        if (bus.isConnected()) {
            // Only a running service counts: the failed request already asked
            // the bus to start one that can be started.
            const QStringList names = co_await ownedNames(bus);
            for (const char *name : kServiceNames)
                reachable = reachable || names.contains(QLatin1String(name));
        }
    }
    QDBusConnection::disconnectFromBus(connection);
    co_return reachable;
}

// A backend passed in takes the place of the keychain library. Waiting removals are a second key
// file store in the subfolder "removed"; as listings do not descend into subfolders, its marks
// never show up among the secrets.
KeychainSecretStore::KeychainSecretStore(QString service, QString fallbackFolder, std::shared_ptr<SecretService> backend)
    : m_backend(backend ? std::move(backend) : std::make_shared<QtKeychainService>(std::move(service))),
      m_files(fallbackFolder), m_removals(fallbackFolder + QStringLiteral("/removed"))
{
}

// Switches the store to key files. The flag makes later requests skip the service and keeps the
// warning to a single one.
void KeychainSecretStore::noteAbsent(const QString &reason)
{
    if (m_serviceAbsent)
        return;
    m_serviceAbsent = true;
    qWarning().noquote() << QStringLiteral("[secrets] No secret service runs here (%1); keys are kept in private key "
                                           "files in %2 instead")
                                .arg(reason, m_files.folder());
}

// An empty m_refusal means that the service's last known answer was no refusal. Clearing it lets
// writeLocalSecret ask the service again and lets moves start by themselves.
void KeychainSecretStore::noteAnswered()
{
    m_refusal.clear();
}

// Judges a reply that was not an answer: true once the service is marked absent, so the caller
// turns to key files; false after a refusal, whose message is kept in m_refusal. It is also false
// if the store was destroyed during the probe, so a caller that may outlive the store must check
// that itself.
QCoro::Task<bool> KeychainSecretStore::absentAfter(SecretServiceReply reply)
{
    using E = SecretServiceReply::Error;
    const bool ask = reply.error == E::other || reply.error == E::noAnswer;
    // The move runs with nobody waiting on it: the store may go meanwhile.
    const std::weak_ptr<const bool> alive = m_alive;
    const std::shared_ptr<SecretService> backend = m_backend;
    // Only the two unclear errors cost a probe. For the others reachable stays false, which
    // secretServiceAbsent does not look at in their case.
    const bool reachable = ask && co_await backend->reachable();
    if (alive.expired())
        co_return false;
    if (secretServiceAbsent(reply, reachable)) {
        noteAbsent(reply.message);
        co_return true;
    }
    m_refusal = reply.message;
    co_return false;
}

namespace {

// "one password or key", "3 passwords and keys"
QString secretsCounted(qsizetype count)
{
    return count == 1 ? QStringLiteral("one password or key") : QStringLiteral("%1 passwords and keys").arg(count);
}

// "Not found" is a proper answer too: the service was reached and could look, so it clears a
// refusal just as a success does.
bool answered(const SecretServiceReply &reply)
{
    return reply.error == SecretServiceReply::Error::none || reply.error == SecretServiceReply::Error::entryNotFound;
}

// A request of the program on one name, from its start to its end.
class Asking
{
public:
    // Two counts per name: m_asking holds the requests under way and drops the name at zero, while
    // m_asked only grows. A move can thus see a request still running, and also one that began and
    // ended during its wait: 4 before and 5 after means that the name was touched.
    Asking(QHash<QString, int> &asking, QHash<QString, quint64> &asked, const QString &name)
        : m_asking(asking), m_name(name)
    {
        ++m_asking[name];
        ++asked[name];
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;
    ~Asking()
    {
        if (--m_asking[m_name] == 0)
            m_asking.remove(m_name);
    }

private:
    QHash<QString, int> &m_asking;
    QString m_name;
};

} // namespace

// Keeps a secret the service refused in a key file, from where a later move takes it. Both
// warnings quote m_refusal, so a refusal must have been noted before this is called.
bool KeychainSecretStore::setAside(const QString &name, const QByteArray &secret)
{
    if (!writeKeyFile(name, secret)) {
        qWarning().noquote() << QStringLiteral("[secrets] The secret service would not keep the secret named \"%1\" (%2), "
                                               "and %3 could not be written")
                                    .arg(name, m_refusal, m_files.holderOf(name));
        return false;
    }
    qWarning().noquote() << QStringLiteral("[secrets] The secret service would not keep the secret named \"%1\" (%2); it "
                                           "is kept in %3 until the service answers again")
                                .arg(name, m_refusal, m_files.holderOf(name));
    return true;
}

bool KeychainSecretStore::writeKeyFile(const QString &name, const QByteArray &secret)
{
    // Both are set before the write, so that a move under way sees the changed count and does not
    // conclude that nothing is waiting.
    m_nothingWaits = false;
    ++m_keyFileWrites;
    if (!m_files.writeNow(name, secret))
        return false;
    // The new secret replaces the one whose removal waited.
    m_removals.removeNow(name);
    return true;
}

// Starts a move unless one runs, the service is absent or nothing waits. With byItself, used after
// reads and removals, it also holds back after a refusal and runs at most once per store, so plain
// reads do not raise prompt after prompt. A successful write passes false, as the service has just
// taken something.
void KeychainSecretStore::startMove(bool byItself)
{
    if (m_serviceAbsent || m_moving || m_nothingWaits)
        return;
    if (byItself && (m_movedByItself || !m_refusal.isEmpty()))
        return;
    // Remembering the empty result spares later requests the listing of both folders, until
    // something is put aside again.
    if (m_files.names().isEmpty() && m_removals.names().isEmpty()) {
        m_nothingWaits = true;
        return;
    }
    if (byItself)
        m_movedByItself = true;
    // Runs on its own; the store's lifetime ends it early.
    [[maybe_unused]] QCoro::Task<> moving = move(byItself);
}

// The move for a caller that wants to wait for it. It passes over the limits on self-started moves
// and skips the bus probe, so it may make the service ask for its unlocking.
QCoro::Task<> KeychainSecretStore::moveKeyFilesIn()
{
    if (m_serviceAbsent || m_moving)
        co_return;
    co_await move(false);
}

// Carries the waiting removals and then the key files into the service, one name at a time, and
// stops at the first refusal. After each wait it checks that the store still exists before it
// touches a member.
QCoro::Task<> KeychainSecretStore::move(bool askBus)
{
    // Both are copied into the coroutine: the weak pointer can be tested after the store is gone,
    // and the shared one keeps the backend alive through its own calls.
    const std::weak_ptr<const bool> alive = m_alive;
    const std::shared_ptr<SecretService> backend = m_backend;
    m_moving = true;
    // A service not on the bus could only fail, or be started for nothing.
    if (askBus) {
        const bool onBus = co_await backend->reachable();
        if (alive.expired())
            co_return;
        if (!onBus) {
            m_moving = false;
            co_return;
        }
    }
    // A secret written to a key file during the move may be missing from the list taken below. If
    // the count goes from 7 to 8, the move must not report that nothing waits.
    const quint64 writesBefore = m_keyFileWrites;
    bool tookAll = true;
    bool refused = false;
    // A refusal of the move stands as any other; one that got no answer in
    // time never marks the service absent.
    const auto refusedBy = [&](const SecretServiceReply &reply) -> QCoro::Task<> {
        refused = true;
        tookAll = false;
        if (reply.error == SecretServiceReply::Error::noAnswer)
            m_refusal = reply.message;
        else
            co_await absentAfter(reply);
    };
    // Removals go first, so if a name had both a mark and a key file, the later write would leave
    // the file's secret in the service.
    for (const QString &name : m_removals.names()) {
        // A write or removal of this name is under way and will settle it, so the mark is left
        // alone.
        if (m_asking.contains(name)) {
            tookAll = false;
            continue;
        }
        const quint64 asked = m_asked.value(name);
        const SecretServiceReply reply = co_await backend->remove(name);
        if (alive.expired())
            co_return;
        if (!answered(reply)) {
            co_await refusedBy(reply);
            if (alive.expired())
                co_return;
            break;
        }
        noteAnswered();
        // The mark is dropped only if no request touched the name during the wait; a newer removal
        // may have set a mark of its own.
        if (m_asked.value(name) == asked)
            m_removals.removeNow(name);
    }
    qsizetype moved = 0;
    // After a refused removal the list is empty, so the key files are not offered to a service
    // that would refuse them as well.
    const QStringList names = refused ? QStringList() : m_files.names();
    for (const QString &name : names) {
        const ReadResult kept = m_files.readNow(name);
        if (kept.status != ReadStatus::found)
            continue;
        // A request of the program on the name decides it; a move between
        // would reorder them.
        if (m_asking.contains(name)) {
            tookAll = false;
            continue;
        }
        const quint64 asked = m_asked.value(name);
        const SecretServiceReply reply = co_await backend->write(name, kept.secret);
        if (alive.expired())
            co_return;
        if (reply.error != SecretServiceReply::Error::none) {
            co_await refusedBy(reply);
            if (alive.expired())
                co_return;
            break;
        }
        noteAnswered();
        // The secret is read back before its file may go. At every point at least one place holds
        // it: the file until the copy is confirmed, the service from then on.
        const SecretServiceReply back = co_await backend->read(name);
        if (alive.expired())
            co_return;
        if (!answered(back)) {
            co_await refusedBy(back);
            if (alive.expired())
                co_return;
            break;
        }
        // Here the service did answer, so this is no refusal: only this name keeps its file, and
        // the move goes on with the next.
        if (back.error != SecretServiceReply::Error::none || back.secret != kept.secret) {
            qWarning().noquote() << QStringLiteral("[secrets] The desktop secret service took the secret named \"%1\" but "
                                                   "gave back something else; %2 is kept")
                                        .arg(name, m_files.holderOf(name));
            tookAll = false;
            continue;
        }
        // Written again or removed meanwhile: the program's request stands.
        if (m_asked.value(name) != asked || m_files.readNow(name).secret != kept.secret) {
            tookAll = false;
            continue;
        }
        if (!m_files.removeNow(name)) {
            qWarning().noquote() << QStringLiteral("[secrets] The secret named \"%1\" is in the desktop secret service now, "
                                                   "but %2 could not be removed")
                                        .arg(name, m_files.holderOf(name));
            tookAll = false;
            continue;
        }
        // Noted only once the file is gone, so that placeNote counts complete moves.
        m_movedIn.insert(name);
        ++moved;
    }
    m_nothingWaits = tookAll && m_keyFileWrites == writesBefore;
    m_moving = false;
    if (moved > 0)
        qInfo().noquote() << QStringLiteral("[secrets] The desktop secret service answers again: %1 kept in private key "
                                            "files moved into it")
                                 .arg(secretsCounted(moved));
    else if (refused)
        qInfo().noquote() << QStringLiteral("[secrets] The desktop secret service would not answer (%1); what waits in "
                                            "private key files stays there")
                                 .arg(m_refusal);
}

// Reads from the key file, from the waiting removals or from the service, in that order. The first
// two need no answer from the service and only start a move in passing.
QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::readSecret(const QString &name)
{
    // What the file keeps is the secret, moved or not: answered at once.
    if (m_files.has(name)) {
        const ReadResult kept = m_files.readNow(name);
        startMove(true);
        co_return kept;
    }
    // The service may still hold this secret, as its removal has not gone through yet. Asking it
    // would bring a removed secret back.
    if (m_removals.has(name)) {
        startMove(true);
        co_return ReadResult{ReadStatus::notFound, {}};
    }
    if (m_serviceAbsent)
        co_return ReadResult{ReadStatus::notFound, {}};
    const SecretServiceReply reply = co_await m_backend->read(name);
    if (answered(reply)) {
        noteAnswered();
        startMove(true);
        if (reply.error == SecretServiceReply::Error::none)
            co_return ReadResult{ReadStatus::found, reply.secret};
        co_return ReadResult{ReadStatus::notFound, {}};
    }
    // The file is looked for again because one may have been written during the waits; if not,
    // this gives notFound.
    if (co_await absentAfter(reply))
        co_return m_files.readNow(name);
    // The secret may be there; never answer "not found" and have a new one made.
    qWarning().noquote() << QStringLiteral("[secrets] The secret service would not give the secret named \"%1\" (%2)")
                                .arg(name, reply.message);
    co_return ReadResult{ReadStatus::unavailable, {}};
}

// Offers the secret to the service first and falls back to a key file, whether the service is
// absent or refuses. True means that one of the two holds it.
QCoro::Task<bool> KeychainSecretStore::writeSecret(const QString &name, const QByteArray &secret)
{
    // Lives until the coroutine ends, so the name counts as busy through all the waits below and a
    // move leaves it alone.
    const Asking asking(m_asking, m_asked, name);
    if (m_serviceAbsent)
        co_return writeKeyFile(name, secret);
    const SecretServiceReply reply = co_await m_backend->write(name, secret);
    if (reply.error == SecretServiceReply::Error::none) {
        noteAnswered();
        // Without this a waiting removal would hide the new secret from reads, and the next move
        // would delete it from the service.
        m_removals.removeNow(name);
        // An older copy left in a key file would be read in place of this one.
        if (m_files.has(name) && !m_files.removeNow(name)) {
            qWarning().noquote() << QStringLiteral("[secrets] %1 could not be removed; it keeps the new secret too")
                                        .arg(m_files.holderOf(name));
            co_return writeKeyFile(name, secret);
        }
        startMove(false);
        co_return true;
    }
    if (co_await absentAfter(reply))
        co_return writeKeyFile(name, secret);
    co_return setAside(name, secret);
}

// Like writeSecret, but after a refusal it goes straight to a key file instead of asking the
// service again.
QCoro::Task<bool> KeychainSecretStore::writeLocalSecret(const QString &name, const QByteArray &secret)
{
    if (m_serviceAbsent)
        co_return writeKeyFile(name, secret);
    // Asked just now and refused: asking again would only prompt again.
    if (!m_refusal.isEmpty()) {
        // Nothing is awaited here, yet the request must be counted: a move waiting on this name
        // then sees that m_asked changed and keeps the new file.
        const Asking asking(m_asking, m_asked, name);
        co_return setAside(name, secret);
    }
    co_return co_await writeSecret(name, secret);
}

// Removes the key file first and then the service's copy. If the service refuses, an empty file in
// the "removed" folder marks the name, so reads give notFound and a later move repeats the
// removal.
QCoro::Task<bool> KeychainSecretStore::removeSecret(const QString &name)
{
    const Asking asking(m_asking, m_asked, name);
    const bool removed = m_files.removeNow(name);
    if (!removed)
        qWarning().noquote() << QStringLiteral("[secrets] Could not remove %1").arg(m_files.holderOf(name));
    if (m_serviceAbsent)
        co_return removed;
    const SecretServiceReply reply = co_await m_backend->remove(name);
    // An entry the service does not have counts as removed, so the mark can go as well.
    if (answered(reply)) {
        noteAnswered();
        m_removals.removeNow(name);
        m_movedIn.remove(name);
        startMove(true);
        co_return removed;
    }
    if (co_await absentAfter(reply))
        co_return removed;
    // Its copy in the service goes when the service answers; until then the
    // name reads as removed.
    m_nothingWaits = false;
    if (!m_removals.writeNow(name, QByteArray())) {
        qWarning().noquote() << QStringLiteral("[secrets] The secret service would not remove the secret named \"%1\" "
                                               "(%2), and its removal could not be kept for later in %3")
                                    .arg(name, reply.message, m_removals.folder());
        // With neither the removal nor its mark in place, the next read could bring the secret
        // back, so this reports failure even if the key file is gone.
        co_return false;
    }
    m_movedIn.remove(name);
    qWarning().noquote() << QStringLiteral("[secrets] The secret service would not remove the secret named \"%1\" (%2) "
                                           "now; it is removed there once the service answers again")
                                .arg(name, reply.message);
    co_return removed;
}

QString KeychainSecretStore::holderOf(const QString &name) const
{
    // The condition covers both tests: an existing key file or an absent service names the file,
    // and otherwise the service is named.
    return m_files.has(name) || m_serviceAbsent ? m_files.holderOf(name) : QStringLiteral("the desktop secret service");
}

// Describes where secrets are kept now. The order of the cases matters: an absent service comes
// first, then a refusal with or without key files, then files that still wait, and last the
// secrets moved in by this store.
QString KeychainSecretStore::placeNote() const
{
    if (m_serviceAbsent)
        return QStringLiteral("No secret service runs here: passwords and keys are kept in private key files in %1.")
            .arg(m_files.folder());
    const qsizetype kept = m_files.count();
    if (!m_refusal.isEmpty() && kept == 0)
        return QStringLiteral("The desktop secret service would not answer (%1): what it keeps cannot be read now, and "
                              "what is stored meanwhile goes to private key files in %2. Unlock the keyring, then open "
                              "this page again.")
            .arg(m_refusal, m_files.folder());
    if (!m_refusal.isEmpty())
        return QStringLiteral("The desktop secret service would not answer (%1): what it keeps cannot be read now, and "
                              "what is stored meanwhile goes to private key files in %2, which hold %3 now. Unlock the "
                              "keyring, then open this page again to move them into the secret service.")
            .arg(m_refusal, m_files.folder(), secretsCounted(kept));
    // Key files of an earlier run, or ones not moved yet.
    if (kept > 0)
        return QStringLiteral("Private key files in %1 hold %2, stored there while no secret service took them; they "
                              "move into the desktop secret service the next time it answers.")
            .arg(m_files.folder(), secretsCounted(kept));
    if (!m_movedIn.isEmpty()) {
        QString moved = secretsCounted(m_movedIn.size());
        // The count now opens a sentence: "one password or key" becomes "One password or key",
        // while "3 passwords and keys" stays as it is.
        moved[0] = moved[0].toUpper();
        return QStringLiteral("Passwords and keys are kept in the desktop secret service. %1 kept in private key files "
                              "while it would not answer moved into it.")
            .arg(moved);
    }
    return QStringLiteral("Passwords and keys are kept in the desktop secret service.");
}

// Gives a note only for a secret that waits in a key file while a service is thought to exist;
// with the service absent the file is its regular place.
std::optional<QString> KeychainSecretStore::setAsideNote(const QString &name, const QString &what) const
{
    if (m_serviceAbsent || !m_files.has(name))
        return std::nullopt;
    // The reason is empty when no refusal is noted, as for a file left by an earlier run, and the
    // brackets are then left out too.
    const QString why = m_refusal.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_refusal);
    return QStringLiteral("%1 is kept in %2 for now: the desktop secret service would not take it%3. It moves into the "
                          "secret service once that answers again; unlock the keyring, then reopen this page.")
        .arg(what, m_files.holderOf(name), why);
}

} // namespace kelzo
