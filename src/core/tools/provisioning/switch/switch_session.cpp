/*
 * Gives a job one switch API, created on the first connect and reused afterwards. connect creates
 * it through the factory, connects it if needed and returns a plain pointer, while the session
 * state keeps ownership. disconnect ends the connection but keeps the API object, so what that
 * object remembers is still there on a reconnect.
 */
#include "core/tools/provisioning/switch/switch_session.h"

#include "core/tools/provisioning/provision_job.h"
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

struct SwitchSession::State
{
    ProvisionJob &job;
    SwitchApiFactory factory;
    std::shared_ptr<SwitchApi> api;
    bool connected = false;

    // Built from the job on each call, so edited job settings count at the next real connect. The
    // values follow the field order of SwitchConnectionConfig.
    SwitchConnectionConfig config() const
    {
        return {job.switchIp, job.switchUsername, job.switchPassword, job.portCount};
    }
};

namespace switchsession {

QCoro::Task<SwitchApi *> connectSession(std::shared_ptr<SwitchSession::State> state)
{
    if (!state->job.switchModel)
        throw KelzoException(QStringLiteral("No switch model configured"));
    // The model and the drive are read only here; changing them in the job later does not replace
    // the API.
    if (!state->api)
        state->api = state->factory(*state->job.switchModel, state->job.switchMutationLog,
                                    state->job.dryRun ? SwitchDrive::preview : SwitchDrive::live);
    const std::shared_ptr<SwitchApi> api = state->api;
    if (!state->connected) {
        co_await api->connect(state->config());
        // Set only after the API's connect returned, so a failed attempt can be repeated on the
        // same API object.
        state->connected = true;
    }
    co_return api.get();
}

QCoro::Task<> disconnectSession(std::shared_ptr<SwitchSession::State> state)
{
    const std::shared_ptr<SwitchApi> api = state->api;
    // Without a live connection the API is not called, so a second disconnect adds no log entry.
    if (api && state->connected)
        co_await api->disconnect();
    state->connected = false;
}

} // namespace switchsession

SwitchSession::SwitchSession(ProvisionJob &job, SwitchApiFactory factory)
    : m_state(std::shared_ptr<State>(new State{job, std::move(factory), nullptr, false}))
{
}

SwitchApiFactory SwitchSession::defaultFactory(HttpService &http)
{
    // Holds the service by reference, so the service must outlive the factory and its copies.
    return [&http](SwitchModel model, SwitchMutationLog &log, SwitchDrive drive) {
        return SwitchApi::forModel(model, log, http, drive);
    };
}

QCoro::Task<SwitchApi *> SwitchSession::connect()
{
    return switchsession::connectSession(m_state);
}

SwitchConnectionConfig SwitchSession::connectionConfig() const
{
    return m_state->config();
}

QCoro::Task<> SwitchSession::disconnect()
{
    return switchsession::disconnectSession(m_state);
}

SwitchApi &SwitchSession::requireConnected() const
{
    if (!m_state->api || !m_state->connected)
        throw KelzoException(QStringLiteral("Switch session not connected"));
    return *m_state->api;
}

} // namespace kelzo::provisioning
