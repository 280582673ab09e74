/*
 * Builds a grid or a single row of buttons, toggles or dropdowns on a page of an edit session's
 * draft, together with the group that ties the cells together. The arguments are first turned into
 * a shape, a cell size and an option; the cells are then made as JSON, adjusted by per-cell
 * overrides, converted to typed components and put on the page, and the group record is added last
 * because it refers to the cells' ids. The smaller helpers on arguments, options and variables do
 * not depend on a grid, and dropdown seeding uses some of them as well.
 */
#include "core/mcp/layout/grid_builder.h"

#include "core/common/json_read.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/variable_values.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/command_rules.h"
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_rules.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_protocol.h"
#include "platform/kelzo_exception.h"

#include <QPointF>
#include <QSizeF>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelzo {

namespace {

// One limit for rows, for columns and for their product. Override coordinates are held to it as
// well, before they are multiplied.
constexpr qint64 kMaxGridCells = layout::kAgentMatrixCellLimit;
// Room kept free at the right and bottom when a cell size is fitted. The overflow check does not
// count it, so a grid with given sizes may reach the canvas edge.
constexpr double kCanvasMargin = 48;
// Automatic sizes do not shrink below these two. A grid too crowded for them runs past the canvas
// and is refused instead of getting tiny cells.
constexpr double kAutoMinWidth = 72;
constexpr double kAutoMinHeight = 32;
// Slack for rounding in the sums, so a grid that ends exactly on the canvas edge is not refused.
constexpr double kOverflowTolerance = 0.5;
// Lower bounds for the size suggested in a refusal. They are smaller than the automatic minimums,
// so a caller may be offered a size that auto-fit would not pick.
constexpr double kSuggestMinWidth = 40;
constexpr double kSuggestMinHeight = 28;

const QStringList &gridCellTypes()
{
    // The refusal of an unknown cell_type joins this list into its message, so the order here is
    // the order the caller reads.
    static const QStringList types{"button", "dropdown", "dropdownWithLabel", "toggleButton"};
    return types;
}

bool isDropdownType(const QString &cellType)
{
    return cellType == QLatin1String("dropdown") || cellType == QLatin1String("dropdownWithLabel");
}

McpToolException gridFault(const QString &text)
{
    return McpToolException(QStringLiteral("create_component_grid: ") + text);
}

// A text argument, absent or null as none; another JSON type is a call the
// schema already refuses.
std::optional<QString> gridText(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("%1 must be a string (got: %2)").arg(QLatin1String(key), fieldKindName(value)));
    return value.get<QString>();
}

// A whole number as decimal text; one beyond any count (2^64 and up) in a
// few significant digits, so a size such as 1e300 is not written out in full.
QString wholeText(long double value)
{
    constexpr long double exactBelow = 18446744073709551616.0L;  // 2^64
    char buffer[64];
    // Below 2^64 there are at most 20 digits, well within the buffer. 300 gives "300", and 1e300
    // gives "1e+300".
    std::snprintf(buffer, sizeof buffer, value < exactBelow ? "%.0Lf" : "%.6Lg", value);
    return QString::fromLatin1(buffer);
}

// The exact product of two whole numbers as decimal text.
QString productText(long double a, long double b)
{
    constexpr long double limit = 18446744073709551616.0L;  // 2^64
    // A factor of 2^64 or more does not fit the 64-bit casts below, so such a product is given
    // through wholeText in rounded form.
    if (a >= limit || b >= limit)
        return wholeText(a * b);
    // Two factors below 2^64 have a product below 2^128, so the 128-bit type holds it exactly
    // where a long double might round.
    unsigned __int128 product = static_cast<unsigned __int128>(static_cast<quint64>(a)) * static_cast<quint64>(b);
    // The loop below produces no digit for zero, which would leave the text empty.
    if (product == 0)
        return QStringLiteral("0");
    QString digits;
    while (product > 0) {
        // The last digit is taken first and put in front: 128 yields 8, then 2, then 1, and reads
        // "128".
        digits.prepend(QChar(u'0' + int(product % 10)));
        product /= 10;
    }
    return digits;
}

