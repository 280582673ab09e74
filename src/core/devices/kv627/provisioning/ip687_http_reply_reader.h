#pragma once

// The reply of one HTTP/1.1 request to an IP687 unit as it streams in:
// status line, headers, then a body of the announced length, in chunks, or
// up to the end of the connection.
#include "core/services/http/http_types.h"

#include <QByteArray>
#include <memory>

namespace kelzo::kv627 {

class Ip687HttpReplyReader
{
public:
    // A unit's pages are small; past these the reply is refused.
    static constexpr qsizetype kMaxHeadBytes = 32 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

    Ip687HttpReplyReader();
    ~Ip687HttpReplyReader();
    Ip687HttpReplyReader(const Ip687HttpReplyReader &) = delete;
    Ip687HttpReplyReader &operator=(const Ip687HttpReplyReader &) = delete;

    // True once the reply is whole. Throws KelzoException on a reply that is
    // not HTTP or too long.
    bool append(QByteArrayView bytes);
    // The connection ended: true when what came is a whole reply (a body
    // without a length ends here); throws KelzoException when it was cut short.
    bool finish();
    bool isComplete() const;
    // The status, headers and body read so far.
    const HttpResponse &response() const;

    struct Parse;

private:
    std::unique_ptr<Parse> m_parse;
};

} // namespace kelzo::kv627
