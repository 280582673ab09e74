#pragma once

// The screens a layout can be designed for: the built-in list the agent tools
// and the design review measure a layout against.
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

enum class DesignTargetClass { tablet, phone, pc };
enum class DesignOrientation { landscape, portrait };

struct DesignTarget {
    QString id;
    QString label;
    DesignTargetClass targetClass = DesignTargetClass::pc;
    DesignOrientation orientation = DesignOrientation::landscape;
    double width = 0;
    double height = 0;
    double safeMargin = 0;
    double minTouchTarget = 0;

    // "1024×768": both sides cut to whole numbers.
    QString dimensions() const;

    // A target is its id and size; label, class, margin and touch size are
    // descriptive.
    bool operator==(const DesignTarget &other) const
    {
        return id == other.id && width == other.width && height == other.height;
    }
};

size_t qHash(const DesignTarget &target, size_t seed = 0) noexcept;

// The built-in targets in the order the listing shows them.
const QList<DesignTarget> &builtInDesignTargets();

std::optional<DesignTarget> designTargetById(const QString &id);

// The target closest in size (least squared distance); the first in list
// order wins a tie. None when no distance is finite (a NaN size, or one whose
// square overflows).
std::optional<DesignTarget> nearestDesignTarget(double width, double height);

} // namespace kelzo::layout
