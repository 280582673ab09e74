#include "core/layout/exec/transports/tcp_profile_texts.h"

namespace kelzo::layout {

const TcpProfileReading &TcpProfileTexts::read(const QString &text)
{
    const auto found = m_readings.constFind(text);
    if (found != m_readings.cend())
        return *found;
    if (m_readings.size() >= kLimit)
        m_readings.clear();
    return *m_readings.insert(text, readTcpProfileText(text));
}

} // namespace kelzo::layout
