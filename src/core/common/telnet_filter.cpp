#include "core/common/telnet_filter.h"

#include <QRegularExpression>

namespace kelzo {

using namespace telnet;

const TelnetOptionPolicy &TelnetOptionPolicy::defaultPolicy()
{
    static const TelnetOptionPolicy policy;
    return policy;
}

quint8 TelnetOptionPolicy::replyTo(quint8 command, quint8 option) const
{
    bool accept = false;
    if (!refuseAll) {
        const auto it = optionReplies.constFind(option);
        accept = it != optionReplies.constEnd() && (it.value() == WILL || it.value() == DO);
    }
    // A WILL is answered with DO or DONT, a DO with WILL or WONT, whichever
    // verb the policy names for the option.
    if (command == WILL)
        return accept ? DO : DONT;
    return accept ? WILL : WONT;
}

TelnetFilter::TelnetFilter(TelnetOptionPolicy policy) : m_policy(std::move(policy)) {}

void TelnetFilter::processChunk(QByteArrayView bytes)
{
    m_receivedAny = true;
    for (const char c : bytes)
        processByte(static_cast<quint8>(c));
}

void TelnetFilter::processByte(quint8 byte)
{
    switch (m_state) {
    case State::data:
        if (byte == IAC) {
            m_sawNegotiation = true;
            m_lastNegotiation.start();
            m_state = State::afterIac;
        } else {
            m_payload.append(char(byte));
        }
        return;
    case State::afterIac:
        if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
            m_pendingCommand = byte;
            m_state = State::awaitingOption;
            return;
        }
        if (byte == SB) {
            m_state = State::subnegotiation;
            return;
        }
        if (byte == IAC)
            m_payload.append(char(IAC)); // an escaped data byte 255
        m_state = State::data;
        return;
    case State::awaitingOption:
        if (m_pendingCommand == DO || m_pendingCommand == WILL) {
            m_replies.append(char(IAC));
            m_replies.append(char(m_policy.replyTo(m_pendingCommand, byte)));
            m_replies.append(char(byte));
        }
        m_state = State::data;
        return;
    case State::subnegotiation:
        if (byte == IAC)
            m_state = State::subnegotiationAfterIac;
        return;
    case State::subnegotiationAfterIac:
        m_state = byte == SE ? State::data : State::subnegotiation;
        return;
    }
}

QByteArray TelnetFilter::takeReplies()
{
    return std::exchange(m_replies, QByteArray());
}

QByteArray TelnetFilter::takeData()
{
    return std::exchange(m_payload, QByteArray());
}

QString stripAnsiEscapes(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\x1B\\[[0-?]*[ -/]*[@-~]"));
    QString result = text;
    result.remove(pattern);
    return result;
}

} // namespace kelzo
