// Feeds arbitrary text to the stream decoder client's Digest login and to the
// readers of a decoder page's stored state. The first line is a
// "WWW-Authenticate" value: the challenge is read, taken over and answered
// twice (the nonce count must rise by one each time, and the header must be
// one line). The rest, as JSON, is a stored page state and a user layout;
// what reads writes a form that reads back the same.
#include "core/remotes/decoders/current_state.h"
#include "core/remotes/decoders/digest_auth.h"
#include "core/remotes/decoders/layouts.h"
#include "platform/kelzo_exception.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::decoders;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = bytes.indexOf('\n');
    const QString challenge = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));

    DigestAuth::parseChallenge(challenge);
    DigestAuth::challengeCount(challenge);
    DigestAuth auth(QStringLiteral("admin"), QStringLiteral("p\"w"));
    auth.applyChallenge(challenge);
    for (quint32 n = 1; n <= 2; ++n) {
        const std::optional<QByteArray> header = auth.authorizationFor("GET", "/cgi-bin/status?x=%22");
        if (header.has_value() != auth.hasChallenge())
            std::abort();
        if (header && (auth.nonceCount() != n || header->contains('\n') || header->contains('\r')))
            std::abort();
    }
    DigestAuth::digestUri(end < 0 ? QByteArray() : bytes.mid(end + 1, 64));

    if (end < 0)
        return 0;
    Json stored;
    try {
        stored = parseJson(bytes.mid(end + 1));
    } catch (const std::exception &) {
        return 0;
    }
    try {
        const VlmDecoderCurrentState state = VlmDecoderCurrentState::fromJson(stored);
        const Json written = state.toJson();
        if (VlmDecoderCurrentState::fromJson(written).toJson() != written)
            std::abort();
        state.liveUris();
    } catch (const KelzoException &) {
        // A number stored as another type is refused.
    }
    if (const std::optional<VlmSourceDraft> source = VlmSourceDraft::tryParse(stored)) {
        if (source->id.isEmpty())
            std::abort();
        source->displayLabel();
    }
    VlmPollModes::tryParse(stored);
    try {
        const VlmLayoutPreset preset = VlmLayoutPreset::fromJson(stored);
        if (preset.windows.size() != 4)
            std::abort();
        preset.playlistUris();
    } catch (const KelzoException &) {
    }
    return 0;
}
