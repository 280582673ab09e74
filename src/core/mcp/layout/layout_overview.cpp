/*
 * Renders pages of a stored layout as text for a reader without a screen, working on the JSON tree
 * itself rather than on a parsed model. layoutOverviewBundle picks the pages and hands them one by
 * one to layoutOverviewForPage, which sorts the components by stacking order and then, in a single
 * pass, writes a text line and paints map cells for each. Painting in that order lets a later
 * component overwrite an earlier one, so the map shows what lies on top. Groups and variables are
 * looked up in the whole tree, with the bridge asked first for a live value. A number or id of the
 * wrong type ends the whole call with an exception instead of skipping the component.
 */
#include "core/mcp/layout/layout_overview.h"

#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_protocol.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

// On a 1920 × 1080 canvas one cell covers 48 × 54 units.
constexpr int kOverviewColumns = 40;
constexpr int kOverviewRows = 20;

// Does not return, so overviewNumber can read the value as a number right after its check.
[[noreturn]] void overviewTypeError(const QString &what, const Json &value)
{
    throw McpToolException(QStringLiteral("overview: %1 must be a number (got: %2)").arg(what, fieldKindName(value)));
}

// The number stored under the key; the fallback when absent or null.
std::optional<double> overviewNumber(const Json &object, const char *key, const QString &owner)
{
    const Json value = layoutValueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        overviewTypeError(owner + QLatin1Char(' ') + QLatin1String(key), value);
    return value.get<double>();
}

// Absent and null give none, but an empty string is passed on and the caller decides what it
// means: an empty shared id of a group is ignored there.
std::optional<QString> overviewIdText(const Json &object, const char *key)
{
    const Json value = layoutValueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw McpToolException(QStringLiteral("overview: %1 must be text (got: %2)").arg(QLatin1String(key), fieldKindName(value)));
    return value.get<QString>();
}

// The first group that lists the component.
std::optional<Json> overviewGroupOf(const Json &tree, const QString &componentId)
{
    for (const Json &group : layoutArrayAt(tree, "buttonGroups")) {
        if (!group.is_object())
            continue;
        // Entries that are not strings are passed over, so a malformed member list does not raise
        // an error here.
        for (const Json &member : layoutArrayAt(group, "componentIds"))
            if (member.is_string() && member.get<QString>() == componentId)
                return group;
    }
    return std::nullopt;
}

// The stored value of the first variable with that id; none without one.
std::optional<Json> overviewStoredValue(const Json &tree, const QString &variableId)
{
    for (const Json &variable : layoutArrayAt(tree, "variables"))
        if (variable.is_object() && layoutValueAt(variable, "id") == Json(variableId)) {
            // The first match settles the search: if its value is null the result is none, even
            // when a later variable repeats the id.
            const Json value = layoutValueAt(variable, "value");
            return value.is_null() ? std::nullopt : std::optional<Json>(value);
        }
    return std::nullopt;
}

// Halves round away from zero, so 10.5 prints as 11. Only the text line uses this; the map and the
// clip test keep the unrounded numbers.
QString overviewWhole(double value)
{
    return QString::number(qint64(std::round(value)));
}

} // namespace

