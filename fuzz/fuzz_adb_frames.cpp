// Feeds arbitrary bytes from a TCL TV's debug bridge port to the message
// reader, in uneven reads, and the payloads of its messages to the readers
// of the TV's shell output. Every message read writes back to the bytes it
// came from; after a malformed header nothing more is read.
#include "core/remotes/tcl/tcl_adb_shell.h"
#include "platform/adb_frame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    AdbFrameReader reader;
    QByteArray consumed;
    bool malformed = false;
    qsizetype at = 0;
    int step = 1;
    while (at < bytes.size() && !malformed) {
        reader.append(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(step, bytes.size() - at)));
        at += step;
        step = step * 3 % 97 + 1;
        AdbMessage message;
        for (AdbFrameReader::Next next = reader.next(&message); next != AdbFrameReader::Next::needMore;
             next = reader.next(&message)) {
            if (next == AdbFrameReader::Next::malformed) {
                malformed = true;
                break;
            }
            if (quint64(message.data.size()) > AdbFrameReader::kMaxPayload)
                std::abort();
            consumed += adbFrame(message);
            const QString text = QString::fromUtf8(message.data);
            tcl::TclAdbPowerParser::parse(text);
            tcl::TclAdbShell::componentInOutput(text);
        }
    }
    // What was read is the input up to what is still buffered, byte for byte
    // but for the payload sums, which the reader does not check.
    if (!malformed) {
        if (consumed.size() + reader.buffered() != bytes.size())
            std::abort();
        for (qsizetype i = 0; i < consumed.size();) {
            const qsizetype length = qsizetype(quint8(consumed[i + 12])) | qsizetype(quint8(consumed[i + 13])) << 8
                                     | qsizetype(quint8(consumed[i + 14])) << 16 | qsizetype(quint8(consumed[i + 15])) << 24;
            if (consumed.mid(i, 16) != bytes.mid(i, 16) || consumed.mid(i + 20, 4 + length) != bytes.mid(i + 20, 4 + length))
                std::abort();
            i += 24 + length;
        }
    }
    return 0;
}
