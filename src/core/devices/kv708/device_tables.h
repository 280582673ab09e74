#pragma once

// The fixed tables of the presentation systems: the screen layouts a unit
// offers, the hardware types its sources report, its command templates, and
// the settings map a unit starts from.
#include "core/common/json.h"

#include <QList>
#include <QMap>
#include <QString>

namespace kelzo::kv708 {

struct ScreenLayout
{
    QString name;
    // A shipped picture; both models use the "709" ones.
    QString image;
    // Number of panes.
    int count = 0;
    // The unit's number for the layout ("shareScreenLayout").
    int id = 0;
};

struct HwType
{
    QString identifier;
    QString name;
    // A Material icon name.
    QString icon;
};

// The eleven layouts in the order the layout sheet shows them.
const QList<ScreenLayout> &screenLayouts();
// The layout whose unit number is `id`; nullptr when none is.
const ScreenLayout *screenLayoutById(int id);

// Keyed by the "type" number a source reports; numbers without an entry have no type.
const QMap<int, HwType> &hwTypes();

// The command templates by action name: {"command": "button share %(d)\n", "1": ..., ...}.
// "%(d)" is filled by fillCommandVars.
const Json &commandTable();

// The polled endpoints of the web interface, in the order a poll reads them.
const QStringList &webEndpoints();

// The settings of a unit nothing was read from yet.
Json defaultSettings();

} // namespace kelzo::kv708