QString roundedText(double value)
{
    // Rounding -0.3 gives negative zero, which would print as "-0"; it compares equal to 0 and is
    // replaced by a plain zero.
    const double rounded = std::round(value);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

// The index mapping of a placeholder: linear (the index, shifted by one when
// counting from one) or direct.
Json gridMapping(const char *placeholder, const char *indexName, bool offsetByOne)
{
    Json mapping{{"placeholderName", placeholder}, {"indexName", indexName}, {"indexValue", 0},
                 {"operationType", offsetByOne ? "offset" : "direct"}};
    // The offset key exists only with the "offset" operation; a direct mapping carries none.
    if (offsetByOne)
        mapping["offset"] = 1.0;
    return mapping;
}

QString defaultGroupName(const QString &cellType, bool grid)
{
    // Here grid means more than one row. The plain dropdown has no test of its own and takes the
    // last line.
    if (cellType == QLatin1String("button"))
        return grid ? QStringLiteral("Button Grid") : QStringLiteral("Button Row");
    if (cellType == QLatin1String("toggleButton"))
        return grid ? QStringLiteral("Toggle Grid") : QStringLiteral("Toggle Row");
    if (cellType == QLatin1String("dropdownWithLabel"))
        return grid ? QStringLiteral("Dropdown Button Grid") : QStringLiteral("Dropdown Button Row");
    return grid ? QStringLiteral("Dropdown Grid") : QStringLiteral("Dropdown Row");
}

QStringList optionTexts(const Json &list)
{
    // Order and length are kept, since display labels are paired with options by position.
    QStringList texts;
    for (const Json &item : list)
        texts << fieldTextForm(item);
    return texts;
}

qint64 topZIndex(const layout::OperationPage &page)
{
    // Starting at 0 means an empty page, or one with only negative values, also gives 0, and the
    // first new cell then gets 1.
    qint64 top = 0;
    for (const layout::ComponentPtr &component : page.components)
        top = std::max(top, component->zIndex);
    return top;
}

const layout::LayoutCommand *draftCommand(const layout::LayoutModel &draft, const QString &commandId)
{
    // The result points into the draft's command list, so it holds only while that list is not
    // changed. Null means no command has the id.
    for (const layout::LayoutCommand &command : draft.commands)
        if (command.id == commandId)
            return &command;
    return nullptr;
}

std::optional<qint64> cutToWhole(const Json &value)
{
    // Only signed integers are taken directly. Unsigned ones go the way of floats through
    // json::wholeNumber, which may answer with none. Fractions are cut toward zero, so 2.7 becomes
    // 2.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number())
        return json::wholeNumber(std::trunc(value.get<double>()));
    return std::nullopt;
}

void applyMemberOverrides(const Json &args, const layout::LayoutModel &draft, Json &components, const GridShape &shape,
                          const QString &cellType)
{
    // Works on the cells while they are still JSON and not yet on the page, so overridden fields
    // pass through the same preparation as the rest. The draft serves only to check that named
    // commands and macros exist.
    const Json overrides = layoutValueAt(args, "member_overrides");
    if (overrides.is_null())
        return;
    if (!overrides.is_array())
        throw gridFault(QStringLiteral("member_overrides must be an array"));
    for (const Json &entry : overrides) {
        if (!entry.is_object())
            throw gridFault(QStringLiteral("each member_overrides entry must be an object"));
        std::optional<qint64> cell;
        const Json index = layoutValueAt(entry, "index");
        const Json row = layoutValueAt(entry, "row");
        const Json col = layoutValueAt(entry, "col");
        // A numeric index wins, and row and col are then not read. Otherwise both of them must be
        // numbers.
        if (index.is_number()) {
            cell = cutToWhole(index);
        } else if (row.is_number() && col.is_number()) {
            // With 4 columns, row 1 and col 2 give cell 1 * 4 + 2 = 6. A coordinate beyond the
            // limit leaves the cell unset and is refused below.
            const std::optional<qint64> r = cutToWhole(row);
            const std::optional<qint64> c = cutToWhole(col);
            // Rows and columns of a grid are at most 256 each, so this stays small.
            if (r && c && std::abs(*r) <= kMaxGridCells && std::abs(*c) <= kMaxGridCells)
                cell = shape.columns * *r + *c;
        }
        // The bound is the number of cells, not rows times columns. With 5 cells in 3 columns the
        // last slot, row 1 and col 2, would be cell 5 and is refused.
        if (!cell || *cell < 0 || *cell >= shape.count)
            throw gridFault(QStringLiteral("member_overrides entry needs index (0..%1) or row+col (got: %2)")
                                .arg(shape.count - 1)
                                .arg(layoutValueText(entry)));
        Json &target = components[size_t(*cell)];
        const Json mappings = layoutValueAt(entry, "customValueMappings");
        // The given object replaces the cell's mappings as a whole; it is not merged with them.
        if (!mappings.is_null()) {
            if (!mappings.is_object())
                throw gridFault(QStringLiteral("customValueMappings must be an object"));
            target["customValueMappings"] = mappings;
        }
        const Json overrideCommand = layoutValueAt(entry, "overrideCommandId");
        if (!overrideCommand.is_null()) {
            if (!overrideCommand.is_string() || overrideCommand.get<QString>().isEmpty())
                throw gridFault(QStringLiteral("overrideCommandId must be a non-empty string"));
            // Only commands already in the draft can be named, so a cell cannot be left pointing
            // at an id that does not exist.
            if (!draftCommand(draft, overrideCommand.get<QString>()))
                throw gridFault(QStringLiteral("unknown overrideCommandId \"%1\"").arg(overrideCommand.get<QString>()));
            target["overrideCommandId"] = overrideCommand;
        }
        const Json macro = layoutValueAt(entry, "macroId");
        if (!macro.is_null()) {
            if (!macro.is_string() || macro.get<QString>().isEmpty())
                throw gridFault(QStringLiteral("macroId must be a non-empty string"));
            // Macros are held to the same rule as commands: the id must be in the draft already.
            if (std::none_of(draft.macros.begin(), draft.macros.end(),
                             [&macro](const layout::LayoutMacro &m) { return m.id == macro.get<QString>(); }))
                throw gridFault(QStringLiteral("unknown macroId \"%1\"").arg(macro.get<QString>()));
            target["macroId"] = macro;
        }
        // Taken only when they are strings. Another type is passed over without a refusal, unlike
        // the ids above, and the cell keeps the text it got from the template.
        for (const char *key : {"text", "label"})
            if (layoutValueAt(entry, key).is_string())
                target[key] = entry[key];
        const Json stateLabels = layoutValueAt(entry, "stateLabels");
        if (stateLabels.is_array())
            target["stateLabels"] = optionTexts(stateLabels);
        const Json labels = layoutValueAt(entry, "labels");
        if (labels.is_array()) {
            // A toggle cell starts with stateLabels A and B. When an entry gives only labels,
            // those are removed so they do not stay beside the new ones; an entry that gives both
            // keeps both.
            if (cellType == QLatin1String("toggleButton") && !stateLabels.is_array())
                target.erase("stateLabels");
            target["labels"] = optionTexts(labels);
        }
    }
}

} // namespace

