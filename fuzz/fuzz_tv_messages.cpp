// Feeds arbitrary messages from TVs to what handles them, the first byte
// choosing the brand: an LG webOS frame (to a client waiting for approval
// and to a ready one), a Samsung channel frame, an Apple TV Companion frame
// and its pairing data, the Apple TV's answers during pairing (its public
// value and salt, then sealed data), and a Vizio HTTPS reply in uneven
// reads. A handler may fail the client or refuse the message; nothing else.
#include "core/crypto/crypto_error.h"
#include "core/remotes/appletv/companion_client.h"
#include "core/remotes/appletv/hap_tlv.h"
#include "core/remotes/appletv/opack.h"
#include "core/remotes/appletv/srp_auth_handler.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/samsung/samsung_tizen_client.h"
#include "core/remotes/vizio/vizio_reply_reader.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace kelzo::lg {
struct MessageFuzzProbe
{
    static void feed(const QString &text, LgClientPhase phase)
    {
        LgWebOsClient client(QString(), QStringLiteral("127.0.0.1"));
        client.m_phase = phase;
        client.onMessage(text);
    }
};
} // namespace kelzo::lg

namespace kelzo::samsung {
struct MessageFuzzProbe
{
    static void feed(const QString &text)
    {
        SamsungTizenClient client(QStringLiteral("127.0.0.1"), QStringLiteral("token"));
        client.onMessage(text);
    }
};
} // namespace kelzo::samsung

namespace kelzo::appletv {
struct MessageFuzzProbe
{
    static void feed(const QByteArray &payload, quint8 type)
    {
        CompanionClient client(std::nullopt, QStringLiteral("127.0.0.1"), 49153);
        client.onFrame(CompanionFrame{CompanionFrameType(type), payload});
        try {
            CompanionClient::pairingTlv(Opack::unpackMap(payload));
        } catch (const OpackError &) {
        } catch (const HapTlvError &) {
        } catch (const KelzoException &) {
        }
    }
};
} // namespace kelzo::appletv

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    static int argc = 1;
    static char name[] = "fuzz_tv_messages";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    if (size < 2)
        return 0;
    const quint8 choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (choice % 5) {
    case 0:
        lg::MessageFuzzProbe::feed(QString::fromUtf8(bytes), lg::LgClientPhase::awaitingTvApproval);
        lg::MessageFuzzProbe::feed(QString::fromUtf8(bytes), lg::LgClientPhase::ready);
        break;
    case 1:
        samsung::MessageFuzzProbe::feed(QString::fromUtf8(bytes));
        break;
    case 2:
        appletv::MessageFuzzProbe::feed(bytes.mid(1), quint8(bytes[0]));
        break;
    case 3: {
        // The public value B and the salt (their lengths in the first two
        // bytes), then the sealed data of the messages that follow.
        appletv::SrpAuthHandler auth(QByteArrayLiteral("0123456789abcdef0123456789abcdef"));
        auth.initialize();
        auth.step1(QStringLiteral("1234"));
        const qsizetype publicLength = quint8(bytes[0]) * 2;
        const QByteArray rest = bytes.mid(1);
        try {
            auth.step2(rest.left(publicLength), rest.mid(publicLength, 16));
            auth.verifyServerProof(rest.mid(publicLength + 16, 64));
            auth.step3();
            const appletv::HapCredentials credentials = auth.step4(rest.mid(publicLength + 16));
            auth.verify1(credentials, rest.left(32), rest.mid(32));
        } catch (const appletv::PairingError &) {
        } catch (const crypto::CryptoError &) {
        } catch (const KelzoException &) {
        }
        break;
    }
    case 4: {
        vizio::VizioReplyReader reader;
        try {
            qsizetype at = 0;
            int step = 1 + choice / 5;
            bool done = false;
            while (at < bytes.size() && !done) {
                reader.append(bytes.mid(at, step));
                at += step;
                done = reader.complete(false);
            }
            if (done || reader.complete(true)) {
                const vizio::VizioHttpReply reply = reader.reply();
                if (reply.body.size() > vizio::VizioReplyReader::kMaxBodyBytes)
                    std::abort();
            }
        } catch (const RemoteError &) {
        }
        break;
    }
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
