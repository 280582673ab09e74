// Feeds arbitrary bytes, split at a chosen point, to the MJPEG stream reader,
// and the stream option text reader.
#include "core/streams/mjpeg_stream_parser.h"
#include "core/streams/stream_mpv_options.h"

#include <QtGlobal>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    kelzo::streams::MjpegStreamParser parser;
    if (data[0] & 1)
        parser.setContentType("multipart/x-mixed-replace; boundary=\"frame\"");
    parser.feed(bytes.left(split));
    parser.feed(bytes.mid(split));
    kelzo::streams::streamVideoOptionsFromMpvText(QString::fromUtf8(bytes), kelzo::streams::StreamPreviewProtocol::rtsp);
    return 0;
}
