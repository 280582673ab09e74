#include "core/remotes/appletv/hap_tlv.h"

namespace kelzo::appletv {

QByteArray HapTlv::write(const HapTlvItems &items)
{
    QByteArray out;
    for (const auto &[type, value] : items) {
        qsizetype offset = 0;
        do {
            const qsizetype chunk = qMin<qsizetype>(255, value.size() - offset);
            out.append(char(type));
            out.append(char(chunk));
            out.append(value.constData() + offset, chunk);
            offset += chunk;
        } while (offset < value.size());
    }
    return out;
}

HapTlvMap HapTlv::read(const QByteArray &bytes)
{
    HapTlvMap out;
    qsizetype pos = 0;
    while (bytes.size() - pos >= 2) {
        const quint8 type = quint8(bytes[pos]);
        const qsizetype length = quint8(bytes[pos + 1]);
        pos += 2;
        if (length > bytes.size() - pos)
            throw HapTlvError(QStringLiteral("Truncated TLV8 value for tag %1").arg(type));
        out[type].append(bytes.constData() + pos, length);
        pos += length;
    }
    return out;
}

} // namespace kelzo::appletv
