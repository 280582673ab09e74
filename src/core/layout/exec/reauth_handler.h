#pragma once

// Re-authentication of the command parked in the queue: each attempt runs the
// command's login command, or the endpoint's login macro, and retries the
// command, at most three times. The login's own commands are sent directly,
// never behind the parked command, and an attempt that takes too long counts
// as failed, so no login can hold the queue forever.
#include "core/layout/exec/command_executor.h"

namespace kelzo::layout {

class HttpConnectionManager;

struct ReauthSettings
{
    int maxAttempts = 3;
    // Longest run of one login command or macro.
    int attemptTimeoutMs = 20000;
};

class BlockedCommandReauth : public ReauthHandler
{
public:
    explicit BlockedCommandReauth(HttpConnectionManager *http = nullptr, ReauthSettings settings = {});
    QCoro::Task<bool> attempt(CommandExecutor &executor) override;

    int attemptsMade() const { return m_attempts; }

private:
    QCoro::Task<bool> runLogin(CommandExecutor &executor, bool isCommand, QString id, QString host, int port);

    HttpConnectionManager *m_http;
    ReauthSettings m_settings;
    int m_attempts = 0;
};

} // namespace kelzo::layout