Json layoutAttachBlunderPack(const Json &body, const BlunderPack &pack, const QString &deviceId, const QString &pageId)
{
    // Works on a copy. Keys of the attachment replace keys of the same name in the body, and an
    // attachment that is not an object leaves the body as it was.
    Json out = body;
    const Json attachment = blundersAttachment(pack, deviceId, pageId);
    if (attachment.is_object())
        for (const auto &[key, value] : attachment.items())
            out[key] = value;
    return out;
}

QStringList layoutGridMemberIds(const Json &grid)
{
    QStringList ids;
    // Entries that are not objects, or that have no usable id, are skipped, so the result can be
    // shorter than the member list. Otherwise the order is kept.
    for (const Json &member : layoutArrayAt(grid, "members")) {
        if (!member.is_object())
            continue;
        // The key componentId is preferred, and id is read only when it is null.
        Json id = layoutValueAt(member, "componentId");
        if (id.is_null())
            id = layoutValueAt(member, "id");
        if (const QString text = id.is_null() ? QString() : layoutValueText(id); !text.isEmpty())
            ids << text;
    }
    return ids;
}

long double layoutRequirePositiveWhole(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    // Stays 0 for anything that is not a whole number, so the one test at the end refuses missing
    // values, texts, fractions, zero and negatives alike. 3.0 is taken as 3, while 3.5 is refused.
    long double whole = 0;
    // Unsigned has to be tested first, because is_number_integer is true for unsigned values too
    // and a large one would not fit qint64. A long double is returned so that a huge but whole
    // size such as 1e300 gets through and is refused by the cell limit with its size named.
    if (value.is_number_unsigned())
        whole = static_cast<long double>(value.get<quint64>());
    else if (value.is_number_integer())
        whole = static_cast<long double>(value.get<qint64>());
    else if (value.is_number_float() && std::isfinite(value.get<double>()) && std::trunc(value.get<double>()) == value.get<double>())
        whole = value.get<double>();
    if (whole <= 0)
        throw McpToolException(QStringLiteral("%1 must be a positive integer (got: %2)").arg(QLatin1String(key), layoutValueText(value)));
    return whole;
}

GridShape layoutCheckedGridShape(long double rows, long double columns)
{
    // Compared as long doubles, where a product of huge factors cannot overflow an integer. The
    // casts below are reached only once both numbers are within the limit.
    if (rows > kMaxGridCells || columns > kMaxGridCells || rows * columns > kMaxGridCells)
        throw gridFault(QStringLiteral("refusing %1 cells (max %2)").arg(productText(rows, columns)).arg(kMaxGridCells));
    GridShape shape;
    shape.rows = static_cast<qint64>(rows);
    shape.columns = static_cast<qint64>(columns);
    shape.count = shape.rows * shape.columns;
    return shape;
}

GridShape layoutGridShape(const Json &args)
{
    // Without a count, rows and columns are both required and each slot of the shape gets a cell.
    if (layoutValueAt(args, "count").is_null()) {
        const long double rows = layoutRequirePositiveWhole(args, "rows");
        const long double columns = layoutRequirePositiveWhole(args, "columns");
        return layoutCheckedGridShape(rows, columns);
    }
    const long double count = layoutRequirePositiveWhole(args, "count");
    if (count > kMaxGridCells)
        throw gridFault(QStringLiteral("refusing %1 cells (max %2)").arg(wholeText(count)).arg(kMaxGridCells));
    GridShape shape;
    shape.count = static_cast<qint64>(count);
    // When columns is present it decides the shape, and rows is not read. The test is for the key,
    // so an explicit null reaches layoutRequirePositiveWhole and is refused.
    const bool byColumns = args.contains("columns");
    if (byColumns || args.contains("rows")) {
        const long double given = layoutRequirePositiveWhole(args, byColumns ? "columns" : "rows");
        // Rounded up so that the last cells have a place: 5 cells in 2 columns give 2.5, hence 3
        // rows. The frame then has 6 slots while count stays 5.
        const long double other = std::ceil(count / given);
        // The shape's empty slots count too: they size the cells and the bounds.
        const GridShape frame = byColumns ? layoutCheckedGridShape(other, given) : layoutCheckedGridShape(given, other);
        shape.rows = frame.rows;
        shape.columns = frame.columns;
    } else {
        // A count on its own makes a single row, so 5 gives 1 row of 5 columns.
        shape.rows = 1;
        shape.columns = shape.count;
    }
    return shape;
}

double layoutOptionalDouble(const Json &args, const char *key, double fallback)
{
    const Json value = layoutValueAt(args, key);
    // Only null takes the fallback. A number written as text, such as "8", is refused rather than
    // converted.
    if (value.is_null())
        return fallback;
    if (!value.is_number())
        throw McpToolException(QStringLiteral("%1 must be a number (got: %2)").arg(QLatin1String(key), fieldKindName(value)));
    return value.get<double>();
}

std::optional<double> layoutOptionalDoubleKeys(const Json &args, std::initializer_list<const char *> keys)
{
    // The keys are tried in the order given and the first non-null one wins, so cell_width goes
    // before its alias width. The fallback 0 is not used, as the value is known to be there.
    for (const char *key : keys)
        if (!layoutValueAt(args, key).is_null())
            return layoutOptionalDouble(args, key, 0);
    return std::nullopt;
}

double layoutRoomClamp(double value, double floor, double room)
{
    // The room counts as at least 1, and the floor is lowered to it when needed, because
    // std::clamp is undefined if the lower bound exceeds the upper. Value 12 with floor 40 gives
    // 40 in a room of 300, but 30 in a room of 30.
    const double upper = std::max(1.0, room);
    return std::clamp(value, std::min(floor, upper), upper);
}

