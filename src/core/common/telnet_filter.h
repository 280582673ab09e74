#pragma once

// Splits a telnet byte stream into payload and option negotiation, and queues
// the answers to the server's option requests.
#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QMap>
#include <QString>

namespace kelzo {

namespace telnet {
constexpr quint8 SE = 240;
constexpr quint8 SB = 250;
constexpr quint8 WILL = 251;
constexpr quint8 WONT = 252;
constexpr quint8 DO = 253;
constexpr quint8 DONT = 254;
constexpr quint8 IAC = 255;
} // namespace telnet

// How the filter answers DO and WILL. Under refuseAll every request is
// refused; otherwise optionReplies says per option whether to accept (WILL or
// DO) or refuse (WONT or DONT), and options it does not name are refused.
struct TelnetOptionPolicy
{
    bool refuseAll = true;
    QMap<quint8, quint8> optionReplies;

    static const TelnetOptionPolicy &defaultPolicy();
    // The verb that answers `command` (DO or WILL) for `option`.
    quint8 replyTo(quint8 command, quint8 option) const;
};

class TelnetFilter
{
public:
    explicit TelnetFilter(TelnetOptionPolicy policy = TelnetOptionPolicy::defaultPolicy());

    void processChunk(QByteArrayView bytes);
    QByteArray takeReplies();
    QByteArray takeData();

    bool receivedAny() const { return m_receivedAny; }
    bool sawNegotiation() const { return m_sawNegotiation; }
    // Milliseconds since the last IAC met in the data stream; -1 before the first.
    qint64 msSinceLastNegotiation() const { return m_sawNegotiation ? m_lastNegotiation.elapsed() : -1; }

private:
    enum class State { data, afterIac, awaitingOption, subnegotiation, subnegotiationAfterIac };
    void processByte(quint8 byte);

    TelnetOptionPolicy m_policy;
    QByteArray m_replies;
    QByteArray m_payload;
    State m_state = State::data;
    quint8 m_pendingCommand = 0;
    bool m_receivedAny = false;
    bool m_sawNegotiation = false;
    QElapsedTimer m_lastNegotiation;
};

// Removes ECMA-48 control sequences (ESC [ parameters intermediates final).
QString stripAnsiEscapes(const QString &text);

} // namespace kelzo
