#pragma once

// The IP681 console client of bulk provisioning: reads a unit's network
// settings, MAC and group id, gives a factory-fresh unit its static address,
// switches DHCP off, sets the group id and reboots it, each either over a
// short connection of its own or over one session held for a provisioning
// sequence. Every connect to a host goes through the shared pacer.
#include "core/devices/kv627/provisioning/ip681_records.h"
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "core/devices/kv627/provisioning/ip681_telnet_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace kelzo::kv627 {

struct Ip681TelnetClientSettings
{
    quint16 port = 9999;
    std::chrono::milliseconds connectTimeout{4000};
    std::chrono::milliseconds commandWait{1200};
    std::chrono::milliseconds commandGap{1000};
    std::chrono::milliseconds connectSettle{300};
    std::chrono::milliseconds applyPollDelay{6000};
    std::chrono::milliseconds applyPollInterval{2000};
    std::chrono::milliseconds applyPollTimeout{45000};
    std::chrono::milliseconds closePause{500};
    // Silence after the last data that ends a one-shot command's reply early.
    std::chrono::milliseconds oneShotQuiet{600};

    static Ip681TelnetClientSettings benchPoll();
};

class Ip681TelnetClient
{
public:
    explicit Ip681TelnetClient(std::shared_ptr<Ip681TelnetPacer> pacer, Ip681TelnetClientSettings settings = {});
    static Ip681TelnetClient forBenchPoll(std::shared_ptr<Ip681TelnetPacer> pacer);

    const Ip681TelnetClientSettings &settings() const { return m_state->settings; }

    // The operations keep what they need alive themselves: the client may go
    // while one runs (a held session is then closed when the last one ends).
    QCoro::Task<std::optional<QString>> sendCommand(QString host, QString command,
                                                    std::optional<std::chrono::milliseconds> wait = std::nullopt);
    QCoro::Task<std::optional<Ip681NetworkSettings>> readNetworkSettings(QString host);
    QCoro::Task<std::optional<Ip681StaticPeek>> peekStaticConfig(QString host);
    QCoro::Task<std::optional<QString>> readMacAddress(QString host);
    QCoro::Task<std::optional<int>> readGroupId(QString host);
    QCoro::Task<Ip681FactoryProbeResult> probeFactoryEndpointsLight(QString decoderAddress, QString encoderAddress,
                                                                   bool probeDecoder, bool probeEncoder);

    // Throws KelzoException when the session cannot be opened.
    QCoro::Task<> beginProvisionSession(QString host);
    QCoro::Task<> endProvisionSession();
    bool holdsSessionFor(const QString &host) const;

    // On the held session of `host` these throw its errors; otherwise they
    // run one-shot and a failure is false.
    QCoro::Task<bool> setGroupId(QString host, int groupId);
    QCoro::Task<bool> setDhcpOff(QString host);
    QCoro::Task<bool> applyStaticIp(QString host, QString newAddress);
    QCoro::Task<bool> reboot(QString host);
    QCoro::Task<std::optional<Ip681NetworkSettings>> pollNetworkSettingsAfterApply(QString newAddress);

    struct State
    {
        Ip681TelnetClientSettings settings;
        std::shared_ptr<Ip681TelnetPacer> pacer;
        std::shared_ptr<Ip681TelnetSession> provisionSession;
        Ip681SessionTimes sessionTimes() const;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::kv627