GridCellSize layoutResolveGridCellSize(const Json &args, const QString &cellType, qint64 columns, bool dropdown, double canvasWidth,
                                       double canvasHeight, double hGap, double originX, double originY, double vGap, qint64 rows)
{
    // These defaults are also the upper bounds for automatic sizes, so a few cells on a wide page
    // do not stretch to fill it.
    const double defaultWidth = dropdown ? 200 : 100;
    const double defaultHeight = cellType == QLatin1String("dropdownWithLabel") ? 56 : cellType == QLatin1String("dropdown") ? 48 : 60;
    const std::optional<double> givenWidth = layoutOptionalDoubleKeys(args, {"cell_width", "width"});
    const std::optional<double> givenHeight = layoutOptionalDoubleKeys(args, {"cell_height", "height"});
    // There is one gap fewer than there are columns or rows, so a single column or row has none.
    const double hGaps = double(columns - 1) * hGap;
    const double vGaps = double(rows - 1) * vGap;
    // What is left after the origin, the margin and the gaps, shared out evenly. On a canvas 1000
    // wide with origin 0, 4 columns and gaps of 8, this is (1000 - 48 - 24) / 4 = 232.
    const double fitWidth = (canvasWidth - originX - kCanvasMargin - hGaps) / double(columns);
    const double fitHeight = (canvasHeight - originY - kCanvasMargin - vGaps) / double(rows);

    GridCellSize size;
    // Automatic only when neither size is given. With just a width, the height takes its default
    // and is not fitted to the page.
    size.automatic = !givenWidth && !givenHeight;
    if (size.automatic) {
        // Raised to the minimum first, then capped by the default: a fit of 50 becomes 72, and a
        // fit of 232 becomes 200 for a dropdown or 100 for a button.
        size.width = std::min(std::max(fitWidth, kAutoMinWidth), defaultWidth);
        size.height = std::min(std::max(fitHeight, kAutoMinHeight), defaultHeight);
    } else {
        size.width = givenWidth.value_or(defaultWidth);
        size.height = givenHeight.value_or(defaultHeight);
    }
    // Written as a negated comparison so that a NaN is refused along with zero and negative sizes.
    if (!(size.width > 0) || !(size.height > 0))
        throw gridFault(QStringLiteral("cell width/height must be > 0"));
    const double gridWidth = size.width * double(columns) + hGaps;
    const double gridHeight = size.height * double(rows) + vGaps;
    // Automatic sizes need this test too, since the minimum can exceed the fit. A row of 20
    // buttons with gaps of 8 on a canvas 1000 wide fits only 40 each, is raised to 72, and needs
    // 1440 + 152 = 1592. The refusal then suggests 40, which takes 952.
    if (originX + gridWidth > canvasWidth + kOverflowTolerance || originY + gridHeight > canvasHeight + kOverflowTolerance) {
        const double suggestWidth = layoutRoomClamp(std::floor(fitWidth), kSuggestMinWidth, canvasWidth);
        const double suggestHeight = layoutRoomClamp(std::floor(fitHeight), kSuggestMinHeight, canvasHeight);
        // The first arg call fills %1 to %9 in one pass, and the second fills %10, the one marker
        // left.
        throw gridFault(QStringLiteral("grid %1×%2 at (%3,%4) exceeds canvas %5×%6. width/height (aliases cell_width/cell_height) "
                                       "are PER CELL, not the full grid. Omit them to auto-fit, or try cell_width≈%7 "
                                       "cell_height≈%8 for %9×%10 on this page.")
                            .arg(roundedText(gridWidth), roundedText(gridHeight), roundedText(originX), roundedText(originY),
                                 roundedText(canvasWidth), roundedText(canvasHeight), roundedText(suggestWidth),
                                 roundedText(suggestHeight), QString::number(rows))
                            .arg(columns));
    }
    return size;
}

QString layoutResolveSimpleLabelTemplate(const QString &labelTemplate, const Json &values, bool startAtOne)
{
    QString text = labelTemplate;
    // Only index is shifted when counting from one; row and column numbers stay zero-based.
    // "Output {{index}}" reads "Output 1" for the first cell then, while row 1 and column 2 give
    // "R1 C2" either way. Placeholders without a value stay in the text.
    for (const auto &[name, value] : values.items()) {
        qint64 number = json::toInt(value);
        if (startAtOne && name == "index")
            ++number;
        text.replace(QStringLiteral("{{%1}}").arg(QString::fromStdString(name)), QString::number(number));
    }
    return text;
}

std::optional<QString> layoutOptionalOptionArg(const Json &value, const QString &name, const QString &label)
{
    // Null counts as not given here, whereas layoutParseOptionIndexArg refuses it.
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return value.get<QString>();
    if (value.is_number_integer())
        return layoutValueText(value);
    if (value.is_number_float()) {
        // A whole float is written without a fraction, so 2.0 can match the option "2". Others use
        // the shortest text that reads back as the same number, such as "2.5".
        const double real = value.get<double>();
        if (std::isfinite(real) && std::trunc(real) == real)
            if (const std::optional<qint64> whole = json::wholeNumber(real))
                return QString::number(*whole);
        return QString::number(real, 'g', QLocale::FloatingPointShortest);
    }
    throw McpToolException(QStringLiteral("%1: \"%2\" must be a string or number (got: %3)").arg(label, name, fieldKindName(value)));
}

