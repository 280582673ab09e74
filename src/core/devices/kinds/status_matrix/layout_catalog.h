#pragma once

// The thirty factory layouts of the multiview matrices (plain routings,
// video walls of the four outputs, multiview screens), as their pages list
// and apply them, and the reading of an entry's input/output pattern.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace kelzo::sxmatrix {

enum class LayoutCategory { matrix, videoWall, multiView };

struct LayoutEntry {
    int number = 0;
    LayoutCategory category = LayoutCategory::matrix;
    QString title;
    QString description;
    // Four characters, outputs 1 to 4: the input shown from 0, "x" for an
    // output outside the layout; empty when the entry has none.
    QString pattern;
};

inline constexpr int kLayoutCount = 30;

// In number order, 0 to 29.
const QList<LayoutEntry> &layoutCatalog();
// The entries of one category in number order; the first is its first number.
QList<LayoutEntry> layoutsOf(LayoutCategory category);
std::optional<LayoutEntry> layoutEntry(int number);

// "Matrix", "Video Wall", "MultiView".
QString layoutCategoryName(LayoutCategory category);
std::optional<LayoutCategory> layoutCategoryOf(const QString &name);

// The input (from 0) each output shows once the entry is applied; nothing for
// an output the entry leaves alone, and for every output without a pattern.
std::array<std::optional<int>, 4> patternInputs(const QString &pattern);
// The "(F)" entries: the video walls of 5 to 14, flipped.
bool isFlipped(const LayoutEntry &entry);

// Category name -> number as text -> {"title", "desc", "preset", "i/o"}, in catalogue order.
Json layoutCatalogJson();

} // namespace kelzo::sxmatrix
