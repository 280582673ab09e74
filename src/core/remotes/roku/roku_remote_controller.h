#pragma once

// The remote controller of Roku players and TVs. No pairing: ready once the
// device answers, failed when it does not. Every request (keys, names,
// literals, texts, launches) goes through one send chain, so that requests
// reach the device one at a time and in the order they were asked for.
#include "core/remotes/remote_controller_lifecycle.h"

#include <functional>
#include <memory>

namespace kelzo {
class SignalLatch;
}

namespace kelzo::roku {

class RokuEcpClient;

class RokuRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    explicit RokuRemoteController(std::shared_ptr<RokuEcpClient> client, QObject *parent = nullptr);
    ~RokuRemoteController() override;

    const std::shared_ptr<RokuEcpClient> &client() const { return m_client; }

    QCoro::Task<> ensureReady() override;
    // Does nothing once disposed.
    QCoro::Task<> send(RemoteKey key) override;
    // Roku needs no pairing: nothing to do.
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;

    // These throw "Roku remote disposed" once disposed.
    QCoro::Task<> sendKeypressName(QString name);
    QCoro::Task<> launchApp(QString appId);
    QCoro::Task<> sendLiteral(QString character);
    QCoro::Task<int> sendText(QString text);

    static QString checkingText(const QString &address);
    static QString unreachableText();
    // Shown instead of the plain failure when the Roku refuses control (403).
    static QString controlRefusedText();

private:
    using Action = std::function<QCoro::Task<int>(std::shared_ptr<RokuEcpClient>)>;
    QCoro::Task<int> runSend(Action action);
    QCoro::Task<> check();

    std::shared_ptr<RokuEcpClient> m_client;
    // Released when the last request queued so far has finished.
    std::shared_ptr<SignalLatch> m_tail;
};

} // namespace kelzo::roku
