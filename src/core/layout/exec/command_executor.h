#pragma once

// The one way a layout command reaches its device: a single first-in,
// first-out queue for every layout device and caller, served by one worker
// with a pause after each command that depends on its transport. Each queued
// command carries the layout it runs for (where its reply capture goes); the
// transports plug in by protocol. TCP and telnet, UDP, Wake-on-LAN and remote
// keys are built in; HTTP is registered by whoever owns its sessions. One per
// application context.
#include "core/layout/exec/transports/connection_pool.h"
#include "core/layout/exec/transports/command_transport.h"
#include "core/layout/exec/transports/tcp_profile_texts.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/variable_manager.h"

#include <QList>
#include <QMap>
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
class RemoteKeyTransport;
class TcpCommandTransport;
struct TcpTransportProfile;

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
                               std::optional<qint64> devicePort = std::nullopt, CommandContext context = {});
    // The same, with the device's own reply beside the result text.
    QCoro::Task<CommandResponse> queueForResponse(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                                                  std::optional<qint64> devicePort = std::nullopt,
                                                  CommandContext context = {});
    // Runs the command at once, outside the queue.
    QCoro::Task<QString> execute(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                                 std::optional<qint64> devicePort = std::nullopt, CommandContext context = {});
    // `tcp`: the command's profile when it was worked out already.
    QCoro::Task<CommandResponse> executeForResponse(LayoutCommand command, std::optional<QString> deviceIp = std::nullopt,
                                                    std::optional<qint64> devicePort = std::nullopt,
                                                    CommandContext context = {},
                                                    std::shared_ptr<const ResolvedTcpProfile> tcp = nullptr);

    // The transport of its protocol from now on; not owned, it must outlive
    // the executor or be replaced first.
    void registerTransport(CommandTransport *transport);
    CommandTransport *transportFor(Protocol protocol) const { return m_transports.value(int(protocol)); }

    int queueLength() const { return int(m_queue.size()); }
    bool blockedWaitingReauth() const { return m_blocked != nullptr; }
    bool isBusy() const { return m_busy; }

    // The pause the worker makes after this command.
    static int pauseAfterMs(const LayoutCommand &command, std::optional<qint64> devicePort);
    // The same from the profile worked out when it was queued; none for
    // remote keys and Wake-on-LAN.
    static int pauseAfterMs(const LayoutCommand &command, const ResolvedTcpProfile *tcp);

    void setReauthHandler(ReauthHandler *handler) { m_reauthHandler = handler; }
    // The remote hub's fan-out for the built-in remote-key transport.
    void setRemoteKeySender(RemoteKeySender *sender);

    ConnectionManager &tcpConnections();
    TelnetConnectionManager &telnetConnections();

    struct Completion;
    struct QueueItem
    {
        LayoutCommand command;
        std::optional<QString> deviceIp;
        std::optional<qint64> devicePort;
        CommandContext context;
        std::shared_ptr<Completion> completion;
        std::exception_ptr parkedBecause;
        // Worked out when queued; none for remote keys and Wake-on-LAN.
        std::shared_ptr<const ResolvedTcpProfile> tcp;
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
    // Fails, unsent, the queued command whose completion this is: its caller went.
    void dropQueued(const SignalLatch *done);
    static void complete(QueueItem &item, const CommandResponse &response);
    static void fail(QueueItem &item, std::exception_ptr error);

    DeviceData *m_devices = nullptr;
    ExecutorSettings m_settings;
    QList<QueueItem> m_queue;
    std::unique_ptr<QueueItem> m_blocked;
    bool m_busy = false;
    ReauthHandler *m_reauthHandler = nullptr;
    // Protocol -> its transport; the built-in ones are owned here.
    QMap<int, CommandTransport *> m_transports;
    std::vector<std::unique_ptr<CommandTransport>> m_ownTransports;
    TcpCommandTransport *m_tcpTransport = nullptr;
    RemoteKeyTransport *m_remoteTransport = nullptr;
    TcpProfileTexts m_profileTexts;
};

} // namespace kelzo::layout