qint64 layoutParseOptionIndexArg(const Json &value, const QString &name, const QString &label)
{
    const QString head = QStringLiteral("%1: \"%2\" must be ").arg(label, name);
    if (value.is_null())
        throw McpToolException(head + QStringLiteral("an integer (got: null)"));
    if (value.is_number_integer()) {
        // An integer whose reading is not Whole falls through to the refusal at the end of the
        // function.
        const json::IntReading read = json::readInt(value);
        if (read.kind == json::IntReading::Whole)
            return read.whole;
    } else if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real) || std::trunc(real) != real)
            throw McpToolException(head + QStringLiteral("a whole number (got: %1)").arg(layoutValueText(value)));
        if (const std::optional<qint64> whole = json::wholeNumber(real))
            return *whole;
    } else if (value.is_string()) {
        // Text is accepted with blanks around it and one leading sign, so " +3 " gives 3. A
        // negative result is returned as it is, and the range test is left to
        // layoutResolveOptionWire.
        QString text = value.get<QString>().trimmed();
        bool negative = false;
        if (text.startsWith(u'+') || text.startsWith(u'-')) {
            negative = text.startsWith(u'-');
            text = text.mid(1);
        }
        // One sign has been cut off by now. Another one in its place is refused here, so "+-3"
        // does not pass whatever fieldParseIntegerText accepts.
        if (const std::optional<qint64> parsed = fieldParseIntegerText(text); parsed && !text.startsWith(u'+') && !text.startsWith(u'-'))
            return negative ? -*parsed : *parsed;
    }
    throw McpToolException(head + QStringLiteral("an integer (got: %1)").arg(layoutValueText(value)));
}

QString layoutResolveOptionWire(const QStringList &options, const std::optional<QString> &option,
                                const std::optional<qint64> &index, const QString &label)
{
    if (options.isEmpty())
        throw McpToolException(label + QStringLiteral(": dropdown has no options to seed"));
    // Naming the option both ways is refused even when the two agree.
    if (option && index)
        throw McpToolException(label + QStringLiteral(": pass only one of \"option\" or \"option_index\""));
    if (!option) {
        // With neither an option nor an index, the first option is chosen. An index has to be
        // within the list, so 3 options take 0 to 2.
        const qint64 at = index.value_or(0);
        if (at < 0 || at >= options.size())
            throw McpToolException(QStringLiteral("%1: option_index %2 out of range 0..%3").arg(label).arg(at).arg(options.size() - 1));
        return options[qsizetype(at)];
    }
    // The kind of comparison is judged from the whole option list, not from the option asked for.
    const layout::VariableType type =
        layoutOptionsLookNumeric(options) ? layout::VariableType::number : layout::VariableType::string;
    if (const std::optional<QString> matched = layout::matchVariableValueToOptionString(option, options, type))
        return *matched;
    throw McpToolException(QStringLiteral("%1: option \"%2\" is not in options [%3]").arg(label, *option, options.join(QStringLiteral(", "))));
}

Json layoutUpsertDraftVariableSeed(layout::LayoutEditSession &session, const std::optional<QString> &pageId, const QString &type,
                                  const Json &value, const QString &variableId, const std::optional<QString> &componentId)
{
    Json written;
    if (const std::shared_ptr<layout::LayoutVariable> existing = layoutFindDraftVariable(session.draft(), variableId)) {
        // An existing variable is written back from its own JSON, so fields other than the ones
        // set here, such as its name, stay as they were. The type is replaced together with the
        // value, which keeps the two in step.
        written = existing->toJson();
        written["type"] = type;
        written["value"] = value;
    } else {
        // A new variable has no name of its own yet, so its id serves as one.
        written = Json{{"id", variableId}, {"name", variableId}, {"type", type}, {"value", value}};
    }
    // Page and component are touched only when given. Seeding a grid's shared variable passes no
    // component, so a component already recorded on the variable remains.
    if (pageId)
        written["pageId"] = *pageId;
    if (componentId)
        written["componentId"] = *componentId;
    session.putVariable(layout::LayoutVariable::fromJson(written));
    return written;
}

