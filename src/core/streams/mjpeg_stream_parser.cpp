#include "core/streams/mjpeg_stream_parser.h"

namespace kelzo::streams {

void MjpegStreamParser::setContentType(const QByteArray &contentType)
{
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("boundary=")) {
            QByteArray b = p.mid(9).trimmed();
            if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
                b = b.mid(1, b.size() - 2);
            if (b.startsWith("--"))
                b = b.mid(2);
            if (!b.isEmpty() && b.size() <= 200)
                m_boundary = "--" + b;
        }
    }
}

bool MjpegStreamParser::learnBoundary()
{
    // Without a declared boundary, the first line that starts with "--" is it.
    const qsizetype start = m_buffer.indexOf("--");
    if (start < 0)
        return false;
    const qsizetype end = m_buffer.indexOf('\n', start);
    if (end < 0)
        return false;
    const QByteArray line = m_buffer.mid(start, end - start).trimmed();
    if (line.size() <= 2 || line.size() > 202) {
        m_error = QStringLiteral("MJPEG stream has no part boundary");
        return false;
    }
    m_boundary = line;
    return true;
}

QList<QByteArray> MjpegStreamParser::feed(const QByteArray &bytes)
{
    QList<QByteArray> pictures;
    if (!m_error.isEmpty())
        return pictures;
    m_buffer += bytes;
    if (m_boundary.isEmpty() && !learnBoundary()) {
        if (m_error.isEmpty() && m_buffer.size() > kMaxPartBytes)
            m_error = QStringLiteral("MJPEG stream has no part boundary");
        return pictures;
    }
    for (;;) {
        const qsizetype start = m_buffer.indexOf(m_boundary);
        if (start < 0) {
            if (m_buffer.size() > kMaxPartBytes)
                m_error = QStringLiteral("MJPEG part is too large");
            break;
        }
        const qsizetype headersEnd = m_buffer.indexOf("\r\n\r\n", start);
        const qsizetype bareEnd = m_buffer.indexOf("\n\n", start);
        qsizetype bodyStart = -1;
        qsizetype headerLength = 0;
        if (headersEnd >= 0 && (bareEnd < 0 || headersEnd <= bareEnd)) {
            bodyStart = headersEnd + 4;
            headerLength = headersEnd - start;
        } else if (bareEnd >= 0) {
            bodyStart = bareEnd + 2;
            headerLength = bareEnd - start;
        }
        if (bodyStart < 0) {
            if (m_buffer.size() - start > 16 * 1024)
                m_error = QStringLiteral("MJPEG part headers are too long");
            break;
        }
        qsizetype length = -1;
        for (const QByteArray &line : m_buffer.mid(start, headerLength).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:")) {
                bool ok = false;
                length = l.mid(15).trimmed().toLongLong(&ok);
                if (!ok || length < 0)
                    length = -1;
            }
        }
        if (length > kMaxPartBytes) {
            m_error = QStringLiteral("MJPEG part is too large");
            break;
        }
        qsizetype bodyEnd = -1;
        qsizetype next = -1;
        if (length >= 0) {
            if (m_buffer.size() < bodyStart + length)
                break;
            bodyEnd = bodyStart + length;
            next = bodyEnd;
        } else {
            const qsizetype following = m_buffer.indexOf(m_boundary, bodyStart);
            if (following < 0) {
                if (m_buffer.size() - bodyStart > kMaxPartBytes)
                    m_error = QStringLiteral("MJPEG part is too large");
                break;
            }
            bodyEnd = following;
            while (bodyEnd > bodyStart && (m_buffer[bodyEnd - 1] == '\n' || m_buffer[bodyEnd - 1] == '\r'))
                --bodyEnd;
            next = following;
        }
        const QByteArray body = m_buffer.mid(bodyStart, bodyEnd - bodyStart);
        if (body.startsWith("\xFF\xD8"))
            pictures << body;
        m_buffer.remove(0, next);
    }
    return pictures;
}

} // namespace kelzo::streams
