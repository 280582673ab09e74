#pragma once

// What a layout remembers of one kit imported into it: which kit, from
// which catalog asset, and which templates and packs were selected.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutKitMembership
{
public:
    QString kitId;
    std::optional<qint64> kitVersion;
    QString asset;
    QStringList selectedTemplateIds;
    QStringList selectedPackIds;

    bool operator==(const LayoutKitMembership &other) const = default;

    // Keys in this order: "kitId", "kitVersion" (only when set), "asset",
    // "selectedTemplateIds", "selectedPackIds".
    Json toJson() const;
    static LayoutKitMembership fromJson(const Json &object);
};

} // namespace kelzo::layout
