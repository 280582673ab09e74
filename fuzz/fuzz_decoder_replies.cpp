// Feeds arbitrary replies to the stream decoders' XML readers. A reply gives
// a record or fails with the parser's message; a record always holds four
// windows and four playlist slots, and its set-queries keep their sizes.
#include "core/remotes/decoders/records.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::decoders;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    if (!VlmDecoderXml::parseStatus(text, &error) && error.isEmpty())
        std::abort();
    error.clear();
    if (const auto vopos = VlmDecoderXml::parseVopos(text, &error)) {
        if (vopos->windows.size() != 4
            || VlmDecoderRmw::toSetVoposQuery(*vopos, VlmDecoderCapabilities::vlm581()).size() != 28)
            std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    error.clear();
    if (const auto playlist = VlmDecoderXml::parsePlaylist(text, &error)) {
        if (playlist->uris.size() != 4 || VlmDecoderRmw::toSetPlaylistQuery(*playlist).size() != 17)
            std::abort();
        VlmDecoderRmw::encodeQuery(VlmDecoderRmw::toSetPlaylistQuery(*playlist));
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
