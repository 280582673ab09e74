#include "core/tools/provisioning/job_registry.h"

#include "core/data/app_data.h"
#include "core/tools/provisioning/provisioning_time.h"
#include "platform/kelzo_exception.h"
#include "platform/secret_store.h"

namespace kelzo::provisioning {

namespace {

quint64 turnKey()
{
    return qHash(JobRegistry::kKey);
}

// The id of the stored document, when it has one.
std::optional<QString> storedJobId(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    try {
        const Json document = parseJson(text->toUtf8());
        if (document.is_object() && document.contains("id") && document["id"].is_string())
            return document["id"].get<QString>();
    } catch (const KelzoException &) {
    }
    return std::nullopt;
}

// The previous job's password goes with its job; a store that keeps it says so.
QCoro::Task<void> forgetPassword(SecretStore &secrets)
{
    const bool removed = co_await secrets.removeSecret(JobRegistry::kPasswordSecret);
    if (!removed)
        throw SwitchPasswordNotKept(QStringLiteral("The switch password could not be removed from ") +
                             secrets.holderOf(JobRegistry::kPasswordSecret));
}

} // namespace

JobRegistry::JobRegistry(AppData &settings, SecretStore &secrets) : m_settings(settings), m_secrets(secrets) {}

Json JobRegistry::exportSnapshot(const ProvisionJob &job)
{
    Json snapshot = Json::object();
    snapshot["exportedAt"] = ProvisioningTime::toText(QDateTime::currentDateTime());
    snapshot["job"] = job.toJson();
    return snapshot;
}

QCoro::Task<void> JobRegistry::saveJob(std::shared_ptr<const ProvisionJob> job, std::function<bool()> stillCurrent)
{
    AppData &settings = m_settings;
    SecretStore &secrets = m_secrets;
    const std::shared_ptr<State> state = m_state;
    QCoro::Task<KeyedTurns::Turn> waiting = settings.valueTurns().acquire(turnKey());
    const KeyedTurns::Turn turn = co_await std::move(waiting);
    co_await runSave(settings, secrets, state, std::move(job), std::move(stillCurrent));
}

QCoro::Task<void> JobRegistry::runSave(AppData &settings, SecretStore &secrets, std::shared_ptr<State> state,
                                       std::shared_ptr<const ProvisionJob> job, std::function<bool()> stillCurrent)
{
    const int generation = state->generation;
    const QString text = toJsonText(job->toJson());
    if (stillCurrent && !stillCurrent())
        co_return;
    const std::optional<QString> previousId = storedJobId(co_await settings.get(kKey));
    co_await settings.set(kKey, text);
    const QString password = job->switchPassword == kMaskedPassword ? QString() : job->switchPassword;
    bool stored = true;
    bool previousForgotten = true;
    if (!password.isEmpty())
        stored = co_await secrets.writeSecret(kPasswordSecret, password.toUtf8());
    else if (previousId != job->id)
        // A new job: the previous job's password goes with it.
        previousForgotten = co_await secrets.removeSecret(kPasswordSecret);
    if (state->generation != generation || (stillCurrent && !stillCurrent())) {
        co_await settings.remove(kKey);
        co_await forgetPassword(secrets);
        co_return;
    }
    if (!stored)
        throw SwitchPasswordNotKept(QStringLiteral("The switch password could not be stored in ") +
                             secrets.holderOf(kPasswordSecret));
    if (!previousForgotten)
        // Without a stored job there was no previous one: the password is one left behind.
        throw SwitchPasswordNotKept((previousId ? QStringLiteral("The previous job's switch password could not be removed from ")
                                                : QStringLiteral("A switch password left from before could not be removed from ")) +
                                    secrets.holderOf(kPasswordSecret));
}

std::optional<QString> JobRegistry::passwordSetAside() const
{
    return m_secrets.setAsideNote(kPasswordSecret, QStringLiteral("The switch password"));
}

QCoro::Task<std::optional<ProvisionJob>> JobRegistry::loadJob()
{
    AppData &settings = m_settings;
    SecretStore &secrets = m_secrets;
    QCoro::Task<KeyedTurns::Turn> waiting = settings.valueTurns().acquire(turnKey());
    const KeyedTurns::Turn turn = co_await std::move(waiting);
    const std::optional<QString> text = co_await settings.get(kKey);
    if (!text || text->isEmpty())
        co_return std::nullopt;
    std::optional<ProvisionJob> job;
    bool documentHasPassword = false;
    try {
        const Json document = parseJson(text->toUtf8());
        if (!document.is_object())
            co_return std::nullopt;
        documentHasPassword = document.contains("switchPassword") && document["switchPassword"].is_string();
        job = ProvisionJob::fromJson(document);
    } catch (const KelzoException &) {
        co_return std::nullopt;
    }
    if (!documentHasPassword) {
        const SecretStore::ReadResult secret = co_await secrets.readSecret(kPasswordSecret);
        job->switchPassword = secret.status == SecretStore::ReadStatus::found ? QString::fromUtf8(secret.secret) : QString();
    }
    if (job->switchPassword == kMaskedPassword)
        job->switchPassword.clear();
    co_return job;
}

QCoro::Task<void> JobRegistry::clearSavedJob()
{
    AppData &settings = m_settings;
    SecretStore &secrets = m_secrets;
    const std::shared_ptr<State> state = m_state;
    QCoro::Task<KeyedTurns::Turn> waiting = settings.valueTurns().acquire(turnKey());
    const KeyedTurns::Turn turn = co_await std::move(waiting);
    ++state->generation;
    co_await settings.remove(kKey);
    co_await forgetPassword(secrets);
}

} // namespace kelzo::provisioning