namespace {

QStringList gridCellOptions(const Json &args, bool dropdown)
{
    QStringList options;
    // For buttons and toggles, options is not read at all, so whatever is given there has no
    // effect and is not refused.
    if (dropdown) {
        const Json given = layoutValueAt(args, "options");
        if (!given.is_array() || given.empty())
            throw gridFault(QStringLiteral("\"options\" must be a non-empty array for dropdown cell types"));
        options = optionTexts(given);
    }
    return options;
}

std::optional<QStringList> gridCellDisplayLabels(const Json &args, bool dropdown, const QStringList &options)
{
    std::optional<QStringList> labels;
    const Json givenLabels = layoutValueAt(args, "options_display_labels");
    if (!givenLabels.is_null()) {
        if (!givenLabels.is_array())
            throw gridFault(QStringLiteral("options_display_labels must be an array"));
        labels = optionTexts(givenLabels);
        // Labels and options are paired by position, hence the equal length. Other cell types have
        // no options to compare with; their labels are kept and end up on the group only.
        if (dropdown && labels->size() != options.size())
            throw gridFault(QStringLiteral("options_display_labels length (%1) must match options (%2)").arg(labels->size()).arg(options.size()));
    }
    return labels;
}

QString gridCellLabelTemplate(const Json &args, const QString &cellType, bool grid)
{
    QString labelTemplate = gridText(args, "label_template").value_or(QString()).trimmed();
    // A blank template counts as missing. Plain dropdowns and toggles have no default, and their
    // text stays unused because putGridCellRole writes it only for buttons and labelled dropdowns.
    if (labelTemplate.isEmpty()) {
        if (cellType == QLatin1String("dropdownWithLabel"))
            labelTemplate = QStringLiteral("Output {{index}}");
        else if (cellType == QLatin1String("button"))
            labelTemplate = grid ? QStringLiteral("R{{rowIndex}} C{{colIndex}}") : QStringLiteral("Button {{index}}");
    }
    return labelTemplate;
}

// The group relabels buttons through its own label placeholders.
QString gridGroupLabelTemplate(const QString &labelTemplate, bool buttons, bool grid)
{
    // The new names must match the placeholders made in gridLabelMappings. "R{{rowIndex}}
    // C{{colIndex}}" becomes "R{{rowLabelIndex}} C{{colLabelIndex}}". Cell types other than
    // buttons keep the template unchanged.
    QString groupLabelTemplate = labelTemplate;
    if (buttons && grid)
        groupLabelTemplate.replace(QStringLiteral("{{rowIndex}}"), QStringLiteral("{{rowLabelIndex}}"))
            .replace(QStringLiteral("{{colIndex}}"), QStringLiteral("{{colLabelIndex}}"))
            .replace(QStringLiteral("{{index}}"), QStringLiteral("{{linearLabelIndex}}"));
    else if (buttons)
        groupLabelTemplate.replace(QStringLiteral("{{index}}"), QStringLiteral("{{labelIndex}}"));
    return groupLabelTemplate;
}

Json gridLabelMappings(const QString &cellType, bool grid, bool startAtOne, const Json &indexMappings)
{
    const bool buttons = cellType == QLatin1String("button");
    // Stays empty for plain dropdowns and toggles. Labelled dropdowns reuse the index mappings
    // because their template keeps the original placeholder names.
    Json labelMappings = Json::array();
    if (cellType == QLatin1String("dropdownWithLabel"))
        labelMappings = indexMappings;
    else if (buttons && grid)
        labelMappings = Json::array({gridMapping("rowLabelIndex", "rowIndex", false), gridMapping("colLabelIndex", "colIndex", false),
                                     gridMapping("linearLabelIndex", "index", false)});
    else if (buttons)
        labelMappings = Json::array({gridMapping("labelIndex", "index", startAtOne)});
    return labelMappings;
}

// A shared variable the layout lacks starts at the chosen option; one it
// has moves there only when a default was given.
void seedGridSharedVariable(layout::LayoutEditSession &session, const QString &pageId, const QString &sharedVariableId,
                            const QString &variableType, const QStringList *dropdownOptions,
                            const std::optional<QString> &optionWire, bool defaultGiven)
{
    if (!layoutFindDraftVariable(session.draft(), sharedVariableId)) {
        // The start value for buttons and toggles. It equals the selectionValue of the first
        // button and the first of a toggle's stateValues.
        Json seed = QStringLiteral("0");
        if (dropdownOptions) {
            const QString wire = optionWire.value_or(dropdownOptions->value(0));
            // An option with empty text cannot be converted to a number, so the start value is
            // then chosen by type: 0 or an empty string.
            seed = !wire.isEmpty() ? layoutTypedOptionValue(wire, variableType)
                                   : variableType == QLatin1String("number") ? Json(0) : Json("");
        }
        layoutUpsertDraftVariableSeed(session, pageId, variableType, seed, sharedVariableId);
    } else if (defaultGiven && optionWire) {
        layoutUpsertDraftVariableSeed(session, pageId, variableType, layoutTypedOptionValue(*optionWire, variableType),
                                      sharedVariableId);
    }
}

// Holds references, not copies. It is built as a temporary for each cell and must not be kept
// beyond the call, as it would outlive what it refers to.
struct GridCellRole {
    const QString &cellType;
    const QStringList &options;
    const std::optional<QStringList> &labels;
    const std::optional<QString> &sharedCommandId;
    const std::optional<QString> &sharedVariableId;
};

// What a cell of the grid shows and sends, by its type.
void putGridCellRole(Json &component, const GridCellRole &role, const QString &text, qint64 i)
{
    const std::optional<QString> &sharedCommandId = role.sharedCommandId;
    const std::optional<QString> &sharedVariableId = role.sharedVariableId;
    // An empty id counts as no shared variable, and the cell is then left without a variableId
    // here.
    const bool sharedVariable = sharedVariableId && !sharedVariableId->isEmpty();
    if (isDropdownType(role.cellType)) {
        component["options"] = role.options;
        if (role.labels)
            component["displayLabels"] = *role.labels;
        if (sharedVariable)
            component["variableId"] = *sharedVariableId;
        if (sharedCommandId)
            component["commandId"] = *sharedCommandId;
        if (role.cellType == QLatin1String("dropdownWithLabel"))
            component["label"] = text;
    } else if (role.cellType == QLatin1String("button")) {
        component["text"] = text;
        if (sharedCommandId)
            component["commandId"] = *sharedCommandId;
        if (sharedVariable) {
            component["variableId"] = *sharedVariableId;
            // The zero-based cell number as text, not shifted by index_start_at_one: the fourth
            // button writes "3" even when its label says 4.
            component["selectionValue"] = QString::number(i);
            component["variableShowSelected"] = true;
        }
    } else {
        component["stateLabels"] = Json::array({"A", "B"});
        component["stateValues"] = Json::array({"0", "1"});
        const bool onEdge = sharedCommandId && !sharedCommandId->isEmpty();
        // A list of two slots: the shared command goes into the first and the second stays null.
        // Without a command both are null.
        component["commandIdsOnEdge"] = Json::array({onEdge ? Json(*sharedCommandId) : Json(nullptr), nullptr});
        if (sharedVariable)
            component["variableId"] = *sharedVariableId;
    }
}

Json gridPlacementSummary(const QString &groupId, const Json &group, const GridShape &shape, const QString &cellType,
                          const GridCellSize &cell, QPointF origin, QSizeF gaps, const Json &tree)
{
    // Measured over the whole frame, empty slots included: 3 columns of 100 with gaps of 8 give
    // 316, and 5 cells in them still count as two full rows.
    const double boundsWidth = double(shape.columns) * cell.width + double(shape.columns - 1) * gaps.width();
    const double boundsHeight = double(shape.rows) * cell.height + double(shape.rows - 1) * gaps.height();
    return Json{{"group_id", groupId},
                {"group", group},
                {"insertedCount", shape.count},
                {"rows", shape.rows},
                {"columns", shape.columns},
                {"cellType", cellType},
                {"cellWidth", cell.width},
                {"cellHeight", cell.height},
                {"cellSizeAuto", cell.automatic},
                {"bounds", Json{{"x", origin.x()}, {"y", origin.y()}, {"width", boundsWidth}, {"height", boundsHeight}}},
                {"members", layoutGroupMemberDetails(tree, group)}};
}

} // namespace

