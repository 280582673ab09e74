// Feeds arbitrary bytes to what TVs on the LAN send us: the Android TV
// remote's frame reader (in uneven chunks) and message decoder, the TCL LAN
// frame length and discovery reply readers, and the TCL shell output readers.
// A reader gives a value or fails with its own error; nothing else may happen.
#include "core/remotes/androidtv/atv_remote_proto.h"
#include "core/remotes/tcl/tcl_adb_shell.h"
#include "core/remotes/tcl/tcl_lan_crypto.h"
#include "core/remotes/tcl/tcl_lan_discovery.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    androidtv::AtvFrameReader reader;
    try {
        qsizetype at = 0;
        int step = 1;
        while (at < bytes.size()) {
            for (const QByteArray &frame : reader.feed(bytes.mid(at, step))) {
                if (quint64(frame.size()) > androidtv::AtvFrameReader::kMaxFrameBytes)
                    std::abort();
                try {
                    androidtv::AtvRemoteProto::decode(frame);
                } catch (const androidtv::AtvFormatError &) {
                }
            }
            at += step;
            step = step % 7 + 1;
        }
    } catch (const androidtv::AtvFormatError &) {
    }
    try {
        const QList<androidtv::AtvProtoField> fields = androidtv::AtvRemoteProto::decode(bytes);
        androidtv::AtvRemoteProto::firstVarint(fields, 1);
    } catch (const androidtv::AtvFormatError &) {
    }

    // A length above the maximum is the caller's to refuse; reading it must not fail.
    tcl::TclLanCrypto::parseFrameLength(bytes);
    tcl::TclLanDiscovery::parseReply(bytes, QStringLiteral("192.168.1.20"));
    const QString text = QString::fromUtf8(bytes);
    tcl::TclAdbPowerParser::parse(text);
    tcl::TclAdbShell::componentInOutput(text);
    return 0;
}
