#pragma once

// The ARC dialect of the devices a controller entry talks to; it picks the
// command code and the layout of the make and clear commands.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::dante {

enum class DanteProtocolVersion { v4_4_1_3, v4_2_1_3 };

namespace DanteProtocolVersionX {
// "4.4.1.3" or "4.2.1.3": what is stored and shown.
QString label(DanteProtocolVersion version);
// The two-byte command code of the version's make and clear commands.
QByteArray opcode(DanteProtocolVersion version);
// The value whose label equals the text exactly; anything else is v4_4_1_3.
DanteProtocolVersion fromLabel(const std::optional<QString> &text);
// The dialect an advertised router version implies, or none when it is unknown.
std::optional<DanteProtocolVersion> fromRouterVers(const std::optional<QString> &text);
} // namespace DanteProtocolVersionX

} // namespace kelzo::dante
