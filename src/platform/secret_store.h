#pragma once

// The OS secret store, where the program keeps keys it must never write beside
// the data they protect. The real form speaks to the desktop's secret service
// and falls back to key files in a private folder when none answers.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class SecretStore
{
public:
    enum class ReadStatus { Found, NotFound, Unavailable };
    struct ReadResult {
        ReadStatus status = ReadStatus::NotFound;
        QByteArray secret;
    };

    virtual ~SecretStore() = default;
    // Unavailable means a secret may exist but could not be read now.
    virtual QCoro::Task<ReadResult> readSecret(const QString &name) = 0;
    // True when the secret is stored.
    virtual QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) = 0;
};

// Secrets as files of mode 0600 in a folder of mode 0700 (by default the
// folder "private" of the support folder, apart from the data it protects).
class KeyFileSecretStore : public SecretStore
{
public:
    explicit KeyFileSecretStore(QString folder = QString()) : m_folder(std::move(folder)) {}
    QCoro::Task<ReadResult> readSecret(const QString &name) override;
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override;

    ReadResult readNow(const QString &name) const;
    bool writeNow(const QString &name, const QByteArray &secret) const;
    bool has(const QString &name) const;
    QString pathOf(const QString &name) const;
    QString folder() const;

private:
    QString m_folder;
};

// The desktop secret service through QtKeychain. Where none answers, secrets go
// to key files instead (logged once); a key file, once made, is preferred so a
// secret never splits between the two places.
class KeychainSecretStore : public SecretStore
{
public:
    KeychainSecretStore(QString service, QString fallbackFolder);
    QCoro::Task<ReadResult> readSecret(const QString &name) override;
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override;

private:
    void noteFallback(const QString &reason);
    QString m_service;
    KeyFileSecretStore m_files;
    bool m_fallbackLogged = false;
};

// The registered secret store, or key files under the support folder when the
// program registered none.
SecretStore &secretStore();

} // namespace kelzo
