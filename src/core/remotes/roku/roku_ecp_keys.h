#pragma once

// Every ECP key the grid pad offers, in nine titled groups.
#include "core/remotes/remote_key.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::roku {

enum class RokuEcpGroup { power, navigation, playback, volume, info, searchFind, inputs, keyboard, game };

struct RokuEcpKeySpec {
    QString ecp;
    QString label;
    // A Material icon name.
    QString icon;
    RokuEcpGroup group;
    // The logical key the entry stands for; not used for sending.
    std::optional<RemoteKey> remoteKey;
    bool repeat = false;
    bool primary = false;
};

QString rokuEcpGroupTitle(RokuEcpGroup group);
const QList<RokuEcpGroup> &rokuEcpGroups();
// The 32 keys in their order.
const QList<RokuEcpKeySpec> &rokuEcpKeys();
// The chip that opens the keyboard instead of sending: an empty `ecp`.
RokuEcpKeySpec rokuKeyboardChip();

} // namespace kelzo::roku
