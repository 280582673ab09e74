#pragma once

// Keeps the one active provisioning job: its JSON in the settings store under
// "av_bulk_provision_active_job", its switch password only in the secret
// store. Loads, saves and clears run strictly one after another in call order
// across all callers; a save overtaken by a new job or a clear takes itself
// back. One per application instance.
#include "core/common/json.h"
#include "core/tools/provisioning/provision_job.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class AppData;
class SecretStore;
} // namespace kelzo

namespace kelzo::provisioning {

// The secret store did not take the job's switch password, or kept one it
// was told to drop; the job's document is stored (or removed) all the same.
class SwitchPasswordNotKept : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

class JobRegistry
{
public:
    static inline const QString kKey = QStringLiteral("av_bulk_provision_active_job");
    static inline const QString kPasswordSecret = QStringLiteral("av_bulk_provision_switch_password");
    // What agents see in place of the password; never stored as one.
    static inline const QString kMaskedPassword = QStringLiteral("***");

    JobRegistry(AppData &settings, SecretStore &secrets);

    // The job as it is when the save's turn comes. Not written when
    // stillCurrent says no; taken back when the generation moved or
    // stillCurrent turned false during the write. A save without a password
    // keeps the stored one for the same job id; one for a new id removes it.
    // Throws SwitchPasswordNotKept when the secret store does not take the
    // password or keeps the previous job's (the document is written all the
    // same), KelzoException when the document is not written.
    QCoro::Task<void> saveJob(std::shared_ptr<const ProvisionJob> job, std::function<bool()> stillCurrent = {});
    // None for a missing, empty or unreadable document, which stays stored.
    QCoro::Task<std::optional<ProvisionJob>> loadJob();
    // Removes the document and the password; throws SwitchPasswordNotKept
    // when the secret store keeps the password.
    QCoro::Task<void> clearSavedJob();

    // {"exportedAt", "job"} at once, without the queue; never a password.
    static Json exportSnapshot(const ProvisionJob &job);
    // When the stored switch password waits in a key file for a secret
    // service that refused it: the sentence that says so.
    std::optional<QString> passwordSetAside() const;
    void bumpGeneration() { ++m_state->generation; }
    int generation() const { return m_state->generation; }

private:
    struct State {
        int generation = 0;
    };
    static QCoro::Task<void> runSave(AppData &settings, SecretStore &secrets, std::shared_ptr<State> state,
                                     std::shared_ptr<const ProvisionJob> job, std::function<bool()> stillCurrent);
    AppData &m_settings;
    SecretStore &m_secrets;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace kelzo::provisioning
