#pragma once

// The OS secret store, where the program keeps keys it must never write beside
// the data they protect. The real form speaks to the desktop's secret service
// and falls back to key files in a private folder when none answers.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo {

class SecretStore
{
public:
    enum class ReadStatus { found, notFound, unavailable };
    struct ReadResult {
        ReadStatus status = ReadStatus::notFound;
        QByteArray secret;
    };

    virtual ~SecretStore() = default;
    // Unavailable means a secret may exist but could not be read now.
    virtual QCoro::Task<ReadResult> readSecret(const QString &name) = 0;
    // True when the secret is stored.
    virtual QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) = 0;
    // True when no secret of that name is kept any more (also when there was none).
    virtual QCoro::Task<bool> removeSecret(const QString &name) = 0;
    // Stores a new secret on this machine even when the secret service would
    // not answer: for a secret whose loss costs nothing yet.
    virtual QCoro::Task<bool> writeLocalSecret(const QString &name, const QByteArray &secret)
    {
        return writeSecret(name, secret);
    }
    // Where the named secret is kept, as the log says it.
    virtual QString holderOf(const QString &name) const
    {
        Q_UNUSED(name);
        return QStringLiteral("the secret store");
    }
    // Where passwords and keys are kept, as a settings screen tells the user.
    virtual QString placeNote() const { return QStringLiteral("Passwords and keys are kept in the secret store."); }
    // When the named secret waits in a private key file for a secret service
    // that would not take it: a sentence saying so, "what" its subject
    // ("The switch password"), for the page that stored it.
    virtual std::optional<QString> setAsideNote(const QString &name, const QString &what) const
    {
        Q_UNUSED(name);
        Q_UNUSED(what);
        return std::nullopt;
    }
    // Moves what waits in key files into a secret service that refused it
    // before, now: asked by the settings screen, which tells the user to
    // unlock the keyring and open it again. Ends when the move has.
    virtual QCoro::Task<> moveKeyFilesIn() { co_return; }
};

class AppPaths;

// The folder "private" of the support folder, apart from the data its keys protect.
QString privateKeyFolder(const AppPaths &paths);

// Secrets as files of mode 0600 in a folder of mode 0700, one per name; any
// name but the empty one can be kept.
class KeyFileSecretStore : public SecretStore
{
public:
    explicit KeyFileSecretStore(QString folder) : m_folder(std::move(folder)) {}
    QCoro::Task<ReadResult> readSecret(const QString &name) override;
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override;
    QCoro::Task<bool> removeSecret(const QString &name) override;
    QString holderOf(const QString &name) const override;
    QString placeNote() const override;

    ReadResult readNow(const QString &name) const;
    bool writeNow(const QString &name, const QByteArray &secret) const;
    bool removeNow(const QString &name) const;
    bool has(const QString &name) const;
    // Whether the folder keeps any secret at all, and how many.
    bool holdsAny() const;
    qsizetype count() const;
    // The names of the secrets kept, but for those whose name was too long to
    // be written in their file's name.
    QStringList names() const;
    QString pathOf(const QString &name) const;
    QString folder() const;

private:
    QString m_folder;
};

// What the desktop secret service answered to one request.
struct SecretServiceReply {
    enum class Error { none, entryNotFound, accessDeniedByUser, accessDenied, noBackend, notImplemented, other, noAnswer };
    Error error = Error::none;
    // The service's own words, for the log.
    QString message;
    QByteArray secret;
};

// The desktop secret service (QtKeychain); tests put one in its place that
// fails the way a real one does.
class SecretService
{
public:
    virtual ~SecretService() = default;
    virtual QCoro::Task<SecretServiceReply> read(const QString &name) = 0;
    virtual QCoro::Task<SecretServiceReply> write(const QString &name, const QByteArray &secret) = 0;
    // EntryNotFound when there was none.
    virtual QCoro::Task<SecretServiceReply> remove(const QString &name) = 0;
    // Asked after a failure the reply does not explain: whether a secret
    // service is there to answer at all. One that cannot tell is taken for
    // none.
    virtual QCoro::Task<bool> reachable() { co_return false; }
};

