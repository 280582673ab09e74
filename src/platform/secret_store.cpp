#include "platform/secret_store.h"

#include "platform/app_paths.h"
#include "platform/platform_services.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <chrono>
#include <memory>
#include <qt6keychain/keychain.h>

namespace kelzo {

using namespace std::chrono_literals;

namespace {
constexpr auto kKeychainTimeout = 10s;

bool isSafeName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return re.match(name).hasMatch() && !name.startsWith(u'.');
}
} // namespace

QString KeyFileSecretStore::folder() const
{
    return m_folder.isEmpty() ? AppPaths::support() + QStringLiteral("/private") : m_folder;
}

QString KeyFileSecretStore::pathOf(const QString &name) const { return folder() + u'/' + name + QStringLiteral(".key"); }

bool KeyFileSecretStore::has(const QString &name) const { return isSafeName(name) && QFile::exists(pathOf(name)); }

SecretStore::ReadResult KeyFileSecretStore::readNow(const QString &name) const
{
    if (!isSafeName(name))
        return {ReadStatus::NotFound, {}};
    QFile file(pathOf(name));
    if (!file.exists())
        return {ReadStatus::NotFound, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::Unavailable, {}};
    return {ReadStatus::Found, QByteArray::fromBase64(file.readAll().trimmed())};
}

bool KeyFileSecretStore::writeNow(const QString &name, const QByteArray &secret) const
{
    const QString dir = folder();
    if (!isSafeName(name) || !QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(pathOf(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict before any byte of the secret reaches the disk.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(secret.toBase64());
    return file.commit();
}

QCoro::Task<SecretStore::ReadResult> KeyFileSecretStore::readSecret(const QString &name) { co_return readNow(name); }

QCoro::Task<bool> KeyFileSecretStore::writeSecret(const QString &name, const QByteArray &secret)
{
    co_return writeNow(name, secret);
}

KeychainSecretStore::KeychainSecretStore(QString service, QString fallbackFolder)
    : m_service(std::move(service)), m_files(std::move(fallbackFolder))
{
}

void KeychainSecretStore::noteFallback(const QString &reason)
{
    if (m_fallbackLogged)
        return;
    m_fallbackLogged = true;
    qWarning().noquote() << QStringLiteral("[secrets] No secret service answers (%1); keys are kept in private key files instead")
                                .arg(reason);
}

namespace {
// Runs a keychain job to its end; false when it did not finish in time.
QCoro::Task<bool> runJob(QKeychain::Job *job)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
    co_return *done;
}
} // namespace

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::readSecret(const QString &name)
{
    if (m_files.has(name))
        co_return m_files.readNow(name);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(false);
    job->setKey(name);
    const bool finished = co_await runJob(job);
    job->deleteLater();
    if (!finished) {
        noteFallback(QStringLiteral("no answer"));
        co_return ReadResult{ReadStatus::NotFound, {}};
    }
    switch (job->error()) {
    case QKeychain::NoError:
        co_return ReadResult{ReadStatus::Found, job->binaryData()};
    case QKeychain::EntryNotFound:
        co_return ReadResult{ReadStatus::NotFound, {}};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        noteFallback(job->errorString());
        co_return ReadResult{ReadStatus::NotFound, {}};
    default:
        // The secret may be there; never answer "not found" and have a new one made.
        co_return ReadResult{ReadStatus::Unavailable, {}};
    }
}

QCoro::Task<bool> KeychainSecretStore::writeSecret(const QString &name, const QByteArray &secret)
{
    if (!m_files.has(name)) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setAutoDelete(false);
        job->setKey(name);
        job->setBinaryData(secret);
        const bool finished = co_await runJob(job);
        job->deleteLater();
        if (finished && job->error() == QKeychain::NoError)
            co_return true;
        noteFallback(finished ? job->errorString() : QStringLiteral("no answer"));
    }
    co_return m_files.writeNow(name, secret);
}

SecretStore &secretStore()
{
    if (SecretStore *registered = platformService<SecretStore>())
        return *registered;
    static KeyFileSecretStore files;
    return files;
}

} // namespace kelzo
