/*
 * Assembles one HTTP reply from bytes that arrive in pieces. The owner appends what it received
 * and calls complete() after it; once that gives true, reply() hands out the result. The head is
 * parsed once and settles how the body ends, and chunk decoding resumes at m_chunkAt on the next
 * call. Limits are checked along the way, so an endless reply is refused instead of filling
 * memory.
 */
#include "core/remotes/vizio/vizio_reply_reader.h"

#include "core/remotes/remote_error.h"

namespace kelzo::vizio {

namespace {

RemoteError tooLong()
{
    return RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio reply too long"));
}

} // namespace

// Chunked coding goes before a length if both were announced. The end of the connection completes
// only a body with neither; a body cut short of its length stays incomplete.
bool VizioReplyReader::complete(bool closed)
{
    if (!m_headDone && !readHead())
        return false;
    if (m_chunked)
        return readChunks();
    if (m_length)
        return m_buffer.size() - m_bodyStart >= *m_length;
    if (m_buffer.size() - m_bodyStart > kMaxBodyBytes)
        throw tooLong();
    return closed;
}

VizioHttpReply VizioReplyReader::reply() const
{
    VizioHttpReply out;
    out.status = m_status;
    out.reason = m_reason;
    // A length of -1 makes mid() take everything to the end; with a length, surplus bytes are left
    // out.
    out.body = m_chunked ? m_decoded : m_buffer.mid(m_bodyStart, m_length ? qsizetype(*m_length) : -1);
    return out;
}

bool VizioReplyReader::readHead()
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeadBytes)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio reply head too long"));
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    bool ok = false;
    m_status = status.value(1).toInt(&ok);
    if (!status.value(0).startsWith("HTTP/") || !ok)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio reply is not HTTP"));
    m_reason = status.mid(2).join(' ');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon or with nothing before it.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qint64 length = value.toLongLong(&ok);
            if (!ok || length < 0)
                throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio reply has a bad length"));
            if (length > kMaxBodyBytes)
                throw tooLong();
            m_length = length;
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            m_chunked = true;
        }
    }
    m_headDone = true;
    m_bodyStart = end + 4;
    m_chunkAt = m_bodyStart;
    return true;
}

bool VizioReplyReader::readChunks()
{
    for (;;) {
        const qsizetype lineEnd = m_buffer.indexOf("\r\n", m_chunkAt);
        if (lineEnd < 0) {
            if (m_buffer.size() - m_chunkAt > kMaxHeadBytes)
                throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio reply has a bad chunk"));
            return false;
        }
        bool ok = false;
        // The size is hexadecimal and anything after a semicolon is an extension to ignore: "1a;x"
        // gives 26.
        const qint64 size = m_buffer.mid(m_chunkAt, lineEnd - m_chunkAt).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio reply has a bad chunk"));
        // Compared with the room left rather than by adding, so a huge size cannot overflow the
        // sum.
        if (size > kMaxBodyBytes - m_decoded.size())
            throw tooLong();
        if (size == 0)
            return true;
        // The chunk and the line end after it.
        if (m_buffer.size() - (lineEnd + 2) < size + 2)
            return false;
        m_decoded += m_buffer.mid(lineEnd + 2, qsizetype(size));
        // With "5", a line end, "hello" and a line end from offset 100, lineEnd is 101, the data
        // starts at 103 and the next size line at 110. Moving on only after a whole chunk lets a
        // partial one be read again later.
        m_chunkAt = lineEnd + 2 + qsizetype(size) + 2;
    }
}

} // namespace kelzo::vizio
