#pragma once

// The one way a layout command reaches its device: a single first-in,
// first-out queue for every layout device and caller, served by one worker
// with a pause after each command that depends on its transport, and the
// transports themselves (TCP and telnet, one-shot or pooled, UDP,
// Wake-on-LAN, remote keys). One per application context.
#include "core/layout/exec/connection_pool.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/variable_manager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class DeviceData;
class SignalLatch;
}

namespace kelzo::layout {

class RemoteKeySender;
class TcpTransportProfile;

// What a command brought back: the result text a caller shows, and beside it
// the device's own reply (status and raw body) where the transport has one,
// for the rules that read values out of replies.
struct CommandResponse
{
    QString summary;
    std::optional<int> status;
    std::optional<QString> body;
};

// Sends HTTP layout commands; registered by the HTTP transport.
class HttpCommandSender
{
public:
    virtual ~HttpCommandSender() = default;
    virtual QCoro::Task<QString> send(LayoutCommand command, QString host, int port) = 0;
    // With the reply's status and body; this form knows only the summary.
    virtual QCoro::Task<CommandResponse> sendForResponse(LayoutCommand command, QString host, int port)
    {
        co_return CommandResponse{co_await send(std::move(command), std::move(host), port), std::nullopt, std::nullopt};
    }
};

// Sends one command at once, outside the queue: what a re-authentication
// runs while the queue waits for it.
using DirectCommandSender = std::function<QCoro::Task<CommandResponse>(
    LayoutCommand command, std::optional<QString> deviceIp, std::optional<qint64> devicePort)>;
// Run a layout's login macro or login command against host and port, sending
// every command through `send`; true when the login worked. Registered by the
// open layout page.
using ReauthMacroRunner = std::function<QCoro::Task<bool>(QString host, int port, QString macroId,
                                                          DirectCommandSender send)>;
using ReauthCommandRunner = std::function<QCoro::Task<bool>(QString commandId, QString host, int port,
                                                            DirectCommandSender send)>;

class CommandExecutor;
// Settles the parked command: one attempt per call, true when it is settled.
class ReauthHandler
{
public:
    virtual ~ReauthHandler() = default;
    virtual QCoro::Task<bool> attempt(CommandExecutor &executor) = 0;
};

struct ExecutorSettings
{
    PoolTimings pools;
    int reauthRetryWaitMs = 500;
    // Told of every pause the worker makes after a command.
    std::function<void(const LayoutCommand &command, int pauseMs)> onPause;
};

class CommandExecutor : public QObject
{
    Q_OBJECT
public:
    explicit CommandExecutor(DeviceData *devices = nullptr, ExecutorSettings settings = {}, QObject *parent = nullptr);
    ~CommandExecutor() override;

    // Queues the command behind every command queued before it and gives its
    // response text; refusals and failures arrive through the task.
    QCoro::Task<QString> queue(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                               std::optional<qint64> devicePort = std::nullopt);
    // The same, with the device's own reply beside the result text.
    QCoro::Task<CommandResponse> queueForResponse(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                                                  std::optional<qint64> devicePort = std::nullopt);
    // Runs the command at once, outside the queue.
    QCoro::Task<QString> execute(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                                 std::optional<qint64> devicePort = std::nullopt);
    QCoro::Task<CommandResponse> executeForResponse(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                                                    std::optional<qint64> devicePort = std::nullopt);

    int queueLength() const { return int(m_queue.size()); }
    bool blockedWaitingReauth() const { return m_blocked != nullptr; }
    bool isBusy() const { return m_busy; }

    // The pause the worker makes after this command.
    static int pauseAfterMs(const LayoutCommand &command, std::optional<qint64> devicePort);

    // The open layout page's variables, into which TCP replies are captured.
    void setLiveVariableManager(VariableManager *manager) { m_liveVariables = manager; }
    VariableManager *liveVariableManager() const { return m_liveVariables; }
    void setLiveDeviceId(std::optional<qint64> id) { m_liveDeviceId = id; }
    std::optional<qint64> liveDeviceId() const { return m_liveDeviceId; }
    Json liveVariableValue(const QString &variableId) const;
    bool setLiveVariableValue(const QString &variableId, const Json &value);

    void setHttpSender(HttpCommandSender *sender) { m_httpSender = sender; }
    void setReauthHandler(ReauthHandler *handler) { m_reauthHandler = handler; }
    void setReauthMacroRunner(ReauthMacroRunner runner) { m_reauthMacroRunner = std::move(runner); }
    void setReauthCommandRunner(ReauthCommandRunner runner) { m_reauthCommandRunner = std::move(runner); }
    const ReauthMacroRunner &reauthMacroRunner() const { return m_reauthMacroRunner; }
    const ReauthCommandRunner &reauthCommandRunner() const { return m_reauthCommandRunner; }
    void setRemoteKeySender(RemoteKeySender *sender) { m_remoteSender = sender; }

    ConnectionManager &tcpConnections() { return *m_tcp; }
    TelnetConnectionManager &telnetConnections() { return *m_telnet; }

    struct Completion;
    struct QueueItem
    {
        LayoutCommand command;
        std::optional<QString> deviceIp;
        std::optional<qint64> devicePort;
        std::shared_ptr<Completion> completion;
        std::exception_ptr parkedBecause;
    };
    QueueItem *blockedItem() const { return m_blocked.get(); }
    void completeBlocked(const QString &response);
    void completeBlocked(const CommandResponse &response);
    void failBlocked(std::exception_ptr error);

protected:
    // One attempt at settling the parked item; true when it is settled. This
    // form hands it to the registered handler; without one it has no login to
    // run and the item fails with the device's refusal.
    virtual QCoro::Task<bool> reauthAttempt();

private:
    QCoro::Task<> processQueue();
    QCoro::Task<CommandResponse> executeTcp(LayoutCommand command, QString host, int port);
    QCoro::Task<> applyTcpResponseCapture(const TcpTransportProfile &profile, QString host, int port);
    QCoro::Task<QString> executeUdp(LayoutCommand command, QString host, int port);
    QCoro::Task<QString> executeWol(LayoutCommand command);
    QCoro::Task<QString> executeRemote(LayoutCommand command);
    static void complete(QueueItem &item, const CommandResponse &response);
    static void fail(QueueItem &item, std::exception_ptr error);

    DeviceData *m_devices = nullptr;
    ExecutorSettings m_settings;
    QList<QueueItem> m_queue;
    std::unique_ptr<QueueItem> m_blocked;
    bool m_busy = false;
    QPointer<VariableManager> m_liveVariables;
    std::optional<qint64> m_liveDeviceId;
    HttpCommandSender *m_httpSender = nullptr;
    ReauthHandler *m_reauthHandler = nullptr;
    ReauthMacroRunner m_reauthMacroRunner;
    ReauthCommandRunner m_reauthCommandRunner;
    RemoteKeySender *m_remoteSender = nullptr;
    ConnectionManager *m_tcp = nullptr;
    TelnetConnectionManager *m_telnet = nullptr;
};

} // namespace kelzo::layout