GridOutcome layoutCreateComponentGrid(const Json &args, layout::LayoutEditSession &session, const QString &pageId, LayoutMcpBridge &bridge)
{
    layout::LayoutModel &draft = session.draft();
    // The page id must belong to the draft, because the page is dereferenced further down without
    // a test.
    const layout::PagePtr page = draft.getPageById(pageId);
    const GridShape shape = layoutGridShape(args);
    // More than one row makes it a grid, even with a single column. A single row has just the
    // index value, without row and column numbers.
    const bool grid = shape.rows > 1;

    const QString cellType = gridText(args, "cell_type").value_or(QStringLiteral("dropdown"));
    if (!gridCellTypes().contains(cellType))
        throw gridFault(QStringLiteral("cell_type must be one of %1 (got: %2)").arg(gridCellTypes().join(u'|'), cellType));
    const bool dropdown = isDropdownType(cellType);

    const QStringList options = gridCellOptions(args, dropdown);
    const std::optional<QStringList> labels = gridCellDisplayLabels(args, dropdown, options);

    const std::optional<QString> sharedCommandId = gridText(args, "shared_command_id");
    const layout::LayoutCommand *sharedCommand = nullptr;
    // An empty id counts as none and is not looked up, while any other must already be in the
    // draft. A shared variable need not exist, since it is created below.
    if (sharedCommandId && !sharedCommandId->isEmpty()) {
        sharedCommand = draftCommand(draft, *sharedCommandId);
        if (!sharedCommand)
            throw gridFault(QStringLiteral("unknown shared_command_id \"%1\"").arg(*sharedCommandId));
    }
    const std::optional<QString> sharedVariableId = gridText(args, "shared_variable_id");

    const QString label = QStringLiteral("create_component_grid");
    const std::optional<QString> defaultOption = layoutOptionalOptionArg(layoutValueAt(args, "default_option"), "default_option", label);
    std::optional<qint64> defaultIndex;
    // The key is tested and not its value, so an explicit null reaches the parser and is refused.
    // The test is also needed for the access itself, as a constant JSON object must not be indexed
    // by a missing key.
    if (args.contains("default_option_index"))
        defaultIndex = layoutParseOptionIndexArg(args["default_option_index"], "default_option_index", label);
    const bool defaultGiven = defaultOption || defaultIndex;
    std::optional<QString> optionWire;
    // Resolved even when no default was given, which yields the first option. That is why
    // defaultGiven is kept apart: an existing variable should move only on request.
    if (dropdown)
        optionWire = layoutResolveOptionWire(options, defaultOption, defaultIndex, label);
    const QString variableType = dropdown ? layoutInferVariableType(options) : QStringLiteral("string");

    // Done ahead of the cell loop, so the variable is in the draft by the time
    // layoutBindDraftVariable sees cells that carry its id.
    if (sharedVariableId && !sharedVariableId->isEmpty())
        seedGridSharedVariable(session, pageId, *sharedVariableId, variableType, dropdown ? &options : nullptr, optionWire,
                               defaultGiven);

    const double originX = layoutOptionalDouble(args, "origin_x", 0);
    const double originY = layoutOptionalDouble(args, "origin_y", 0);
    const double hGap = layoutOptionalDouble(args, "h_gap", 8);
    const double vGap = layoutOptionalDouble(args, "v_gap", 8);
    const GridCellSize cell =
        layoutResolveGridCellSize(args, cellType, shape.columns, dropdown, page->canvasWidth, page->canvasHeight, hGap, originX,
                                  originY, vGap, shape.rows);

    const bool startAtOne = layoutFlag(args, "index_start_at_one");
    const std::optional<QString> givenName = gridText(args, "group_name");
    const QString groupName = givenName && !givenName->trimmed().isEmpty() ? givenName->trimmed() : defaultGroupName(cellType, grid);
    const Json customValues = layoutValueAt(args, "custom_value_mappings");
    if (!customValues.is_null() && !customValues.is_object())
        throw KelzoException(QStringLiteral("custom_value_mappings must be an object"));
    const bool buttons = cellType == QLatin1String("button");
    const QString labelTemplate = gridCellLabelTemplate(args, cellType, grid);
    const QString groupLabelTemplate = gridGroupLabelTemplate(labelTemplate, buttons, grid);

    // The index names here are the keys put into groupIndexValues for each cell below. Only the
    // running index can be shifted to count from one.
    const Json indexMappings = grid ? Json::array({gridMapping("rowIndex", "rowIndex", false), gridMapping("colIndex", "colIndex", false),
                                                   gridMapping("index", "index", startAtOne)})
                                    : Json::array({gridMapping("index", "index", startAtOne)});
    const Json labelMappings = gridLabelMappings(cellType, grid, startAtOne, indexMappings);

    Json components = Json::array();
    // Read once before any cell is added; the cells then take the values from top + 1 upward,
    // which puts them above what is on the page, in cell order.
    const qint64 top = topZIndex(*page);
    Json cellIds = Json::array();
    for (qint64 i = 0; i < shape.count; ++i) {
        // Cells run along each row first. With 3 columns, cell 5 is row 1, column 2; at 100 wide
        // with gaps of 8 and origin 0 its x is 2 * 108 = 216.
        const qint64 row = i / shape.columns;
        const qint64 column = i % shape.columns;
        const QString id = bridge.newId(QStringLiteral("cmp"));
        const Json values = grid ? Json{{"rowIndex", row}, {"colIndex", column}, {"index", i}} : Json{{"index", i}};
        const double x = originX + double(column) * (cell.width + hGap);
        const double y = originY + double(row) * (cell.height + vGap);
        const QString text = layoutResolveSimpleLabelTemplate(labelTemplate, values, startAtOne);
        Json component{{"id", id},           {"type", cellType},     {"x", x},       {"y", y},
                       {"width", cell.width}, {"height", cell.height}, {"zIndex", top + 1 + i}, {"groupIndexValues", values},
                       {"customValueMappings", Json::object()}};
        putGridCellRole(component, GridCellRole{cellType, options, labels, sharedCommandId, sharedVariableId}, text, i);
        components.push_back(std::move(component));
        cellIds.push_back(id);
        VariableSeed seed;
        if (dropdown) {
            seed.options = options;
            seed.optionWire = optionWire;
        }
        // The local component has been moved from, so the stored element is passed. The seed has
        // options only for dropdowns and is left empty for the other types.
        layoutBindDraftVariable(session, components.back(), pageId, seed);
    }

    // Runs once all cells exist, because an entry may name any of them, and before they become
    // typed components, so a refused entry leaves none of them on the page.
    applyMemberOverrides(args, draft, components, shape, cellType);

    Json ignored = Json::array();
    // One change record collects the ids of all cells and is noted once after the loop, instead of
    // one record per cell.
    layout::LayoutChange placed;
    placed.parts = layout::LayoutChange::components;
    placed.pageId = pageId;
    QList<layout::ComponentPtr> cells;
    for (Json &component : components) {
        // Copied before prepareComponentFields handles the component, so that each note about an
        // ignored key can name its cell.
        const Json cellId = component["id"];
        for (Json note : prepareComponentFields(component)) {
            note["componentId"] = cellId;
            ignored.push_back(std::move(note));
        }
        cells.append(layout::createComponentFromJson(component));
        // The page and the cells list hold the same component objects; the list is needed
        // afterwards for the group's original layouts.
        page->components.append(cells.back());
        placed.componentIds << cellId.get<QString>();
    }
    session.note(placed);

    const QString groupId = bridge.newId(QStringLiteral("grp"));
    // A typed group used only to work out values. Its command template, original layouts and
    // connection fields are copied into the JSON record below, and the object itself is not added
    // to the draft.
    layout::ButtonGroup bound;
    layout::bindGroupCommand(bound, sharedCommand ? std::optional(*sharedCommand) : std::nullopt, agentGroupCommandBinding());
    bound.componentIds = placed.componentIds;
    // Has to come before the record below, which dereferences bound.originalLayouts.
    bound.storeOriginalLayouts(cells);
    const Json boundJson = bound.toJson();
    // Shared ids that were not given, and gridColumns for a single row, are written as null rather
    // than left out.
    Json group{{"id", groupId},
               {"name", groupName},
               {"componentIds", cellIds},
               {"childType", cellType},
               {"commandTemplate", bound.commandTemplate},
               {"indexMappings", indexMappings},
               {"labelIndexMappings", labelMappings},
               {"sharedCommandId", sharedCommandId ? Json(*sharedCommandId) : Json(nullptr)},
               {"sharedVariableId", sharedVariableId ? Json(*sharedVariableId) : Json(nullptr)},
               {"sharedVariableShowSelected", true},
               {"gridColumns", grid ? Json(shape.columns) : Json(nullptr)},
               {"originalLayouts", *bound.originalLayouts},
               {"customValueMappings", customValues.is_object() ? customValues : Json::object()},
               {"labelTemplate", groupLabelTemplate},
               {"customLabelIds", Json::array()}};
    if (dropdown)
        group["optionsList"] = options;
    if (labels)
        group["optionsDisplayLabels"] = *labels;
    // Taken from the JSON form of the bound group, so they follow the shared command where there
    // is one. A field missing there becomes null.
    for (const char *key : {"protocol", "connectionStrategy", "httpMethod", "target", "port"})
        group[key] = layoutValueAt(boundJson, key);

    draft.addGroup(layoutReadGroupRecord(group));
    layoutNoteGroupsChanged(session);
    GridOutcome outcome;
    // Serialized only now, with the cells and the group in the draft, because the summary below
    // looks up its member details in this tree.
    outcome.tree = draft.toJson();

    Json result = gridPlacementSummary(groupId, group, shape, cellType, cell, QPointF(originX, originY), QSizeF(hGap, vGap),
                                       outcome.tree);
    // Left out when no field was ignored. Every cell can produce the same note, so the notes are
    // condensed first.
    if (!ignored.empty())
        result["ignoredKeys"] = fieldDedupeIgnoredKeys(ignored);
    outcome.grid = std::move(result);
    return outcome;
}

} // namespace kelzo
