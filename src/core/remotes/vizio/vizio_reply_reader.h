#pragma once

// The reply of one HTTPS connection to a Vizio TV as it streams in: the
// status line and the headers, then a body of the announced length, in
// chunks, or up to the end of the connection.
#include "core/remotes/vizio/vizio_https_client.h"

#include <QByteArray>
#include <optional>

namespace kelzo::vizio {

class VizioReplyReader
{
public:
    // Past these a reply is refused: the TV's answers are small JSON documents.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;

    void append(const QByteArray &bytes) { m_buffer += bytes; }
    // True once the reply is complete; throws RemoteError on a reply it
    // cannot read or one too long.
    bool complete(bool closed);
    VizioHttpReply reply() const;
    bool started() const { return !m_buffer.isEmpty(); }

private:
    bool readHead();
    bool readChunks();

    QByteArray m_buffer;
    bool m_headDone = false;
    int m_status = 0;
    QByteArray m_reason;
    std::optional<qint64> m_length;
    bool m_chunked = false;
    qsizetype m_bodyStart = 0;
    qsizetype m_chunkAt = 0;
    QByteArray m_decoded;
};

} // namespace kelzo::vizio
