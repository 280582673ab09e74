/*
 * Decodes chunks through one stateful converter, UTF-8 or else Latin-1, and masks non-ASCII
 * results for ascii.
 */
#include "core/layout/commands/tcp_text_decoder.h"

namespace kelzo::layout {

TcpTextDecoder::TcpTextDecoder(TcpPayloadEncoding encoding)
    : m_encoding(encoding),
      m_decoder(encoding == TcpPayloadEncoding::utf8 ? QStringConverter::Utf8 : QStringConverter::Latin1)
{
}

QString TcpTextDecoder::decode(QByteArrayView chunk)
{
    QString text = m_decoder.decode(chunk);
    // Latin-1 turns byte 0xE9 into U+00E9, which is replaced here.
    if (m_encoding == TcpPayloadEncoding::ascii) {
        for (QChar &c : text)
            if (c.unicode() > 0x7F)
                c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace kelzo::layout
