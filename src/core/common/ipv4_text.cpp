#include "core/common/ipv4_text.h"

namespace kelzo {

namespace {

struct DottedQuad {
    int parts[4] = {};
    bool leadingZero = false; // a part of two or three digits starts with 0
};

// Four runs of one to three ASCII digits joined by single dots, or nothing.
std::optional<DottedQuad> readDottedQuad(QStringView text)
{
    DottedQuad quad;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (int p = 0; p < 4; ++p) {
        if (p > 0) {
            if (i >= n || text[i] != u'.')
                return std::nullopt;
            ++i;
        }
        const qsizetype start = i;
        int value = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            if (i - start == 3)
                return std::nullopt;
            value = value * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (i == start)
            return std::nullopt;
        if (i - start > 1 && text[start] == u'0')
            quad.leadingZero = true;
        quad.parts[p] = value;
    }
    if (i != n)
        return std::nullopt;
    return quad;
}

} // namespace

std::optional<quint32> parseIpv4(QStringView text, Ipv4Form form)
{
    const auto quad = readDottedQuad(form.trimmed ? text.trimmed() : text);
    if (!quad || (quad->leadingZero && !form.leadingZeros) || (quad->parts[0] == 0 && !form.zeroFirstPart))
        return std::nullopt;
    quint32 value = 0;
    for (const int part : quad->parts) {
        if (part > 255)
            return std::nullopt;
        value = (value << 8) | quint32(part);
    }
    return value;
}

bool hasDottedQuadShape(QStringView text)
{
    return readDottedQuad(text).has_value();
}

} // namespace kelzo
