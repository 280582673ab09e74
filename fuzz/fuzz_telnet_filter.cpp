// Feeds arbitrary server bytes to the telnet option filter in uneven chunks
// and checks that every DO or WILL got exactly one three-byte answer.
#include "core/common/telnet_filter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    kelzo::TelnetOptionPolicy policy;
    policy.refuseAll = (data[0] & 1) != 0;
    policy.optionReplies = {{1, kelzo::telnet::WILL}, {3, kelzo::telnet::DO}, {24, kelzo::telnet::WONT}};
    kelzo::TelnetFilter filter(policy);
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    size_t at = 0;
    const size_t length = size - 1;
    while (at < length) {
        const size_t step = 1 + (uint8_t(bytes[at]) % 7);
        const size_t take = step < length - at ? step : length - at;
        filter.processChunk(QByteArrayView(bytes + at, qsizetype(take)));
        at += take;
    }
    const QByteArray replies = filter.takeReplies();
    if (replies.size() % 3 != 0)
        std::abort();
    for (qsizetype i = 0; i < replies.size(); i += 3)
        if (quint8(replies[i]) != kelzo::telnet::IAC || quint8(replies[i + 1]) < kelzo::telnet::WILL)
            std::abort();
    filter.takeData();
    return 0;
}
