#include "core/common/line_assembler.h"

namespace kelzo {

QStringList LineAssembler::feed(QByteArrayView chunk)
{
    // A "\n" byte is never part of a longer UTF-8 sequence, so the stream is
    // cut into lines before anything is decoded.
    const qsizetype scanned = m_bytes.size();
    m_bytes.append(chunk);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = m_bytes.indexOf('\n', scanned); end >= 0; end = m_bytes.indexOf('\n', start)) {
        lines.append(QString::fromUtf8(QByteArrayView(m_bytes).sliced(start, end - start)));
        start = end + 1;
    }
    m_bytes.remove(0, start);
    return lines;
}

std::optional<QString> LineAssembler::finish()
{
    std::optional<QString> last;
    if (!m_bytes.isEmpty())
        last = pending();
    reset();
    return last;
}

void LineAssembler::reset()
{
    m_bytes.clear();
}

} // namespace kelzo
