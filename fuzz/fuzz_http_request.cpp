// Feeds arbitrary bytes to the HTTP request reader, split at a point taken
// from the input, reading every head and body it finds.
#include "core/services/server/http_request_parser.h"

#include <cstdint>

// One parser takes both parts in turn, so a message cut at the split carries on from the state the
// first part left. The state after each feed decides the next call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kelzo::HttpRequestParser;
    QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The remainder keeps the split below the size: a first byte of 71 in 50 bytes splits at 21.
    // Empty input has no first byte and splits at 0.
    const qsizetype split = size ? qsizetype(data[0]) % qsizetype(size) : 0;
    HttpRequestParser parser(4096);
    QByteArray body;
    for (QByteArrayView part : {input.first(split), input.sliced(split)}) {
        while (!part.isEmpty()) {
            const qsizetype used = parser.feed(part, &body);
            part = part.sliced(used);
            switch (parser.state()) {
            case HttpRequestParser::State::headComplete:
                (void)parser.head().header("content-type");
                parser.startBody();
                break;
            case HttpRequestParser::State::messageComplete:
                body.clear();
                parser.nextMessage();
                break;
            case HttpRequestParser::State::failed:
                return 0;
            default:
                // With nothing consumed, the part would stay the same length and the loop could
                // repeat forever.
                if (used == 0)
                    return 0;
            }
        }
    }
    parser.finish();
    return 0;
}
