// The page composer: the hero texts, a dark panel, a dropdown grid bound to
// one new TCP command, the footer hint and the seeding, built on the draft of
// an edit session and stored with one commit at the end.
#include "core/mcp/layout/compose_tools.h"

#include "core/layout/design/design_palette.h"
#include "core/layout/design/design_targets.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/document/layout_session_sink.h"
#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/component_factory.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/command_rules.h"
#include "core/mcp/layout/dropdown_seed.h"
#include "core/mcp/layout/grid_builder.h"
#include "core/mcp/layout/kv2_guidance.h"
#include "core/mcp/layout/kv2_tools.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/layout_review_counts.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QRectF>
#include <QSet>

namespace kelzo {

namespace {

// Prefix for the composer's own error messages, also handed to the seeding step. The tool name
// kv2_compose_matrix_page is spelled out separately where flags and the port are checked, so
// changing one does not change the other.
const char *const kLabel = "compose_matrix_page";

// Builds the exception without throwing it, so call sites write throw composeFault(...) and the
// compiler sees that the branch ends there.
McpToolException composeFault(const QString &text)
{
    return McpToolException(QLatin1String(kLabel) + QStringLiteral(": ") + text);
}

// Colours travel as 64-bit integers because an opaque ARGB value does not fit a signed 32-bit one:
// 4294967295 is 0xFFFFFFFF, above 2147483647. A theme entry that is not an integer gives the
// fallback instead of an error.
qint64 runtimeThemeArgb(const char *key, qint64 fallback)
{
    const Json value = layoutValueAt(layout::kDesignRuntimeTheme, key);
    return value.is_number_integer() ? value.get<qint64>() : fallback;
}

// Accepts integers and fractions alike, so a scale entry of 14 or 14.5 both work; any other JSON
// type gives the fallback.
double composeTypeScale(const Json &scale, const char *key, double fallback)
{
    const Json value = layoutValueAt(scale, key);
    return value.is_number() ? value.get<double>() : fallback;
}

// The colours and font sizes shared by the hero texts, panel, cells and hint. The handler makes
// one per call and passes it by const reference, so all parts of a page agree. Colours come from
// the runtime theme through the member initialisers, sizes from the design contract in the
// constructor.
struct ComposeLook {
    qint64 primary = runtimeThemeArgb("primary", 4280391411LL);
    qint64 secondary = runtimeThemeArgb("secondary", 4288585374LL);
    qint64 surface = runtimeThemeArgb("surface", 3724541952LL);
    qint64 onSurface = runtimeThemeArgb("onSurface", 4294967295LL);
    qint64 onBackground = runtimeThemeArgb("onBackground", 4294967295LL);
    double display = 34;
    double headline = 24;
    double subtitle = 16;
    double body = 14;
    double caption = 12;

