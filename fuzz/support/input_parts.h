// Splits one fuzz input into the pieces a target feeds to several readers.
#pragma once

#include <QByteArray>
#include <QList>

namespace kelzo::fuzz {

// The input cut at each "\n--\n" into exactly `count` pieces: the last takes
// the rest, missing ones are empty.
inline QList<QByteArray> inputParts(const QByteArray &bytes, int count)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    while (out.size() < count - 1) {
        const qsizetype cut = bytes.indexOf("\n--\n", from);
        if (cut < 0)
            break;
        out.append(bytes.mid(from, cut - from));
        from = cut + 4;
    }
    out.append(bytes.mid(from));
    while (out.size() < count)
        out.append(QByteArray());
    return out;
}

} // namespace kelzo::fuzz