// True when the reply says no secret service runs here at all, so nothing can
// be stored in one; false for a service that runs but will not give the
// secret now (locked, refused, a prompt nobody answered in time). A failure
// of no particular kind (what the keychain library answers when it cannot
// reach a session bus or the service on it, in whatever words) and a request
// that got no answer count as no service unless one is reachable.
bool secretServiceAbsent(const SecretServiceReply &reply, bool serviceReachable);

// Whether a secret service runs on this session's bus: the bus the
// environment names (or the user's bus in the runtime folder) answers and a
// secret service's name is owned there. Never starts a bus of its own.
QCoro::Task<bool> sessionSecretServiceReachable();

// The desktop secret service. Where none runs, secrets go to key files instead
// (logged once) and the service is not asked again in this run. A service
// that runs but refuses (a locked keyring) has what is stored meanwhile kept
// in key files, each such write logged and told on screen. A secret kept in a
// key file is read from it at once, never waiting on the service. The key
// files move into the service on their own, apart from any request: at most
// once a run by itself (never while a refusal stands), and again when the
// service accepts a write or moveKeyFilesIn is asked; a key file goes only
// once the service gives the same secret back. A secret removed while the
// service refuses stays removed: its removal there waits in the folder and is
// made when the service answers.
class KeychainSecretStore : public SecretStore
{
public:
    // Without a service given, the desktop's own through QtKeychain.
    KeychainSecretStore(QString service, QString fallbackFolder, std::shared_ptr<SecretService> backend = {});
    QCoro::Task<ReadResult> readSecret(const QString &name) override;
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override;
    QCoro::Task<bool> writeLocalSecret(const QString &name, const QByteArray &secret) override;
    // Removes the key file and the service's entry, whichever exist; one
    // the service would not remove now goes when it answers again.
    QCoro::Task<bool> removeSecret(const QString &name) override;
    QString holderOf(const QString &name) const override;
    QString placeNote() const override;
    std::optional<QString> setAsideNote(const QString &name, const QString &what) const override;
    QCoro::Task<> moveKeyFilesIn() override;

private:
    // True when the reply means no service runs here (then noted once).
    QCoro::Task<bool> absentAfter(SecretServiceReply reply);
    void noteAbsent(const QString &reason);
    // A request the service answered: no refusal stands.
    void noteAnswered();
    // Keeps the secret in its key file while the service refuses.
    bool setAside(const QString &name, const QByteArray &secret);
    // Every write of a key file: the next move looks for files again.
    bool writeKeyFile(const QString &name, const QByteArray &secret);
    // Starts a move that runs on its own, when one is due: `byItself` is
    // the once-a-run move, which waits for no refusal and a service on the bus.
    void startMove(bool byItself);
    // Makes the removals that wait, then moves every key file into the
    // service; stops at the first refusal.
    QCoro::Task<> move(bool askBus);
    std::shared_ptr<SecretService> m_backend;
    KeyFileSecretStore m_files;
    // The secrets removed while the service would not remove them.
    KeyFileSecretStore m_removals;
    bool m_serviceAbsent = false;
    // The last refusal of a running service, for the settings screen.
    QString m_refusal;
    // The names moved from key files into the service in this run.
    QSet<QString> m_movedIn;
    // The last move took every key file and removal and none was written
    // since: nothing waits, the folder need not be listed again.
    bool m_nothingWaits = false;
    quint64 m_keyFileWrites = 0;
    bool m_movedByItself = false;
    bool m_moving = false;
    // Per name: the requests of the program that wait on the service now,
    // and how many it made in this run, so a move never races one.
    QHash<QString, int> m_asking;
    QHash<QString, quint64> m_asked;
    // Expires with the store: a move still waiting on the service then ends.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace kelzo
