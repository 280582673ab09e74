#include "core/devices/kinds/status_matrix/layout_catalog.h"

namespace kelzo::sxmatrix {

namespace {

constexpr LayoutCategory kMx = LayoutCategory::matrix;
constexpr LayoutCategory kVw = LayoutCategory::videoWall;
constexpr LayoutCategory kMv = LayoutCategory::multiView;

QList<LayoutEntry> buildCatalog()
{
    const auto e = [](int n, LayoutCategory c, const char *title, const char *desc, const char *pattern) {
        return LayoutEntry{n, c, QString::fromUtf8(title), QString::fromUtf8(desc), QString::fromLatin1(pattern)};
    };
    return {
        e(0, kMx, "Matrix 1-2-3-4", "Spreads inputs across all outputs", "0123"),
        e(1, kMx, "All > Input 1", "Sets all outputs to Input 1", "0000"),
        e(2, kMx, "All > Input 2", "Sets all outputs to Input 2", "1111"),
        e(3, kMx, "All > Input 3", "Sets all outputs to Input 3", "2222"),
        e(4, kMx, "All > Input 4", "Sets all outputs to Input 4", "3333"),
        e(5, kVw, "2x2", "Standard 2x2 Video Wall", "0000"),
        e(6, kVw, "2x1, 2x1", "2x1 Video Walls displayed vertically, arranged horizontally", "0101"),
        e(7, kVw, "2x1", "2x1 Video Wall displayed vertically, with two other separate outputs", "0x0x"),
        e(8, kVw, "1x2, 1x2", "1x2 Video Walls displayed horizontally, arranged vertically", "0011"),
        e(9, kVw, "1x2", "1x2 Video Wall displayed horizontally, with two other separate outputs", "00xx"),
        e(10, kVw, "1x2, 2x1", "A 1x2 Video Wall in horizontal, and a 2x1 Video Wall in vertical", "0011"),
        e(11, kVw, "3x1", "3x1 Video Wall, with one other separate output", "000x"),
        e(12, kVw, "1x3", "1x3 Video Wall, with one other separate output", "000x"),
        e(13, kVw, "4x1", "4x1 Video Wall displayed vertically", "0000"),
        e(14, kVw, "1x4", "1x4 Video Wall displayed horizontally", "0000"),
        e(15, kVw, "(F) 2x2", "(Flipped) Standard 2x2 Video Wall", "0000"),
        e(16, kVw, "(F) 2x1, 2x1", "(Flipped) 2x1 Video Walls displayed vertically, arranged horizontally", "0101"),
        e(17, kVw, "(F) 2x1", "(Flipped) 2x1 Video Wall displayed vertically, with two other separate outputs", "0x0x"),
        e(18, kVw, "(F) 1x2, 1x2", "(Flipped) 1x2 Video Walls displayed horizontally, arranged vertically", "0011"),
        e(19, kVw, "(F) 1x2", "(Flipped) 1x2 Video Wall displayed horizontally, with two other separate outputs", "00xx"),
        e(20, kVw, "(F) 1x2, 2x1", "(Flipped) A 1x2 Video Wall in horizontal, and a 2x1 Video Wall in vertical", "0011"),
        e(21, kVw, "(F) 3x1", "(Flipped) 3x1 Video Wall, with one other separate output", "000x"),
        e(22, kVw, "(F) 1x3", "(Flipped) 1x3 Video Wall, with one other separate output", "000x"),
        e(23, kVw, "(F) 4x1", "(Flipped) 4x1 Video Wall displayed vertically", "0000"),
        e(24, kVw, "(F) 1x4", "(Flipped) 1x4 Video Wall displayed horizontally", "0000"),
        e(25, kMv, "2x2", "Standard 2x2 MultiView", ""),
        e(26, kMv, "3x2 L", "One large, three small inputs, arranged horizontally", "0123"),
        e(27, kMv, "2x3 U", "One large, three small inputs, arranged vertically", "0123"),
        e(28, kMv, "4x1", "Four inputs arranged vertically", "0123"),
        e(29, kMv, "1x4", "Four inputs arranged horizontally", "0123"),
    };
}

} // namespace

const QList<LayoutEntry> &layoutCatalog()
{
    static const QList<LayoutEntry> catalog = buildCatalog();
    return catalog;
}

QList<LayoutEntry> layoutsOf(LayoutCategory category)
{
    QList<LayoutEntry> entries;
    for (const LayoutEntry &entry : layoutCatalog())
        if (entry.category == category)
            entries << entry;
    return entries;
}

std::optional<LayoutEntry> layoutEntry(int number)
{
    if (number < 0 || number >= layoutCatalog().size())
        return std::nullopt;
    return layoutCatalog().at(number);
}

QString layoutCategoryName(LayoutCategory category)
{
    switch (category) {
    case LayoutCategory::matrix:
        return QStringLiteral("Matrix");
    case LayoutCategory::videoWall:
        return QStringLiteral("Video Wall");
    case LayoutCategory::multiView:
        return QStringLiteral("MultiView");
    }
    return {};
}

std::optional<LayoutCategory> layoutCategoryOf(const QString &name)
{
    for (const LayoutCategory c : {kMx, kVw, kMv})
        if (layoutCategoryName(c) == name)
            return c;
    return std::nullopt;
}

std::array<std::optional<int>, 4> patternInputs(const QString &pattern)
{
    std::array<std::optional<int>, 4> inputs{};
    for (int o = 0; o < 4 && o < pattern.size(); ++o) {
        const QChar c = pattern.at(o);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('3'))
            inputs[o] = c.unicode() - '0';
    }
    return inputs;
}

bool isFlipped(const LayoutEntry &entry)
{
    return entry.title.startsWith(QLatin1String("(F)"));
}

Json layoutCatalogJson()
{
    Json catalog = Json::object();
    for (const LayoutCategory c : {kMx, kVw, kMv}) {
        Json entries = Json::object();
        for (const LayoutEntry &entry : layoutsOf(c)) {
            Json item = {{"title", entry.title.toStdString()},
                         {"desc", entry.description.toStdString()},
                         {"preset", std::to_string(entry.number)}};
            if (!entry.pattern.isEmpty())
                item["i/o"] = entry.pattern.toStdString();
            entries[std::to_string(entry.number)] = item;
        }
        catalog[layoutCategoryName(c).toStdString()] = entries;
    }
    return catalog;
}

} // namespace kelzo::sxmatrix