Json layoutOverviewForPage(const Json &tree, const Json &page, LayoutMcpBridge &bridge, const QString &deviceId)
{
    // Each dimension falls back on its own: a page with only a canvasWidth takes its height from
    // the layout, and from the default when the layout has none either.
    auto canvas = [&](const char *key, double fallback) {
        if (const std::optional<double> own = overviewNumber(page, key, QStringLiteral("page")))
            return *own;
        return overviewNumber(tree, key, QStringLiteral("layout")).value_or(fallback);
    };
    const double width = canvas("canvasWidth", 1920);
    const double height = canvas("canvasHeight", 1080);
    QList<QByteArray> cells(kOverviewRows, QByteArray(kOverviewColumns, '.'));

    struct Drawn {
        qint64 z;
        Json component;
    };
    QList<Drawn> drawn;
    for (const Json &component : layoutArrayAt(page, "components")) {
        if (!component.is_object())
            continue;
        const QString owner = QStringLiteral("component \"%1\"").arg(layoutValueText(layoutValueAt(component, "id")));
        const std::optional<double> z = overviewNumber(component, "zIndex", owner);
        // Truncation goes toward zero, so 1.9 ties with 1 and -0.5 ties with 0; an absent zIndex
        // counts as 0.
        drawn.append(Drawn{z ? qint64(std::trunc(*z)) : 0, component});
    }
    // Equal zIndex keeps the page's order.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn &a, const Drawn &b) { return a.z < b.z; });

    Json lines = Json::array();
    for (const Drawn &entry : drawn) {
        const Json &component = entry.component;
        const Json idValue = layoutValueAt(component, "id");
        const Json typeValue = layoutValueAt(component, "type");
        const QString id = idValue.is_null() ? QStringLiteral("?") : layoutValueText(idValue);
        const QString kind = typeValue.is_null() ? QStringLiteral("?") : layoutValueText(typeValue);
        const QString owner = QStringLiteral("component \"%1\"").arg(id);
        const double x = overviewNumber(component, "x", owner).value_or(0);
        const double y = overviewNumber(component, "y", owner).value_or(0);
        const double w = overviewNumber(component, "width", owner).value_or(0);
        const double h = overviewNumber(component, "height", owner).value_or(0);

        // A non-empty shared variable of the group outranks the component's own variableId, which
        // is read only when the group gives none.
        std::optional<QString> variableId;
        if (const std::optional<Json> group = overviewGroupOf(tree, id)) {
            const std::optional<QString> shared = overviewIdText(*group, "sharedVariableId");
            if (shared && !shared->isEmpty())
                variableId = shared;
        }
        if (!variableId)
            variableId = overviewIdText(component, "variableId");
        std::optional<Json> value;
        if (variableId) {
            // The stored value is a fallback for a variable without a live one. If both are
            // missing, the label is made without a value.
            value = bridge.liveVariableValue(deviceId, *variableId);
            if (!value)
                value = overviewStoredValue(tree, *variableId);
        }
        const QString label = layoutDisplayLabel(component, value);

        // The three keys are tried in this order and the first that is not null is the one
        // printed.
        Json foreground = layoutValueAt(component, "color");
        if (foreground.is_null())
            foreground = layoutValueAt(component, "textColor");
        if (foreground.is_null())
            foreground = layoutValueAt(component, "foregroundColor");
        const Json background = layoutValueAt(component, "backgroundColor");
        // Half a unit of slack on the right and bottom tolerates fractional geometry: on a 1920
        // wide canvas an edge at 1920.4 fits and one at 1920.6 is clipped. The left and top edges
        // have no slack.
        const bool clipped = x < 0 || y < 0 || x + w > width + 0.5 || y + h > height + 0.5;

        // One arg call with several texts substitutes them in a single pass, so a label that
        // contains "%1" is printed as it stands. Chained calls would fill it in.
        QString line = QStringLiteral("%1 %2 [%3,%4,%5,%6] \"%7\"")
                           .arg(id, kind, overviewWhole(x), overviewWhole(y), overviewWhole(w), overviewWhole(h), label);
        if (!foreground.is_null())
            line += QStringLiteral(" fg=") + layoutValueText(foreground);
        if (!background.is_null())
            line += QStringLiteral(" bg=") + layoutValueText(background);
        if (clipped)
            line += QStringLiteral(" CLIP");
        lines.push_back(line);

        // Keeps the divisions below away from a zero canvas. A component without area still has
        // its text line, but paints nothing.
        if (w > 0 && h > 0 && width > 0 && height > 0) {
            // Start cells round down and end cells round up, with the end exclusive. At x 960 and
            // width 100 on a 1920 canvas, c0 is 20 and c1 is ceil(22.08) = 23, so columns 20 to 22
            // are filled. The clamps leave at least one cell: a component wholly past the right
            // edge gets c0 = 39 and c1 = 40 and shows in the last column.
            const int c0 = std::clamp(int(std::floor(x / width * kOverviewColumns)), 0, kOverviewColumns - 1);
            const int r0 = std::clamp(int(std::floor(y / height * kOverviewRows)), 0, kOverviewRows - 1);
            const int c1 = std::clamp(int(std::ceil((x + w) / width * kOverviewColumns)), 1, kOverviewColumns);
            const int r1 = std::clamp(int(std::ceil((y + h) / height * kOverviewRows)), 1, kOverviewRows);
            // toLatin1 gives 0 for a character outside Latin-1, which the test below turns into a
            // question mark.
            char letter = kind.isEmpty() ? '?' : kind.at(0).toUpper().toLatin1();
            if (clipped)
                letter = '!';
            else if (typeValue.is_null() || letter == 0)
                letter = '?';
            for (int r = r0; r < r1; ++r)
                for (int c = c0; c < c1; ++c)
                    cells[r][c] = letter;
        }
    }
    Json ascii = Json::array();
    for (const QByteArray &row : cells)
        ascii.push_back(row.toStdString());
    return Json{{"pageId", layoutValueAt(page, "id")},
                {"pageName", layoutValueAt(page, "name")},
                {"canvasWidth", width},
                {"canvasHeight", height},
                {"components", lines},
                {"ascii", ascii},
                {"asciiLegend", "First letter of type (T=text, B=button, …); .=empty; !=clipped"}};
}

// The id is compared as JSON, so the number 3 does not match the text "3". An id that no page has
// yields an empty list, not an error.
Json layoutOverviewBundle(const Json &tree, LayoutMcpBridge &bridge, const QString &deviceId, const std::optional<Json> &pageId)
{
    Json pages = Json::array();
    for (const Json &page : layoutArrayAt(tree, "pages")) {
        if (!page.is_object())
            continue;
        if (pageId && layoutValueAt(page, "id") != *pageId)
            continue;
        pages.push_back(layoutOverviewForPage(tree, page, bridge, deviceId));
    }
    return Json{{"pages", pages}};
}

} // namespace kelzo
