#pragma once

// One held connection to an IP681 unit's console for a sequence of commands:
// connect (paced), let the banner arrive and drop it, then one command at a
// time, each answered by whatever the unit writes within its wait (the
// console has no prompt to end a reply at).
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace kelzo {
class TcpTurns;
}

namespace kelzo::kv627 {

struct Ip681SessionTimes
{
    quint16 port = 9999;
    std::chrono::milliseconds connectTimeout{4000};
    std::chrono::milliseconds connectSettle{300};
    std::chrono::milliseconds commandWait{1200};
    std::chrono::milliseconds commandGap{1000};
};

class Ip681TelnetSession
{
public:
    Ip681TelnetSession(QString host, Ip681SessionTimes times, std::shared_ptr<Ip681TelnetPacer> pacer);
    ~Ip681TelnetSession();
    Ip681TelnetSession(const Ip681TelnetSession &) = delete;
    Ip681TelnetSession &operator=(const Ip681TelnetSession &) = delete;

    const QString &host() const { return m_host; }
    bool isOpen() const { return m_open; }

    // Throws KelzoException when the unit cannot be reached.
    QCoro::Task<> open();
    // The reply, or none when nothing came. Throws KelzoException when the
    // session is not open or the line cannot be written. The caller keeps the
    // session alive until the command completes.
    QCoro::Task<std::optional<QString>> command(QString text, bool delayBefore = false,
                                                std::optional<std::chrono::milliseconds> wait = std::nullopt);
    QCoro::Task<> close();

private:
    QString m_host;
    Ip681SessionTimes m_times;
    std::shared_ptr<Ip681TelnetPacer> m_pacer;
    std::unique_ptr<TcpTurns> m_turns;
    bool m_open = false;
};

} // namespace kelzo::kv627
