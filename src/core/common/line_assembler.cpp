#include "core/common/line_assembler.h"

namespace kelzo {

QStringList LineAssembler::feed(QByteArrayView chunk)
{
    m_tail += m_decoder.decode(chunk);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = m_tail.indexOf(QLatin1Char('\n')); end >= 0; end = m_tail.indexOf(QLatin1Char('\n'), start)) {
        lines.append(m_tail.mid(start, end - start));
        start = end + 1;
    }
    m_tail.remove(0, start);
    return lines;
}

std::optional<QString> LineAssembler::finish()
{
    std::optional<QString> last;
    if (!m_tail.isEmpty())
        last = m_tail;
    reset();
    return last;
}

void LineAssembler::reset()
{
    m_decoder.resetState();
    m_tail.clear();
}

} // namespace kelzo
