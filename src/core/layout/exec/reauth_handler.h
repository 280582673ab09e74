#pragma once

// Re-authentication of the command parked in the queue: each attempt runs the
// command's login command, or the endpoint's login macro, and retries the
// command, at most three times. The login's own commands are sent directly,
// never behind the parked command, and an attempt that takes too long counts
// as failed, so no login can hold the queue forever.
#include "core/layout/exec/command_executor.h"

#include <QPointer>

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
    // The parked command as one attempt sees it, with the endpoint it goes to.
    struct ParkedReauth
    {
        LayoutCommand command;
        std::optional<QString> deviceIp;
        std::optional<qint64> devicePort;
        CommandContext context;
        std::shared_ptr<const ResolvedTcpProfile> tcp;
        std::exception_ptr parkedBecause;
        QString target;
        int port = 0;
        bool isTcp = false;
        bool telnet = false;
    };
    QCoro::Task<bool> loginWithCommand(CommandExecutor &executor, const ParkedReauth &parked, const QString &commandId);
    QCoro::Task<bool> loginWithMacro(CommandExecutor &executor, const ParkedReauth &parked, bool macroRunner);
    // Sends the parked command again; false means another attempt follows.
    QCoro::Task<bool> retryParked(CommandExecutor &executor, const ParkedReauth &parked, int attemptNumber);
    void clearParkedBuffer(CommandExecutor &executor, const QPointer<CommandExecutor> &self, const ParkedReauth &parked);
    void settle(CommandExecutor &executor, const QPointer<CommandExecutor> &self, std::exception_ptr error,
                const CommandResponse *response);

    HttpConnectionManager *m_http;
    ReauthSettings m_settings;
    int m_attempts = 0;
};

} // namespace kelzo::layout
