/*
 * Maps the two supported protocol versions to and from text: label() and opcode() write them out,
 * fromLabel() reads a label back with a default, and fromRouterVers() picks a version from looser
 * text or gives none.
 */
#include "core/dante/dante_version.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::dante {

QString DanteProtocolVersionX::label(DanteProtocolVersion version)
{
    return version == DanteProtocolVersion::v4_2_1_3 ? QStringLiteral("4.2.1.3") : QStringLiteral("4.4.1.3");
}

QByteArray DanteProtocolVersionX::opcode(DanteProtocolVersion version)
{
    return version == DanteProtocolVersion::v4_2_1_3 ? QByteArray("\x30\x10", 2) : QByteArray("\x34\x10", 2);
}

DanteProtocolVersion DanteProtocolVersionX::fromLabel(const std::optional<QString> &text)
{
    // The match is exact, with no trimming; no text or an unknown label gives 4.4.1.3.
    if (text && *text == label(DanteProtocolVersion::v4_2_1_3))
        return DanteProtocolVersion::v4_2_1_3;
    return DanteProtocolVersion::v4_4_1_3;
}

std::optional<DanteProtocolVersion> DanteProtocolVersionX::fromRouterVers(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const DanteProtocolVersion v : {DanteProtocolVersion::v4_4_1_3, DanteProtocolVersion::v4_2_1_3}) {
        if (trimmed == label(v))
            return v;
    }
    const QStringList parts = trimmed.split(QRegularExpression(QStringLiteral("[._-]")));
    if (parts.size() < 2)
        return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    const int major = parts.at(0).toInt(&majorOk);
    const int minor = parts.at(1).toInt(&minorOk);
    if (!majorOk || !minorOk || major != 4)
        return std::nullopt;
    if (minor == 2)
        return DanteProtocolVersion::v4_2_1_3;
    if (minor >= 4)
        return DanteProtocolVersion::v4_4_1_3;
    return std::nullopt;
}

} // namespace kelzo::dante
