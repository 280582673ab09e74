#pragma once

// Capabilities of matrices that keep port names and stored routings in the
// device itself, beside those of matrix_capabilities.h.
#include "core/devices/framework/matrix_capabilities.h"

#include <optional>

namespace kelzo {

// Port names the device keeps and shows on its own panel.
class PortNaming
{
public:
    virtual ~PortNaming() = default;
    // One per input and per output, in port order. A name the device cannot
    // take is refused before anything is sent.
    virtual QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) = 0;
    // Why the device cannot take `name`, for the field that holds it; nothing when it can.
    virtual std::optional<QString> portNameProblem(const QString &name) const
    {
        Q_UNUSED(name);
        return std::nullopt;
    }
    // What the user is told once the device took the names of a save (or of
    // a reset to the defaults); `tag` names the device. A family with words
    // of its own for this says them.
    virtual QString portNamesTakenText(const QString &tag, bool reset) const
    {
        return (reset ? QStringLiteral("Port names reset for ") : QStringLiteral("Port names saved for ")) + tag;
    }
};

// Stores the routing in force as one of the device's presets.
class PresetSaving
{
public:
    virtual ~PresetSaving() = default;
    // `number` from 1, as in the device's PresetList.
    virtual QCoro::Task<Outcome> savePreset(int number) = 0;
};

// Empties one of the device's presets.
class PresetClearing
{
public:
    virtual ~PresetClearing() = default;
    virtual QCoro::Task<Outcome> clearPreset(int number) = 0;
};

} // namespace kelzo
