/*
 * Writes the reply front to back into one byte array, with the dialect table fixing the order and
 * size of each part and the maps supplying only values. Surplus values and names are ignored, so
 * the layout depends on the table alone.
 */
#include "peers/sxmatrix/sx_status_frame.h"

namespace kelzo::test {

SxFrame buildSxStatus(const sxmatrix::SxDialect &dialect, const QMap<QString, QList<int>> &groups,
                      const QMap<QString, QStringList> &names)
{
    SxFrame frame;
    QByteArray &out = frame.bytes;
    // The length is explicit because the bytes contain a NUL, where a plain C string would end.
    out.append("\x02\x01HDR\x00\x05", 7);
    out.append("WEB");
    if (dialect.dataStart == sxmatrix::SxDataStart::fixedAfterMarker)
        out.append(QByteArray(dialect.fixedSkip, '\x01'));
    else
        out.append(QByteArray(5, '\0'));
    // Offset of the first group value: 7 + 3 + 5 = 15 with the zero run.
    frame.dataStart = out.size();

    const auto encoded = [&dialect](int value) { return static_cast<char>(value + dialect.valueOffset); };
    for (const sxmatrix::SxGroup &g : dialect.groups) {
        const QList<int> values = groups.value(QLatin1String(g.name));
        for (int i = 0; i < g.size; ++i)
            out.append(encoded(i < values.size() ? values[i] : 0));
    }
    out.append('\0');

    const auto appendRun = [&out](const QString &text) {
        out.append(text.toLatin1());
        out.append('\0');
    };
    int total = 0;
    for (const sxmatrix::SxNameList &list : dialect.names) {
        const QStringList given = names.value(QLatin1String(list.key));
        for (int i = 0; i < list.count; ++i)
            appendRun(i < given.size() ? given[i] : QLatin1String(list.key) + QString::number(i + 1));
        total += list.count;
    }
    // Pads the names up to namesBack: 16 names with namesBack 18 add "v1.0" and "v1.1".
    for (int i = total; i < dialect.namesBack; ++i)
        appendRun(QStringLiteral("v1.%1").arg(i - total));

    // The trailer groups lie in the last 36 bytes of the reply.
    if (!dialect.trailers.empty()) {
        QByteArray tail(36, '\0');
        for (const sxmatrix::SxTrailer &t : dialect.trailers) {
            const QList<int> values = groups.value(QLatin1String(t.name));
            // fromEnd counts back from the end of the reply and must lie between 4 and 36; 36
            // fills tail[0] to tail[3].
            for (int i = 0; i < 4; ++i)
                tail[36 - t.fromEnd + i] = encoded(i < values.size() ? values[i] : 0);
        }
        out.append(tail);
    }
    return frame;
}

} // namespace kelzo::test
