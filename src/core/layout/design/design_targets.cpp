/*
 * Holds the fixed list of screens and answers lookups by id and by closest size. Both lookups walk
 * the same table, which is built once and then only read, and hand back copies. The order of the
 * table matters, since it is the listing order and also settles ties in the size search.
 */
#include "core/layout/design/design_targets.h"

#include <limits>

namespace kelzo::layout {

namespace {

using C = DesignTargetClass;
using O = DesignOrientation;

// Immutable table; built on first use.
const QList<DesignTarget> &table()
{
    // A function-local static is initialised once even with several threads, and references to it
    // stay valid between calls.
    static const QList<DesignTarget> targets{
        {"ipad_9_7", "iPad 9.7\"", C::tablet, O::landscape, 1024, 768, 24, 44},
        {"ipad_10_2", "iPad 10.2\"", C::tablet, O::landscape, 1080, 810, 24, 44},
        {"ipad_air", "iPad Air 10.9\"", C::tablet, O::landscape, 1180, 820, 24, 44},
        {"ipad_mini", "iPad mini 8.3\"", C::tablet, O::landscape, 1133, 744, 24, 44},
        {"ipad_pro_11", "iPad Pro 11\"", C::tablet, O::landscape, 1194, 834, 24, 44},
        {"ipad_pro_12_9", "iPad Pro 12.9\"", C::tablet, O::landscape, 1366, 1024, 24, 44},
        {"phone_portrait", "Phone Portrait", C::phone, O::portrait, 390, 844, 16, 48},
        {"phone_portrait_small", "Phone Portrait (Small)", C::phone, O::portrait, 375, 667, 16, 48},
        {"phone_landscape", "Phone Landscape", C::phone, O::landscape, 844, 390, 16, 48},
        {"tablet_portrait", "Tablet Portrait", C::tablet, O::portrait, 820, 1180, 24, 44},
        {"pc_720", "PC 720p", C::pc, O::landscape, 1280, 720, 32, 44},
        {"pc_1080", "PC 1080p", C::pc, O::landscape, 1920, 1080, 32, 44},
        {"pc_1440", "PC 1440p", C::pc, O::landscape, 2560, 1440, 32, 44},
    };
    return targets;
}

} // namespace

QString DesignTarget::dimensions() const
{
    return QStringLiteral("%1×%2").arg(qint64(width)).arg(qint64(height));
}

const QList<DesignTarget> &builtInDesignTargets()
{
    return table();
}

// The match is exact and case-sensitive; an unknown id gives none, not a default.
std::optional<DesignTarget> designTargetById(const QString &id)
{
    for (const DesignTarget &target : table())
        if (target.id == id)
            return target;
    return std::nullopt;
}

size_t qHash(const DesignTarget &target, size_t seed) noexcept
{
    // Hashes the same three fields that operator== compares. Adding the label or another field
    // here would let equal targets hash differently and break lookups in hashed containers.
    return qHashMulti(seed, target.id, target.width, target.height);
}

std::optional<DesignTarget> nearestDesignTarget(double width, double height)
{
    const DesignTarget *best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const DesignTarget &target : table()) {
        const double dx = target.width - width, dy = target.height - height;
        // Squared distance orders the targets as the real distance would, without a root. For
        // 1000×700, ipad_9_7 gives 24² + 68² = 5200 and ipad_10_2 gives 80² + 110² = 18500, so the
        // first wins.
        const double distance = dx * dx + dy * dy;
        // A NaN or infinite distance is never smaller.
        if (distance < bestDistance) {
            best = &target;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace kelzo::layout
