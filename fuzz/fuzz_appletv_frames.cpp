// Feeds arbitrary bytes from an Apple TV's Companion port through the frame
// reader (in plain and encrypted mode, in one piece and split in two), then
// every frame's payload through the OPACK and TLV8 decoders, and the bytes as
// stored credentials text. Decoders refuse with their own errors; nothing
// crashes or reads past the data.
#include "core/crypto/crypto_error.h"
#include "core/remotes/appletv/chacha20_layer.h"
#include "core/remotes/appletv/companion_frame.h"
#include "core/remotes/appletv/hap_credentials.h"
#include "core/remotes/appletv/hap_tlv.h"
#include "core/remotes/appletv/opack.h"

#include <cstdint>
#include <cstdlib>

using namespace kelzo::appletv;

namespace {

void decodePayload(const QByteArray &payload)
{
    try {
        const OpackMap map = Opack::unpackMap(payload);
        if (const OpackValue *pd = map.find(QStringLiteral("_pd")))
            HapTlv::read(pd->toBytes());
    } catch (const OpackError &) {
    } catch (const HapTlvError &) {
    }
    try {
        HapTlv::read(payload);
    } catch (const HapTlvError &) {
    }
}

void readFrames(const QByteArray &data, qsizetype split, bool encrypted)
{
    CompanionFrameReader reader;
    Chacha20Layer cipher(QByteArray(32, '\1'), QByteArray(32, '\2'));
    QList<CompanionFrameReader::Item> items = reader.feed(data.left(split), encrypted ? &cipher : nullptr);
    items += reader.feed(data.mid(split), encrypted ? &cipher : nullptr);
    for (const CompanionFrameReader::Item &item : items) {
        if (item.frame) {
            if (item.frame->payload.size() > kCompanionMaxFrameBytes)
                std::abort();
            decodePayload(item.frame->payload);
        } else if (item.error.isEmpty()) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.isEmpty() ? 0 : qsizetype(quint8(bytes.back())) % (bytes.size() + 1);
    readFrames(bytes, bytes.size(), false);
    readFrames(bytes, split, false);
    readFrames(bytes, split, true);
    decodePayload(bytes);
    HapCredentials::tryParse(QString::fromUtf8(bytes));
    return 0;
}
