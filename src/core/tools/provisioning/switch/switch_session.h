#pragma once

// The switch of one run, save or verification pass: made from the job's
// switch model on the first connect and connected once; a preview job gets
// an API that only logs.
#include "core/tools/provisioning/switch/switch_api.h"

#include <functional>
#include <memory>

namespace kelzo::provisioning {

class ProvisionJob;

using SwitchApiFactory = std::function<std::unique_ptr<SwitchApi>(SwitchModel, SwitchMutationLog &, SwitchDrive)>;

class SwitchSession
{
public:
    // The job outlives the session and its operations.
    SwitchSession(ProvisionJob &job, SwitchApiFactory factory);

    // SwitchApi::forModel over the given HTTP service.
    static SwitchApiFactory defaultFactory(HttpService &http);

    // Throws "No switch model configured" for a job without one, and what the
    // API's connect throws. Later calls return the same API without connecting again.
    QCoro::Task<SwitchApi *> connect();
    SwitchConnectionConfig connectionConfig() const;
    QCoro::Task<> disconnect();
    // Throws "Switch session not connected" unless connected.
    SwitchApi &requireConnected() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
