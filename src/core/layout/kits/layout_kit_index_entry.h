#pragma once

// One row of the kit catalog: a built-in kit of the index file, or a local kit.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutKitIndexEntry
{
public:
    QString id;
    QString title;
    std::optional<QString> description;
    QStringList tags;
    QString asset; // a data-file path, or "local://" and the id
    std::optional<QString> vendor;
    std::optional<QString> deviceFamily;
    std::optional<qint64> kitVersion;
    std::optional<qint64> commandCount;
    std::optional<qint64> sliceCount;
    std::optional<QString> category;
    std::optional<QString> source;
    std::optional<qint64> minimalCommandCount;
    std::optional<qint64> fullCommandCount;

    bool operator==(const LayoutKitIndexEntry &other) const = default;

    // Throws LayoutTypeError for a count that holds no number.
    static LayoutKitIndexEntry fromJson(const Json &object);
};

} // namespace kelzo::layout