    ComposeLook()
    {
        // The fallbacks repeat the member initialisers, so a contract that lacks a size gives the
        // same number as the declaration above. Change both together.
        const Json scale = layoutValueAt(kv2DesignContract(), "typeScale");
        display = composeTypeScale(scale, "display", 34);
        headline = composeTypeScale(scale, "headline", 24);
        subtitle = composeTypeScale(scale, "subtitle", 16);
        body = composeTypeScale(scale, "body", 14);
        caption = composeTypeScale(scale, "caption", 12);
    }
};

// A text given when it is non-blank, trimmed; another JSON type is a call the
// schema already refuses.
std::optional<QString> givenText(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    if (value.is_null())
        return std::nullopt;
    // This throws a plain KelzoException that names only the key, unlike composeFault, which adds
    // the composer's prefix.
    if (!value.is_string())
        throw KelzoException(QStringLiteral("%1 must be a string").arg(QLatin1String(key)));
    const QString text = value.get<QString>().trimmed();
    // A blank string counts as not given, so a page_name of "  " ends up as the default title and
    // a blank page_id leads to a new page.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// One text component to place, with its frame in page coordinates. The accent bar and the dark
// panel are also made from this, as a single space on a coloured background, so there is no
// separate shape path.
struct TextSpec {
    QString text;
    QRectF frame;
    double fontSize = 0;
    qint64 color = 0;
    // When unset, the backgroundColor key is left out of the component JSON altogether; it is not
    // written as zero.
    std::optional<qint64> background;
    bool bold = false;
    int zIndex = 0;
};

// Builds the component as JSON and lets the model's factory turn it into an object, then appends
// it to the page and notes the change. The page must be the one held by the session's draft,
// because the note refers to it by id only.
void addComposeText(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, layout::OperationPage &page, const TextSpec &spec)
{
    Json component{{"id", bridge.newId(QStringLiteral("cmp"))},
                   {"type", "text"},
                   {"text", spec.text},
                   {"x", spec.frame.x()},
                   {"y", spec.frame.y()},
                   {"width", spec.frame.width()},
                   {"height", spec.frame.height()},
                   {"fontSize", spec.fontSize},
                   {"color", spec.color}};
    if (spec.background)
        component["backgroundColor"] = *spec.background;
    component["borderColor"] = 0;
    component["alignment"] = "left";
    if (spec.bold)
        component["bold"] = true;
    component["zIndex"] = spec.zIndex;
    page.components.append(layout::createComponentFromJson(component));
    layout::LayoutChange change;
    change.parts = layout::LayoutChange::components;
    change.pageId = page.id;
    // The id is taken from the object the factory returned, so the note names what is really on
    // the page. Only this component is listed, which keeps the change narrower than a whole
    // replacement.
    change.componentIds = {page.components.last()->id};
    session.note(change);
}

// Turns either accepted form into a trimmed list with blanks dropped: "a, ,b" and ["a","","b"]
// both give a and b. Duplicates and order are kept. The defaults apply only when the value is
// null.
QStringList parseStringListArg(const Json &value, const QStringList &defaults, const char *name)
{
    QStringList items;
    if (value.is_null())
        return defaults;
    if (value.is_array()) {
        for (const Json &item : value)
            if (const QString text = layoutValueText(item).trimmed(); !text.isEmpty())
                items << text;
    } else if (value.is_string()) {
        for (const QString &piece : value.get<QString>().split(u','))
            if (!piece.trimmed().isEmpty())
                items << piece.trimmed();
    } else {
        throw composeFault(QStringLiteral("%1 must be a string array or comma-separated string").arg(QLatin1String(name)));
    }
    // A list that was given but holds nothing but blanks is refused; falling back to the defaults
    // here would hide the caller's mistake.
    if (items.isEmpty())
        throw composeFault(QStringLiteral("%1 must be non-empty").arg(QLatin1String(name)));
    return items;
}

// Places the title texts and returns how many components it added, which the reply reports as
// chromeCount. The heights are fixed and do not follow origin_y, which moves only the grid, its
// panel and the footer hint; the left edge does follow origin_x.
int addHeroChrome(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, layout::OperationPage &page, const QString &title, const QString &eyebrow, const QString &subtitle,
                  bool polished, double canvasWidth, double originX, const ComposeLook &look)
{
    // Wants the room right of the origin less a margin of 64. With a canvas of 1920 and an origin
    // of 64 that is 1792, between the bounds 320 and 1856.
    const double width = layoutRoomClamp(canvasWidth - originX - 64, 320, canvasWidth - originX);
    if (!polished) {
        addComposeText(bridge, session, page, {title, {originX, 24, width, 44}, look.headline, look.onBackground, std::nullopt, true, 1});
        return 1;
    }
    // The accent bar: a blank text whose background carries the colour. The polished rows run down
    // from here to the OUTPUTS line, which ends at 172 + 22 = 194, above the default grid origin
    // of 208.
    addComposeText(bridge, session, page, {QStringLiteral(" "), {originX, 36, 72, 12}, 1, look.primary, look.primary, false, 1});
    addComposeText(bridge, session, page, {eyebrow.toUpper(), {originX, 56, width, 22}, look.caption, look.primary, std::nullopt, true, 2});
    addComposeText(bridge, session, page, {title, {originX, 78, width, 48}, look.display, look.onBackground, std::nullopt, true, 2});
    addComposeText(bridge, session, page, {subtitle, {originX, 128, width, 28}, look.subtitle, look.secondary, std::nullopt, false, 2});
    addComposeText(bridge, session, page, {QStringLiteral("OUTPUTS"), {originX, 172, width, 22}, look.caption, look.secondary, std::nullopt, true, 2});
    // Must match the number of addComposeText calls in the polished branch; nothing else counts
    // them.
    return 5;
}

// Writes a larger cell size into the grid arguments, but only when the whole grid then fits the
// page. Otherwise it leaves both keys unset and the sizing is up to the grid builder. rows and
// columns must be positive, since columns is a divisor.
void applyRoomyCellSize(Json &gridArgs, const QString &cellType, qint64 rows, qint64 columns, double canvasWidth,
                        double canvasHeight, double originX, double originY, double hGap, double vGap)
{
    const double cellHeight = cellType == QLatin1String("dropdownWithLabel") ? 88 : 64;
    const double gaps = double(columns - 1) * hGap;
    // Shares the free width among the columns, held between 200 and 360. On a 1920 canvas with
    // origin 64 and gaps of 24, two columns would get 884 each and are cut to 360, while eight get
    // (1792 - 168) / 8 = 203.
    const double cellWidth = std::clamp((canvasWidth - originX - 64 - gaps) / double(columns), 200.0, 360.0);
    const double gridHeight = double(rows) * cellHeight + double(rows - 1) * vGap;
    // Needed because the lower limit of 200 can push the grid off the page. Ten columns on that
    // canvas would get 157.6, are raised to 200 and reach 64 + 2000 + 216 = 2280, so no size is
    // written. The extra 0.5 absorbs rounding in the width sum.
    if (originX + double(columns) * cellWidth + gaps <= canvasWidth + 0.5 && gridHeight <= canvasHeight - originY - 64) {
        gridArgs["cell_width"] = cellWidth;
        gridArgs["cell_height"] = cellHeight;
    }
}

// Puts the dark backing behind the grid, before the grid itself exists. It therefore has to work
// out the cell size from the same gridArgs, gaps and origin that the grid is built from; if these
// differ, the panel and the cells no longer line up.
void addSurfacePanel(LayoutMcpBridge &bridge, const Json &gridArgs, const QString &cellType, qint64 rows, qint64 columns,
                     layout::LayoutEditSession &session, layout::OperationPage &page, double originX, double originY, double hGap,
                     double vGap, const ComposeLook &look)
{
    const double canvasWidth = page.canvasWidth;
    const double canvasHeight = page.canvasHeight;
    const GridCellSize cell =
        layoutResolveGridCellSize(gridArgs, cellType, columns, true, canvasWidth, canvasHeight, hGap, originX, originY, vGap, rows);
    // The panel starts 28 left of and above the grid, and the 56 added to its width and height is
    // that padding on both sides. With origin 64 and 208 and two by two cells of 360 by 88, it
    // wants x 36, y 180, width 800 and height 252.
    const double x = layoutRoomClamp(originX - 28, 16, canvasWidth);
    const double y = layoutRoomClamp(originY - 28, 16, canvasHeight);
    const double width = layoutRoomClamp(double(columns) * cell.width + double(columns - 1) * hGap + 56, 80, canvasWidth - x - 16);
    const double height = layoutRoomClamp(double(rows) * cell.height + double(rows - 1) * vGap + 56, 80, canvasHeight - y - 16);
    // Z-index 0 keeps the panel below the hero texts, which use 1 and 2. That matters for the
    // OUTPUTS line, whose frame ends at 194 while the panel can start at 180.
    addComposeText(bridge, session, page, {QStringLiteral(" "), {x, y, width, height}, 1, look.surface, look.surface, false, 0});
}

// The labelled cells take the composer's look through their own edit; a plain
// dropdown has none of these fields and stays as it was made.
void styleGridCells(layout::LayoutEditSession &session, const QString &pageId, const QStringList &memberIds, const ComposeLook &look)
{
    layout::DropdownWithLabelChanges changes;
    // The cast to quint32 keeps the low 32 bits, which is the whole ARGB value. fromRgba is used
    // because the QColor constructor taking a QRgb ignores the alpha, and the surface colour may
    // be translucent.
    changes.labelColor = QColor::fromRgba(quint32(look.primary));
    changes.valueColor = QColor::fromRgba(quint32(look.onSurface));
    changes.backgroundColor = QColor::fromRgba(quint32(look.surface));
    changes.borderRadius = 8.0;
    changes.shape = layout::ButtonShape::roundedRectangle;
    changes.fontSize = look.body + 1;
    changes.bold = false;
    // Edits go through a sink on the same session, so the styling joins the draft and is stored by
    // the one commit at the end.
    layout::LayoutSessionSink sink(session, pageId);
    for (const QString &id : memberIds) {
        layout::EditTarget target;
        target.selectedComponent = session.component(pageId, id);
        // An id that no longer resolves on the page is skipped, so the styling is never applied to
        // an empty target.
        if (target.selectedComponent)
            layout::updateDropdownWithLabel(target, sink, changes);
    }
}

void addFooterHint(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, layout::OperationPage &page, double canvasWidth, double originX, double y, const ComposeLook &look)
{
    // Same margin as the hero texts but limited to 900, so on a wide page the hint stays shorter
    // than the title row: 1792 wanted becomes 900.
    const double width = layoutRoomClamp(canvasWidth - originX - 64, 240, 900);
    addComposeText(bridge, session, page,
                   {QStringLiteral("Selections update the shared route command on change"), {originX, y, width, 22}, look.caption,
                    look.secondary, std::nullopt, false, 2});
}

// Condenses the design review and the binding check into flags for the reply. The tree must be the
// finished page, after seeding and styling, or the counts describe something else.
Json verification(const Json &tree, const QString &pageId, const BlunderPack &blunders)
{
    const LayoutReviewCounts counts(layout::LayoutDesignAnalyzer::analyze(tree, pageId));
    const bool blocking = blunders.hasBlocking();
    // Only blocking blunders turn ok false; milder ones leave it true. Interactive collisions have
    // a flag of their own and affect ok only as far as they are counted among the concerns or
    // integrity issues.
    return Json{{"ok", counts.concerns() == 0 && counts.integrityIssues() == 0 && !blocking},
                {"hasInteractiveCollisions", counts.ofRule("interactiveCollision") > 0},
                {"hasBindingBlunders", blocking},
                {"hasIntegrityIssues", counts.integrityIssues() > 0},
                {"concernCount", counts.concerns()}};
}

// The page the grid goes on: the one named, else a new one sized for the
// design target, in place of an untouched first page.
layout::PagePtr composePage(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, const Json &args, const QString &title,
                            const QString &targetId, bool &createdPage)
{
    layout::LayoutModel &draft = session.draft();
    // With page_id given, target_id is not used and the page keeps its name and size; page_name
    // then only supplies the hero title.
    if (const std::optional<QString> pageId = givenText(args, "page_id")) {
        const layout::PagePtr page = draft.getPageById(*pageId);
        if (!page)
            throw composeFault(QStringLiteral("unknown page \"%1\"").arg(*pageId));
        createdPage = false;
        return page;
    }
    // A target id that finds no design target falls back to the draft's own canvas size.
    const std::optional<layout::DesignTarget> target = layout::designTargetById(targetId);
    const Json width = target ? Json(target->width) : Json(draft.canvasWidth);
    const Json height = target ? Json(target->height) : Json(draft.canvasHeight);
    const QString pageId = bridge.newId(QStringLiteral("page"));
    const Json record{{"id", pageId}, {"name", title}, {"canvasWidth", width}, {"canvasHeight", height}, {"components", Json::array()}};
    const auto page = std::make_shared<layout::OperationPage>(layout::OperationPage::fromJson(record));
    // All three conditions are needed: a single page, still called "Page 1", with no components.
    // Renaming it or placing anything on it makes the new page an addition, so existing work is
    // not replaced.
    const bool untouched = draft.pages.size() == 1 && draft.pages[0]->name == QLatin1String("Page 1")
                           && draft.pages[0]->components.isEmpty();
    if (untouched)
        draft.pages[0] = page;
    else
        draft.pages.append(page);
    layoutSetDesignTargetMetadata(draft, targetId);
    // The layout's own canvas size follows the new page only when that page is the sole one. With
    // several pages it stays as it was, since the others may rely on it.
    if (draft.pages.size() == 1) {
        draft.canvasWidth = page->canvasWidth;
        draft.canvasHeight = page->canvasHeight;
    }
    // The page list and possibly the layout's size have changed, which a note about single
    // components could not describe, so the whole draft is marked as replaced.
    session.note(layout::LayoutChange::replacement());
    createdPage = true;
    // The returned pointer shares the page with the draft, so components appended through it later
    // are part of what gets committed.
    return page;
}

} // namespace

// The argument names and help texts of the tool. The defaults quoted here are prose only; the
// working ones sit in readComposeChoices, addRouteCommand, composeGridArgs and the handler, and
// have to be changed along with these.
Json composeMatrixPageSchemaProperties()
{
    auto typed = [](const char *type, const char *description = nullptr) {
        Json prop{{"type", type}};
        if (description)
            prop["description"] = description;
        return prop;
    };
    Json props = Json::object();
    props["device_id"] = layoutRef("deviceId");
    props["page_id"] = layoutRef("pageId", "Optional existing page. When omitted, adds a new page (target_id default pc_1080).");
    props["page_name"] = typed("string", "Page / hero title (default Source Select).");
    props["eyebrow"] = typed("string", "Polished overline above the title (default SOURCE ROUTING).");
    props["subtitle"] = typed("string", "Polished subtitle under the title (default explains HDMI picks).");
    props["style"] = typed("string", "polished (default): hero chrome + themed cells. minimal: single title label only.");
    props["target_id"] = layoutRef("targetId");
    props["rows"] = typed("integer", "Grid rows (default 2).");
    props["columns"] = typed("integer", "Grid columns (default 2).");
    // No type is declared because both an array and a comma-separated string are accepted;
    // parseStringListArg sorts them out.
    props["options"] = Json{{"description", "Wire values as string[] or comma-separated string (default hdmi1,hdmi2,hdmi3,hdmi4)."}};
    props["options_display_labels"] = Json{{"description", "UI labels parallel to options (string[] or comma-separated)."}};
    props["label_template"] = typed("string", "Per-cell label template (default \"HDMI Out {{index}}\").");
    props["group_name"] = typed("string");
    props["cell_type"] = typed("string", "dropdown|dropdownWithLabel (default dropdownWithLabel).");
    props["target"] = typed("string", "TCP host/IP (default: device host from kv2_get_device).");
    props["port"] = typed("integer", "TCP port (default 5000).");
    props["payload"] = typed("string", "Shared command payload (default OUT={{selectedValue}}).");
    props["command_name"] = typed("string", "Shared command name (default route).");
    props["add_title"] = typed("boolean", "Add title/hero chrome (default true). Ignored when false.");
    props["seed"] = typed("boolean", "Seed dropdowns to option_index 0 (default true).");
    props["origin_x"] = typed("number");
    props["origin_y"] = typed("number");
    props["response_format"] = layoutResponseFormatProperty();
    props["dry_run"] = layoutDryRunProperty();
    props["force"] = layoutForceProperty();
    props["expected_version"] = layoutRef("expectedVersion");
    return props;
}

namespace {

// What the call asks for, read after the session opened so that a stale
// version is refused before a bad value.
struct ComposeChoices {
    QString style;
    bool polished = true;
    qint64 rows = 2;
    qint64 columns = 2;
    QStringList options;
    QStringList labels;
    QString cellType;
    QString title;
    QString eyebrow;
    QString subtitle;
    QString targetId;
    bool withTitle = true;
    bool seed = true;
};

ComposeChoices readComposeChoices(const Json &args)
{
    ComposeChoices choices;
    // The style is lowercased before the comparison, so "Polished" passes. cell_type further down
    // is compared as written and has to match in case.
    choices.style = givenText(args, "style").value_or(QStringLiteral("polished")).toLower();
    if (choices.style != QLatin1String("polished") && choices.style != QLatin1String("minimal"))
        throw composeFault(QStringLiteral("style must be polished or minimal (got: %1)").arg(choices.style));
    choices.polished = choices.style == QLatin1String("polished");
    // The counts stay in long double until layoutCheckedGridShape has checked them; only its
    // result goes into the 64-bit fields.
    const long double rowsGiven = args.contains("rows") ? layoutRequirePositiveWhole(args, "rows") : 2;
    const long double columnsGiven = args.contains("columns") ? layoutRequirePositiveWhole(args, "columns") : 2;
    const GridShape shape = layoutCheckedGridShape(rowsGiven, columnsGiven);
    choices.rows = shape.rows;
    choices.columns = shape.columns;

    choices.options = parseStringListArg(layoutValueAt(args, "options"),
                                         {QStringLiteral("hdmi1"), QStringLiteral("hdmi2"), QStringLiteral("hdmi3"),
                                          QStringLiteral("hdmi4")},
                                         "options");
    if (layoutValueAt(args, "options_display_labels").is_null()) {
        // Default labels follow position, not the option's text: options a, b, c are shown as HDMI
        // 1, HDMI 2, HDMI 3.
        for (qsizetype i = 0; i < choices.options.size(); ++i)
            choices.labels << QStringLiteral("HDMI %1").arg(i + 1);
    } else {
        choices.labels = parseStringListArg(args["options_display_labels"], {}, "options_display_labels");
        // Labels and options are paired by index, so the lengths must match. They are compared
        // after blanks were dropped: three options with labels "A,,B" count as 3 against 2 and are
        // refused.
        if (choices.labels.size() != choices.options.size())
            throw composeFault(QStringLiteral("options_display_labels length (%1) must match options (%2)")
                                   .arg(choices.labels.size())
                                   .arg(choices.options.size()));
    }
    choices.cellType = givenText(args, "cell_type").value_or(QStringLiteral("dropdownWithLabel"));
    if (choices.cellType != QLatin1String("dropdown") && choices.cellType != QLatin1String("dropdownWithLabel"))
        throw composeFault(QStringLiteral("cell_type must be dropdown or dropdownWithLabel (got: %1)").arg(choices.cellType));
    choices.title = givenText(args, "page_name").value_or(QStringLiteral("Source Select"));
    choices.eyebrow = givenText(args, "eyebrow").value_or(QStringLiteral("SOURCE ROUTING"));
    choices.subtitle = givenText(args, "subtitle").value_or(QStringLiteral("Pick an HDMI source for each output"));
    choices.targetId = givenText(args, "target_id").value_or(QStringLiteral("pc_1080"));
    // Only a literal false switches this off; a missing or null value leaves it on. The seed flag
    // works the same way.
    choices.withTitle = layoutValueAt(args, "add_title") != Json(false);
    choices.seed = layoutValueAt(args, "seed") != Json(false);
    return choices;
}

// The device's own address, the first of the keys that holds one.
QCoro::Task<QString> composeDeviceHost(LayoutMcpBridge *bridge, QString deviceId)
{
    const std::optional<Json> device = co_await bridge->getDevice(deviceId);
    for (const char *key : {"host", "ip", "ipaddr"}) {
        const Json value = device ? layoutValueAt(*device, key) : Json();
        if (!value.is_null())
            co_return layoutValueText(value);
    }
    co_return QString();
}

struct RouteCommand {
    QString id;
    qint64 port = 5000;
};

// The one TCP command every cell of the grid shares.
RouteCommand addRouteCommand(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, const Json &args, const QString &host)
{
    RouteCommand route;
    if (args.contains("port"))
        route.port = coerceCommandPort(args["port"], QStringLiteral("kv2_compose_matrix_page")).value_or(5000);
    // The placeholder is stored as written; nothing here expands it.
    const QString payload = givenText(args, "payload").value_or(QStringLiteral("OUT={{selectedValue}}"));
    const QString commandName = givenText(args, "command_name").value_or(QStringLiteral("route"));
    Json command{{"id", bridge.newId(QStringLiteral("cmd"))}, {"name", commandName}, {"type", "custom"}, {"protocol", "tcp"},
                 {"target", host}, {"port", route.port}, {"payloadString", payload}, {"payloadFormat", "string"}};
    // Normalising comes before validation, so the check and the stored command both see the final
    // form. A refusal throws before anything is appended to the draft.
    normalizeCommandProtocol(command);
    if (const std::optional<QString> problem = validateCommandJson(command))
        throw composeFault(QStringLiteral("command: ") + *problem);
    route.id = command["id"].get<QString>();
    session.draft().commands.append(layout::LayoutCommand::fromJson(command));
    layout::LayoutChange added;
    added.parts = layout::LayoutChange::commands;
    added.commandIds = {route.id};
    session.note(added);
    return route;
}

// Translates the choices into the grid builder's argument names. Cell width and height are left
// out on purpose, so that applyRoomyCellSize can add them or leave the sizing to the builder.
// Since indexes start at one, the first default label is "HDMI Out 1".
Json composeGridArgs(const Json &args, const ComposeChoices &choices, const QString &commandId, double originX, double originY,
                     double hGap, double vGap)
{
    return Json{{"rows", choices.rows},
                {"columns", choices.columns},
                {"cell_type", choices.cellType},
                {"shared_command_id", commandId},
                {"options", choices.options},
                {"options_display_labels", choices.labels},
                {"label_template", givenText(args, "label_template").value_or(QStringLiteral("HDMI Out {{index}}"))},
                {"index_start_at_one", true},
                {"origin_x", originX},
                {"origin_y", originY},
                {"h_gap", hGap},
                {"v_gap", vGap},
                {"group_name", givenText(args, "group_name").value_or(QStringLiteral("Source Select Matrix"))}};
}

// What was built, for the reply; the verification says what to do next.
struct ComposeResult {
    QString pageId;
    QString commandId;
    QString groupId;
    QStringList memberIds;
    Json grid;
    int chromeCount = 0;
    bool createdPage = false;
    qsizetype seededCount = 0;
    QString host;
    qint64 port = 0;
};

Json composeReplyBody(const QString &deviceId, const ComposeChoices &choices, const ComposeResult &built, bool dryRun,
                      const Json &verify)
{
    Json body{{"device_id", deviceId},       {"page_id", built.pageId},   {"command_id", built.commandId},
              {"group_id", built.groupId},   {"componentIds", built.memberIds}, {"componentCount", built.memberIds.size()}};
    if (!built.memberIds.isEmpty())
        body["first_component_id"] = built.memberIds.first();
    body["rows"] = choices.rows;
    body["columns"] = choices.columns;
    // built is const here, and the const operator[] of the JSON library does not insert a missing
    // key, so the grid has to contain all of these.
    for (const char *key : {"cellType", "cellWidth", "cellHeight", "cellSizeAuto", "bounds"})
        body[key] = built.grid[key];
    body["style"] = choices.style;
    body["chromeCount"] = built.chromeCount;
    body["createdPage"] = built.createdPage;
    body["pageName"] = choices.title;
    body["seededCount"] = built.seededCount;
    body["target"] = built.host;
    body["port"] = built.port;
    body["dry_run"] = dryRun;
    body["saved"] = !dryRun;
    body["verify"] = verify;
    // The dry run is tested first: nothing was stored, so the advice is to run again, whatever the
    // verification found.
    if (dryRun) {
        body["next"] = "Re-run with dry_run:false to persist, then kv2_execute_group_command execute:false to preview wires.";
    } else if (verify["ok"] == Json(true)) {
        // value(0) yields an empty string for an empty list, where first() would not be allowed.
        const Json preview{{"device_id", deviceId}, {"group_id", built.groupId}, {"component_id", built.memberIds.value(0)}, {"execute", false}};
        body["next"] = QStringLiteral("Preview: kv2_execute_group_command %1.").arg(QString::fromStdString(preview.dump()));
    } else {
        body["next"] = "Verify concerns remain — kv2_verify_layout with this page_id, then kv2_apply_review_fixes if needed.";
    }
    return body;
}

} // namespace

// Runs the whole composition in order: arguments, session, page, hero texts, command, panel, grid,
// styling, hint, seeding, checks, commit and reply. A throw before the commit leaves only the
// draft changed. args is taken by value so that it survives the suspensions.
QCoro::Task<McpToolResult> handleComposeMatrixPage(LayoutMcpBridge *bridge, Json args)
{
    const QString deviceId = requiredTextArgument(args, "device_id");
    layoutRequireFlags(args, {"add_title", "seed", "dry_run", "force"}, "kv2_compose_matrix_page");
    const bool dryRun = layoutFlag(args, "dry_run");
    // Read before anything is stored, so a bad value never fails a page that
    // was saved (a retry would compose a second one).
    layoutResponseFormatDetailed(args);
    const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
    const ComposeChoices choices = readComposeChoices(args);
    const bool polished = choices.polished;

    ComposeResult built;
    const layout::PagePtr page = composePage(*bridge, *session, args, choices.title, choices.targetId, built.createdPage);
    built.pageId = page->id;
    const double canvasWidth = page->canvasWidth;
    const double canvasHeight = page->canvasHeight;
    const double originX = layoutOptionalDouble(args, "origin_x", polished ? 64 : 40);
    // The default top of the grid depends on what stands above it: 40 with no title, 208 below the
    // polished hero, 96 below the minimal title, which ends at 24 + 44 = 68.
    const double originY = layoutOptionalDouble(args, "origin_y", !choices.withTitle ? 40 : polished ? 208 : 96);
    const ComposeLook look;
    if (choices.withTitle)
        built.chromeCount = addHeroChrome(*bridge, *session, *page, choices.title, choices.eyebrow, choices.subtitle, polished,
                                          canvasWidth, originX, look);

    const QString deviceHost = co_await composeDeviceHost(bridge, deviceId);
    // An explicit target wins over the device's address, and the loopback address is used when
    // neither is known.
    built.host = givenText(args, "target").value_or(deviceHost.isEmpty() ? QStringLiteral("127.0.0.1") : deviceHost);
    const RouteCommand route = addRouteCommand(*bridge, *session, args, built.host);
    built.commandId = route.id;
    built.port = route.port;

    const double hGap = polished ? 24 : 8;
    const double vGap = polished ? 20 : 8;
    Json gridArgs = composeGridArgs(args, choices, route.id, originX, originY, hGap, vGap);
    // Has to come before the panel and the grid, because both read the cell size from gridArgs.
    if (polished)
        applyRoomyCellSize(gridArgs, choices.cellType, choices.rows, choices.columns, canvasWidth, canvasHeight, originX, originY,
                           hGap, vGap);
    if (polished && choices.withTitle) {
        addSurfacePanel(*bridge, gridArgs, choices.cellType, choices.rows, choices.columns, *session, *page, originX, originY, hGap,
                        vGap, look);
        // A polished page with a title counts five hero texts, this panel and the hint, seven in
        // all; a minimal one counts 1, and a page without a title 0.
        ++built.chromeCount;
    }
    built.grid = layoutCreateComponentGrid(gridArgs, *session, built.pageId, *bridge).grid;
    built.memberIds = layoutGridMemberIds(built.grid);
    if (polished)
        styleGridCells(*session, built.pageId, built.memberIds, look);
    // The grid is not const here, so a missing key reads as null, and the is_object test below
    // then leaves the hint out.
    const Json bounds = built.grid["bounds"];
    if (polished && choices.withTitle && bounds.is_object()) {
        const Json boundsHeight = layoutValueAt(bounds, "height");
        // The hint sits 20 below the grid: with origin 208 and a grid 196 high, at 424.
        addFooterHint(*bridge, *session, *page, canvasWidth, originX,
                      originY + (boundsHeight.is_number() ? boundsHeight.get<double>() : 0) + 20, look);
        ++built.chromeCount;
    }
    built.groupId = layoutValueText(built.grid["group_id"]);
    // Selects option index 0 in the cells of the new group, so it needs the group id from the
    // finished grid. The count reported is the size of the list the seeding returns.
    if (choices.seed)
        built.seededCount = qsizetype(layoutSeedDropdownSelection(*session, built.groupId, 0, QLatin1String(kLabel), std::nullopt,
                                                                  std::nullopt, std::nullopt)
                                          .size());
    // The snapshot is taken after the last edit and checked before the commit, so a refusal comes
    // before anything is stored. Any edit added later must go above this line, or the check and
    // the reply will miss it.
    Json tree = session->draft().toJson();
    refuseBlockingBlunders(tree, deviceId, dryRun, {}, built.pageId);
    // The time returned by the commit step is put into the snapshot, which was made earlier and
    // would otherwise carry the old one into the reply.
    tree["lastModifiedEpochMs"] = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
    const BlunderPack blunders = collectBlunders(tree, built.pageId);
    const Json verify = verification(tree, built.pageId, blunders);
    const Json body = composeReplyBody(deviceId, choices, built, dryRun, verify);
    const Json attached = layoutAttachBlunderPack(body, blunders, deviceId, built.pageId);
    co_return layoutMutationJson(tree, attached, args, std::nullopt);
}

// The bridge is captured as a plain pointer and not owned, so it has to outlive the registered
// tool.
void registerKv2ComposeTools(McpServer &server, LayoutMcpBridge *bridge)
{
    // Registered after the page templates, whose kind "matrix" is this composer.
    McpTool tool = layoutTool("kv2_compose_matrix_page",
                              "Alias of kv2_apply_page_template kind=matrix. Oneshot matrix page (default style=polished): pc_1080 "
                              "page, runtimeTheme hero stack, shared tcp cmd, labeled dropdown grid, seed, verify. Prefer "
                              "kv2_apply_page_template for greenfield starts.",
                              false, false, layoutInputSchema(composeMatrixPageSchemaProperties(), {QStringLiteral("device_id")}));
    tool.title = QStringLiteral("Compose matrix page");
    tool.searchBlurb = QStringLiteral("Oneshot polished HDMI matrix: hero chrome + themed grid + seed + verify.");
    // The captured pointer lives in the lambda object and not in the coroutine's frame, so the
    // stored handler must stay alive while a call is running. Any kind the caller sent is
    // overwritten with "matrix".
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        args["kind"] = "matrix";
        co_return co_await handleComposeMatrixPage(bridge, std::move(args));
    };
    server.registerTool(std::move(tool));
}

} // namespace kelzo
