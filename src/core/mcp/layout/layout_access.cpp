/*
 * Reads the arguments the layout tools share, loads a device's layout as JSON and saves edits
 * under a version check. There are two ways to save: layoutCommitSession commits an edit session
 * as it stands, while layoutCommitWholeLayout takes a full JSON tree and first proves that the
 * app's reader keeps its entries. Both check the device's surface first, then compare the expected
 * epoch with the session's current one, then store under a stamp above the expected one. Refusals
 * leave as exceptions, before anything is stored. A model read here owns resources, so each path
 * either disposes it or hands it on.
 */
#include "core/mcp/layout/layout_access.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/layout/design/design_targets.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/mcp/layout/layout_bridge.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

// Names the JSON type for the "got" detail of a refused version; integers, unsigned values and
// reals all fall to the default.
QString typeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return QStringLiteral("string");
    case Json::value_t::boolean: return QStringLiteral("bool");
    case Json::value_t::array: return QStringLiteral("list");
    case Json::value_t::object: return QStringLiteral("map");
    case Json::value_t::null: return QStringLiteral("null");
    default: return QStringLiteral("number");
    }
}

// An absent epoch becomes the word "null" in a message, while epochJson puts a real JSON null in
// the details.
QString epochText(const std::optional<qint64> &epoch)
{
    return epoch ? QString::number(*epoch) : QStringLiteral("null");
}

Json epochJson(const std::optional<qint64> &epoch)
{
    return epoch ? Json(*epoch) : Json(nullptr);
}

// Keeps the list a set in first-seen order: values that are no string, empty texts and repeats are
// dropped without an error, so callers can pass a member without checking it.
void addText(QStringList &set, const Json &value)
{
    if (value.is_string()) {
        const QString text = value.get<QString>();
        if (!text.isEmpty() && !set.contains(text))
            set << text;
    }
}

// Takes a single id or a list of ids, as a member may hold either; a nested list inside the list
// is ignored.
void addTexts(QStringList &set, const Json &value)
{
    if (value.is_array()) {
        for (const Json &item : value)
            addText(set, item);
    } else {
        addText(set, value);
    }
}

// Walks the steps depth first. A step without bodySteps passes null to the inner call, which
// returns at once, and that is what ends the recursion.
void scanSteps(const Json &steps, LayoutReferences &refs)
{
    if (!steps.is_array())
        return;
    for (const Json &step : steps) {
        if (!step.is_object())
            continue;
        addText(refs.commandIds, step.value("commandId", Json()));
        addText(refs.macroIds, step.value("macroId", Json()));
        addText(refs.variableIds, step.value("setVariableId", Json()));
        addText(refs.variableIds, step.value("setVariableSourceId", Json()));
        addText(refs.variableIds, step.value("loopVariableId", Json()));
        // The condition is itself an object, and value() throws on anything else, so its type is
        // checked before the variable is read from it.
        const Json condition = step.value("condition", Json());
        if (condition.is_object())
            addText(refs.variableIds, condition.value("variableId", Json()));
        scanSteps(step.value("bodySteps", Json()), refs);
    }
}

// Builds the exception without throwing it. An unknown kvId or mainActivity shows as "?" in the
// message but as null in the details, so a program reading them can tell it from a real value.
McpToolException surfaceRefusal(const QString &deviceId, const QString &mode, const std::optional<QString> &kvId,
                                const std::optional<QString> &mainActivity)
{
    return McpToolException(
        QStringLiteral("non_kv2_surface: device %1 opens %2 (kvId=%3, mainActivity=%4) — the app ignores the ru-2 layout "
                       "store. Switch product_kv_id to -2 via kv2_update_device, or pass force:true to write anyway.")
            .arg(deviceId, mode, kvId.value_or(QStringLiteral("?")), mainActivity.value_or(QStringLiteral("?"))),
        QStringLiteral("non_kv2_surface"),
        Json{{"device_id", deviceId},
             {"kvId", kvId ? Json(*kvId) : Json(nullptr)},
             {"mainActivity", mainActivity ? Json(*mainActivity) : Json(nullptr)},
             {"layoutMode", mode},
             {"isKv2LayoutSurface", false},
             {"hint", "kv2_update_device patch.product_kv_id=\"-2\", or force:true to bypass"}});
}

} // namespace

McpToolException layoutConflictRefusal(const std::optional<qint64> &expected, const std::optional<qint64> &current)
{
    return McpToolException(QStringLiteral("layout_conflict: layout changed since this mutation started (expected "
                                           "lastModifiedEpochMs=%1, current=%2). Re-run kv2_get_layout and retry.")
                                .arg(epochText(expected), epochText(current)),
                            QStringLiteral("layout_conflict"),
                            Json{{"expectedEpoch", epochJson(expected)},
                                 {"currentEpoch", epochJson(current)},
                                 {"hint", "kv2_get_layout then retry with matching expected_version"}});
}

// An absent key and an explicit null both give nullopt, but an empty string comes back as a value.
// Another type throws the plain KelzoException, not the McpToolException most helpers here use.
std::optional<QString> layoutOptionalText(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("%1 must be a string").arg(QLatin1String(key)));
    return value.get<QString>();
}

// Absent or null gives nullopt, while [] gives an empty list, so a caller can tell "not passed"
// from "passed empty". The caller supplies the whole refusal message.
std::optional<QStringList> layoutTextListArg(const Json &args, const char *key, const QString &message)
{
    const Json value = layoutValueAt(args, key);
    if (value.is_null())
        return std::nullopt;
    bool texts = value.is_array();
    // A value that is no array is swapped for an empty one, so the loop does not run and the flag
    // stays false. With ["a", 1] the second item turns it false and the whole list is refused.
    for (const Json &item : texts ? value : Json::array())
        texts = texts && item.is_string();
    if (!texts)
        throw McpToolException(message);
    return value.get<QStringList>();
}

// A string comes back without quotes and anything else as its JSON text: "abc" gives abc, 5 gives
// 5 and null gives null.
QString layoutValueText(const Json &value)
{
    return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
}

// The type check comes first because value() throws on anything but an object. The result is a
// copy, and a missing key looks the same as a stored null.
Json layoutValueAt(const Json &object, const char *key)
{
    return object.is_object() ? object.value(key, Json()) : Json();
}

Json layoutArrayAt(const Json &object, const char *key)
{
    const Json value = layoutValueAt(object, key);
    return value.is_array() ? value : Json::array();
}

// A missing key, another type and an empty array get the same refusal. The cap is inclusive: with
// a cap of 50, 50 entries pass and 51 are refused as a whole, never cut short.
Json layoutBatchEntries(const Json &args, const char *key, const char *toolName, size_t cap)
{
    const Json entries = layoutValueAt(args, key);
    const QString tool = QString::fromLatin1(toolName);
    const QString noun = QString::fromLatin1(key);
    if (!entries.is_array() || entries.empty())
        throw McpToolException(QStringLiteral("%1: \"%2\" must be a non-empty array").arg(tool, noun));
    if (entries.size() > cap)
        throw McpToolException(QStringLiteral("%1: refusing %2 %3 (max %4)")
                                   .arg(tool, QString::number(entries.size()), noun, QString::number(cap)));
    return entries;
}

// Refuses a flag of the wrong type, such as "true" or 1, which layoutFlag would otherwise read as
// false. Absent and null flags pass.
void layoutRequireFlags(const Json &args, std::initializer_list<const char *> keys, const char *toolName)
{
    QString tool = QString::fromLatin1(toolName);
    // The message names the tool without its domain prefix, so kv2_example would appear as
    // example.
    if (tool.startsWith(QLatin1String("kv2_")))
        tool = tool.mid(4);
    for (const char *key : keys) {
        const Json value = layoutValueAt(args, key);
        if (!value.is_null() && !value.is_boolean())
            throw McpToolException(QStringLiteral("%1: \"%2\" must be true or false (got: %3)")
                                       .arg(tool, QLatin1String(key), QString::fromStdString(value.dump())));
    }
}

// Holds only for the JSON boolean true; the string "true", the number 1, null and a missing key
// all count as false.
bool layoutFlag(const Json &args, const char *key)
{
    return layoutValueAt(args, key) == Json(true);
}

// Returns only the four members that are stored with a layout. An unknown id throws with a code
// and the id in the details, so callers never get an empty record.
Json layoutDesignTargetRecord(const QString &targetId)
{
    const std::optional<layout::DesignTarget> target = layout::designTargetById(targetId);
    if (!target)
        throw McpToolException(QStringLiteral("Unknown design target_id \"%1\"").arg(targetId), QStringLiteral("unknown_design_target"),
                               Json{{"target_id", targetId}});
    return Json{{"id", target->id}, {"label", target->label}, {"width", target->width}, {"height", target->height}};
}

namespace {

Json metadataWithDesignTarget(const Json *metadata, const QString &targetId)
{
    // Looked up before anything is copied, so an unknown id throws with nothing built. The other
    // metadata keys survive, but metadata that is no object is replaced by a new one.
    Json record = layoutDesignTargetRecord(targetId);
    Json out = metadata && metadata->is_object() ? *metadata : Json::object();
    out["designTarget"] = std::move(record);
    return out;
}

} // namespace

void layoutSetDesignTargetMetadata(layout::LayoutModel &draft, const QString &targetId)
{
    // The draft is assigned only after the helper has returned, so an unknown target leaves its
    // metadata as it was.
    draft.metadata = metadataWithDesignTarget(draft.metadata ? &*draft.metadata : nullptr, targetId);
}

McpTool layoutTool(const char *name, const char *description, bool readOnly, bool destructive, Json schema)
{
    McpTool tool;
    tool.name = QString::fromUtf8(name);
    tool.description = QString::fromUtf8(description);
    tool.readOnlyHint = readOnly;
    tool.destructiveHint = destructive;
    tool.domain = QStringLiteral("kv2");
    tool.inputSchema = std::move(schema);
    // This hook lets a tool accept the version and response_format arguments in a type other than
    // the one its schema names.
    tool.takesOtherType = layoutTakesOtherType;
    return tool;
}

// A draft without an origin document counts as storing every list. With an origin, the key has to
// be there and hold an array; a missing key or a null gives false.
bool layoutStoresList(const layout::LayoutModel &draft, const char *key)
{
    if (!draft.origin)
        return true;
    const Json &stored = draft.origin.object();
    const auto it = stored.find(key);
    return it != stored.end() && it->is_array();
}

// The size in the origin document wins over the model's own fields. When the document lacks a
// number for either side the answer is nullopt, even if the model has a size of its own.
std::optional<std::pair<double, double>> layoutStoredCanvasSize(const layout::LayoutModel &draft)
{
    double width = draft.canvasWidth, height = draft.canvasHeight;
    if (draft.origin) {
        const Json &stored = draft.origin.object();
        const Json storedWidth = stored.value("canvasWidth", Json()), storedHeight = stored.value("canvasHeight", Json());
        if (!storedWidth.is_number() || !storedHeight.is_number())
            return std::nullopt;
        width = storedWidth.get<double>();
        height = storedHeight.get<double>();
    }
    // Written as a negated "greater than zero" so that a NaN is turned away too, not just zero and
    // negative sizes.
    if (!(width > 0 && height > 0))
        return std::nullopt;
    return std::pair{width, height};
}

// Runs the real parser only for its check: a bad value throws that parser's own refusal from here,
// a good one returns true, and an argument not named here returns false. Either version argument
// is checked under the key expected_version, so both give the same message.
bool layoutTakesOtherType(const QString &argument, const Json &value)
{
    if (argument == QLatin1String("expected_version") || argument == QLatin1String("expected_last_modified_ms")) {
        layoutExpectedVersionFromArgs(Json{{"expected_version", value}});
        return true;
    }
    if (argument == QLatin1String("response_format")) {
        layoutResponseFormatDetailed(Json{{"response_format", value}});
        return true;
    }
    return false;
}

// Builds a pointer into the schema's $defs, so the name "Page" would give "#/$defs/Page". A null
// description leaves the member out; the definition itself has to be in the tool's schema.
Json layoutRef(const char *name, const char *description)
{
    Json prop{{"$ref", QStringLiteral("#/$defs/") + QLatin1String(name)}};
    if (description)
        prop["description"] = description;
    return prop;
}

// Describes the argument that layoutForced reads, where only the boolean true has an effect.
Json layoutForceProperty()
{
    return Json{{"type", "boolean"},
                {"description", "When true, allow layout writes on non–ru-2 surfaces (premade/remote). Default false — those "
                                "devices ignore the ru-2 store in the UI."}};
}

Json layoutDryRunProperty()
{
    return Json{{"type", "boolean"},
                {"description", "When true, validate and return the would-be result without persisting (default false). "
                                "Re-run with dry_run:false (or omit) to save."}};
}

// The parser is wider than this enum: layoutResponseFormatDetailed also takes other letter case,
// surrounding blanks and an empty text.
Json layoutResponseFormatProperty()
{
    return Json{{"type", "string"},
                {"enum", Json::array({"concise", "detailed"})},
                {"description", "concise (default): ids/counts/steer. detailed: full maps (legacy shape)."}};
}

// One refusal covers both a missing and an unusable value, so code after the call always holds a
// text.
QString requiredTextArgument(const Json &args, const char *key)
{
    if (std::optional<QString> text = json::nonEmptyTextMember(args, key))
        return *std::move(text);
    throw McpToolException(QStringLiteral("Missing or invalid required parameter: %1").arg(QLatin1String(key)));
}

// Absent, null and blank mean concise. The value is trimmed and lowered first, so " Detailed "
// counts as detailed, while a number such as 5 becomes the text "5" and is refused.
bool layoutResponseFormatDetailed(const Json &args)
{
    // The contains() test has to come before the lookup, because operator[] on a const object must
    // not be given a key that is missing.
    if (!args.is_object() || !args.contains("response_format") || args["response_format"].is_null())
        return false;
    const Json &value = args["response_format"];
    const QString format = layoutValueText(value).trimmed().toLower();
    if (format.isEmpty() || format == QLatin1String("concise"))
        return false;
    if (format == QLatin1String("detailed"))
        return true;
    throw McpToolException(QStringLiteral("response_format must be \"concise\" or \"detailed\" (got: %1)").arg(layoutValueText(value)));
}

// Accepts an epoch as an integer, a real or a string, as clients may send any of these. Reals are
// rounded, so 1700.6 gives 1701; strings may be decimal or hex, so "0x1F" gives 31 and "-0x10"
// gives -16. Anything else gives nullopt, and the caller decides whether that is an error.
std::optional<qint64> layoutCoerceEpochMs(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return json::wholeNumber(std::round(value.get<double>()));
    if (!value.is_string())
        return std::nullopt;
    const QString text = value.get<QString>().trimmed();
    // Compiled once and shared by later calls. It takes whole numbers only, so "12.5" and "1e3" do
    // not match.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(0[xX][0-9a-fA-F]+|[0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString digits = match.captured(2);
    bool ok = false;
    // The sign was captured apart, so the digits after 0x can be converted alone and negated at
    // the end. A magnitude beyond the qint64 range clears ok and yields nullopt, not a wrapped
    // number.
    const qint64 magnitude = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? digits.mid(2).toLongLong(&ok, 16)
                                 : digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

// Gives nullopt only when neither key is there. A key that is present has to convert, so an
// explicit null is refused too, and a caller's broken version is never taken for "no check
// wanted".
std::optional<qint64> layoutExpectedVersionFromArgs(const Json &args)
{
    if (!args.is_object())
        return std::nullopt;
    // expected_version wins when both keys are given; the other is then not looked at, even if the
    // first fails to convert.
    const char *key = args.contains("expected_version")            ? "expected_version"
                      : args.contains("expected_last_modified_ms") ? "expected_last_modified_ms"
                                                                   : nullptr;
    if (!key)
        return std::nullopt;
    const Json &value = args[key];
    std::optional<qint64> epoch = layoutCoerceEpochMs(value);
    if (!epoch)
        throw McpToolException(QStringLiteral("expected_version must be a number (lastModifiedEpochMs)"),
                               QStringLiteral("invalid_expected_version"),
                               Json{{"got", typeName(value)}, {"value", layoutValueText(value)}});
    return epoch;
}

bool layoutForced(const Json &args)
{
    return args.is_object() && args.value("force", Json()) == Json(true);
}

// Loads the stored layout and ensures that it is a JSON object, which later code depends on when
// it calls value() on the tree. The id and the args are taken by value because the task may resume
// after the caller's temporaries are gone.
QCoro::Task<Json> layoutDecode(LayoutMcpBridge &bridge, QString deviceId, Json args)
{
    const QString text = co_await bridge.getLayoutJson(deviceId, layoutForced(args));
    Json tree;
    try {
        tree = parseJson(text.toUtf8());
    } catch (const KelzoException &error) {
        // The parser's error is rethrown as a tool error that names the device, so the agent can
        // see which layout is broken.
        throw McpToolException(QStringLiteral("Layout JSON for %1 is malformed: %2").arg(deviceId, error.message()));
    }
    if (!tree.is_object())
        throw McpToolException(QStringLiteral("Layout for %1 is not a LayoutModel object").arg(deviceId));
    co_return tree;
}

// Gathers the command, macro and variable ids that components, macro steps and button groups refer
// to. It does not check that the ids exist. The tree has to be an object, as value() throws
// otherwise; malformed parts further down are skipped.
LayoutReferences layoutReferences(const Json &tree)
{
    LayoutReferences refs;
    const Json pages = tree.value("pages", Json());
    if (pages.is_array()) {
        for (const Json &page : pages) {
            if (!page.is_object() || !page.contains("components") || !page["components"].is_array())
                continue;
            for (const Json &component : page["components"]) {
                if (!component.is_object())
                    continue;
                addText(refs.commandIds, component.value("commandId", Json()));
                addText(refs.commandIds, component.value("overrideCommandId", Json()));
                // These two members go through addTexts, as each may be one id or a list of them.
                addTexts(refs.commandIds, component.value("commandIdsOnEdge", Json()));
                addTexts(refs.commandIds, component.value("selectCommandIds", Json()));
                addText(refs.macroIds, component.value("macroId", Json()));
                addText(refs.variableIds, component.value("variableId", Json()));
            }
        }
    }
    const Json macros = tree.value("macros", Json());
    if (macros.is_array())
        for (const Json &macro : macros)
            if (macro.is_object())
                scanSteps(macro.value("steps", Json()), refs);
    const Json groups = tree.value("buttonGroups", Json());
    if (groups.is_array()) {
        for (const Json &group : groups) {
            if (!group.is_object())
                continue;
            addText(refs.variableIds, group.value("sharedVariableId", Json()));
            addText(refs.commandIds, group.value("sharedCommandId", Json()));
            addText(refs.macroIds, group.value("sharedMacroId", Json()));
        }
    }
    return refs;
}

// Throws when the device is known not to show this layout store, and returns quietly otherwise.
// Force skips even the lookup, and a device without a row passes.
QCoro::Task<> layoutAssertKv2Surface(LayoutMcpBridge &bridge, QString deviceId, Json args)
{
    if (layoutForced(args))
        co_return;
    const std::optional<Json> row = co_await bridge.getDeviceSurface(deviceId);
    if (!row)
        co_return;
    auto text = [&](const char *key) -> std::optional<QString> {
        if (!row->contains(key) || (*row)[key].is_null())
            return std::nullopt;
        // A kvId stored as the number -2 becomes the text "-2" here, so numbers and strings
        // compare alike below.
        return layoutValueText((*row)[key]);
    };
    const std::optional<QString> kvId = text("kvId");
    const std::optional<QString> mainActivity = text("mainActivity");
    const Json flag = row->value("isKv2LayoutSurface", Json());
    // Either source is enough: a stored flag of true, or the activity and kvId being recognised.
    if (flag == Json(true) || mcpIsKv2LayoutSurface(mainActivity, kvId))
        co_return;
    // A row with no boolean flag, no kvId and no activity says nothing about the surface, so the
    // write is let through. An explicit false with both texts empty does not match and goes on to
    // the refusal.
    if (!flag.is_boolean() && (!kvId || kvId->isEmpty()) && (!mainActivity || mainActivity->isEmpty()))
        co_return;
    // Prefers the mode the row itself states and derives one only when that is missing or no
    // string.
    const QString mode = row->contains("layoutMode") && (*row)["layoutMode"].is_string()
                             ? (*row)["layoutMode"].get<QString>()
                             : mcpLayoutMode(mainActivity, kvId);
    throw surfaceRefusal(deviceId, mode, kvId, mainActivity);
}

namespace {

// What the edit meant to keep, counted in the tree the tool built.
struct LayoutEntryCounts {
    qsizetype pages = 0;
    qsizetype components = 0;
    qsizetype commands = 0;
    qsizetype macros = 0;
    qsizetype variables = 0;
};

// Counts only the entries that are objects, so [{}, null, 5] counts as 1. Stray values are thus
// never reported as lost when the reader drops them.
qsizetype objectEntries(const Json &list)
{
    return list.is_array() ? std::count_if(list.begin(), list.end(), [](const Json &entry) { return entry.is_object(); })
                           : 0;
}

LayoutEntryCounts treeCounts(const Json &tree)
{
    LayoutEntryCounts counts;
    const Json pages = layoutArrayAt(tree, "pages");
    counts.pages = objectEntries(pages);
    for (const Json &page : pages)
        if (page.is_object())
            counts.components += objectEntries(layoutArrayAt(page, "components"));
    counts.commands = objectEntries(layoutArrayAt(tree, "commands"));
    counts.macros = objectEntries(layoutArrayAt(tree, "macros"));
    counts.variables = objectEntries(layoutArrayAt(tree, "variables"));
    return counts;
}

// Has to count the same five kinds as treeCounts, since readableModel compares the two field by
// field. Page pointers are followed without a check, so the model must hold no null page.
LayoutEntryCounts modelCounts(const layout::LayoutModel &model)
{
    LayoutEntryCounts counts;
    counts.pages = model.pages.size();
    for (const layout::PagePtr &page : model.pages)
        counts.components += page->components.size();
    counts.commands = model.commands.size();
    counts.macros = model.macros.size();
    counts.variables = model.variables.size();
    return counts;
}

// The "lost" member appears only when counts differ, while "issues" is always there, if only as an
// empty list.
McpToolException unreadableResultRefusal(const QString &reason, const QStringList &issues, Json lost)
{
    Json details{{"readerError", reason}, {"issues", issues}};
    if (!lost.empty())
        details["lost"] = std::move(lost);
    details["hint"] = "Fix the field named in readerError (kv2_get_command / kv2_get_layout show the stored shape) and "
                      "retry; the stored layout is unchanged.";
    return McpToolException(QStringLiteral("layout_rejected: the app's layout reader does not take the edited layout, so "
                                           "nothing was saved: ")
                                + reason,
                            QStringLiteral("layout_rejected"), std::move(details));
}

} // namespace

namespace {

// What the app's reader makes of the tree the tool built; refused as
// layoutRequireReadableResult says. `strict` tells whether the strict reader
// took it, `transport` whether the tree holds keys a save strips first;
// `issues`, when given, gets what a lenient reading lost.
layout::LayoutModel readableModel(const Json &tree, bool placeholdersAllowed, bool &strict, bool &transport,
                                  layout::LayoutIssues *lenientIssues = nullptr)
{
    const Json stripped = layout::stripImageAssets(tree);
    // Compares the number of top-level keys: fewer after stripping means the tree carries images,
    // and such a tree cannot be committed straight through a session.
    transport = stripped.size() != tree.size();
    std::optional<layout::LayoutModel> model;
    QString strictError;
    try {
        // If the reader throws, the optional stays empty, and that is what strict and the lenient
        // attempt below are decided by.
        model.emplace(layout::LayoutSerializer::deserialize(stripped));
    } catch (const std::exception &error) {
        strictError = errorText(error);
    }
    strict = model.has_value();
    layout::LayoutIssues issues;
    if (!model) {
        // Only a save that allows broken controls takes the lenient reading,
        // which keeps such a control as a placeholder in its place.
        if (!placeholdersAllowed)
            throw unreadableResultRefusal(strictError, {}, Json());
        try {
            model.emplace(layout::layoutModelFromJsonLenient(stripped, issues));
        } catch (const std::exception &error) {
            // Both readers failed, so both messages are joined; the strict one alone would hide
            // why the second attempt failed as well.
            throw unreadableResultRefusal(strictError + QStringLiteral(" | ") + errorText(error), {}, Json());
        }
    }
    // A reader can succeed and still drop entries. Counting the tree against the model turns such
    // a silent loss into a refusal.
    const LayoutEntryCounts meant = treeCounts(tree);
    const LayoutEntryCounts read = modelCounts(*model);
    Json lost = Json::object();
    QStringList lostText;
    const std::pair<const char *, std::pair<qsizetype, qsizetype>> rows[] = {
        {"pages", {meant.pages, read.pages}},          {"components", {meant.components, read.components}},
        {"commands", {meant.commands, read.commands}}, {"macros", {meant.macros, read.macros}},
        {"variables", {meant.variables, read.variables}}};
    for (const auto &[what, counts] : rows) {
        // Only a shortfall matters; extra entries in the model pass. With 5 components meant and 3
        // read, the text says "2 of 5 components" and the details hold meant 5 and read 3.
        if (counts.second >= counts.first)
            continue;
        lost[what] = Json{{"meant", counts.first}, {"read", counts.second}};
        lostText << QStringLiteral("%1 of %2 %3").arg(counts.first - counts.second).arg(counts.first).arg(QLatin1String(what));
    }
    if (lostText.isEmpty()) {
        if (lenientIssues)
            *lenientIssues = std::move(issues);
        return std::move(*model);
    }
    // The caller gets no model on this path, so it is disposed here before the throw.
    model->dispose();
    QStringList messages;
    for (const layout::LayoutIssue &issue : issues)
        messages << issue.message;
    QString reason = QStringLiteral("it would lose ") + lostText.join(QStringLiteral(", "));
    if (!strictError.isEmpty())
        reason += QStringLiteral(" (") + strictError + QLatin1Char(')');
    throw unreadableResultRefusal(reason, messages, std::move(lost));
}

} // namespace

// Gives a reader error that was met elsewhere the same code and details as one found here, so
// agents see one shape.
McpToolException layoutRejectedRefusal(const QString &readerError)
{
    return unreadableResultRefusal(readerError, {}, Json());
}

void layoutRequireReadableResult(const Json &tree, bool placeholdersAllowed)
{
    bool strict = false, transport = false;
    // Only the refusal matters here: the model is disposed at once and both flags are dropped.
    readableModel(tree, placeholdersAllowed, strict, transport).dispose();
}

// Keeps stamps strictly rising even if the clock stands still or runs behind. With the clock at
// 1000 and an expected stamp of 500 the result is 1000; with an expected stamp of 2000 it is 2001.
// Without that, two saves could share a stamp and the version check would miss the second.
qint64 layoutNextStamp(const std::optional<qint64> &expected)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 previous = expected.value_or(0);
    return now > previous ? now : previous + 1;
}

namespace {

// Looks in the tool's arguments first, then in the options, then at the stamp inside the tree. An
// unusable version in the arguments throws, whereas the other two fall through to the next source
// or to nullopt.
std::optional<qint64> expectedVersion(const LayoutCommitOptions &options, const Json &tree)
{
    std::optional<qint64> expected = layoutExpectedVersionFromArgs(options.args);
    if (!expected)
        expected = layoutCoerceEpochMs(options.expectedEpoch);
    if (!expected)
        expected = layoutCoerceEpochMs(tree.value("lastModifiedEpochMs", Json()));
    return expected;
}

// The text a layout that edits changed is stored as: the model's JSON, with
// the keys of the document that a save takes off first (the images it
// carries beside it).
Json editedLayoutText(const layout::LayoutModel &model, const Json &document)
{
    Json text = model.toJson();
    const Json kept = layout::stripImageAssets(document);
    // Keys that are in the document but not in its stripped copy are the ones the model never saw,
    // so they are put back by hand; otherwise an edit would drop the images.
    for (const auto &[key, value] : document.items())
        if (!kept.contains(key))
            text[key] = value;
    return text;
}

// The stamped layout stored as the reader took it: through the session as
// its new draft when the strict reader took it as it is; a layout with
// images to import or broken controls to keep goes the way of any saved
// layout text. A layout the options' edits changed is stored as the model
// writes it, the document's text otherwise. The save's warning.
QCoro::Task<QString> storeReadLayout(LayoutMcpBridge &bridge, QString deviceId, layout::LayoutEditSession *session,
                                     layout::LayoutModel &model, bool direct, bool edited, const Json &document,
                                     qint64 stamp, bool forced, layout::LayoutIssues lenientIssues)
{
    if (session && direct) {
        std::optional<QString> text;
        // An unedited document is passed on as its own text with only the stamp changed. After an
        // edit that text would be out of date, so none is given.
        if (!edited) {
            Json stamped = document;
            stamped["lastModifiedEpochMs"] = stamp;
            text = toJsonText(stamped);
        }
        // The session takes over the model here, which is why this path has no dispose().
        session->replaceDraft(std::move(model));
        co_await bridge.commitLayoutEdit(*session, stamp, forced, std::move(text));
        co_return QString();
    }
    // The text has to be made before the model is disposed on the next line, since an edited
    // layout exists only in the model.
    Json stamped = edited ? editedLayoutText(model, document) : document;
    model.dispose();
    stamped["lastModifiedEpochMs"] = stamp;
    const QString warning = co_await bridge.saveLayoutJson(deviceId, toJsonText(stamped), forced);
    // The model's own text reads strictly: what its lenient reading lost is
    // told here.
    if (!edited || lenientIssues.isEmpty())
        co_return warning;
    const QString recovered = layoutLenientRecoveryNote(lenientIssues);
    co_return warning.isEmpty() ? recovered : warning + QStringLiteral("; ") + recovered;
}

} // namespace

// The document is taken by reference, so the caller has to keep it alive until the task is done.
// Without a session no epoch is compared here; the expected version then only serves to pick the
// next stamp.
QCoro::Task<LayoutCommitResult> layoutCommitWholeLayout(LayoutMcpBridge &bridge, QString deviceId, const Json &document,
                                                        layout::LayoutEditSession *session, LayoutCommitOptions options)
{
    co_await layoutAssertKv2Surface(bridge, deviceId, options.args);
    const std::optional<qint64> expected = expectedVersion(options, document);
    if (session) {
        const std::optional<qint64> current = session->currentEpochMs();
        // The stamp alone is not enough, so the session is also asked whether its store has moved.
        // Two absent epochs count as equal, so a layout that never had a stamp can still be saved.
        if (expected != current || session->storeMoved())
            throw layoutConflictRefusal(expected, current);
    }
    bool strict = false, transport = false;
    layout::LayoutIssues issues;
    layout::LayoutModel model = readableModel(document, options.placeholdersAllowed, strict, transport, &issues);
    // The edit runs on the model after the loss check and reports whether it changed anything.
    // With no edit set the test stops early and the document's own text is stored.
    const bool edited = options.edit && options.edit(model);
    LayoutCommitResult result;
    result.lastModifiedEpochMs = layoutNextStamp(expected);
    // Only a tree that the strict reader took and that carries no images may go straight through
    // the session; the rest is saved as text.
    result.saveWarning = co_await storeReadLayout(bridge, deviceId, session, model, strict && !transport, edited, document,
                                                  result.lastModifiedEpochMs, layoutForced(options.args), std::move(issues));
    co_return result;
}

std::unique_ptr<layout::LayoutEditSession> layoutBeginEdit(LayoutMcpBridge &bridge, const QString &deviceId, const Json &args)
{
    return bridge.beginLayoutEdit(deviceId, layoutForced(args));
}

// Commits the session's draft. The session is held by reference across the awaits, so it must
// outlive the task.
QCoro::Task<LayoutCommitResult> layoutCommitSession(LayoutMcpBridge &bridge, QString deviceId,
                                                    layout::LayoutEditSession &session, Json args)
{
    co_await layoutAssertKv2Surface(bridge, deviceId, args);
    std::optional<qint64> expected = layoutExpectedVersionFromArgs(args);
    // Without a version from the caller, the epoch the session started from is the one that must
    // still be current, so a save made in between is refused.
    if (!expected)
        expected = session.baseEpochMs();
    const std::optional<qint64> current = session.currentEpochMs();
    if (expected != current || session.storeMoved())
        throw layoutConflictRefusal(expected, current);
    LayoutCommitResult result;
    result.lastModifiedEpochMs = layoutNextStamp(expected);
    co_await bridge.commitLayoutEdit(session, result.lastModifiedEpochMs, layoutForced(args));
    co_return result;
}

// A dry run returns the base epoch at once, so it makes neither the surface check nor the conflict
// check, and passing it does not promise that the real save will.
QCoro::Task<qint64> layoutCommitSessionUnlessDryRun(LayoutMcpBridge &bridge, QString deviceId,
                                                    layout::LayoutEditSession &session, Json args, bool dryRun)
{
    if (dryRun)
        co_return session.baseEpochMs();
    const LayoutCommitResult commit = co_await layoutCommitSession(bridge, deviceId, session, std::move(args));
    co_return commit.lastModifiedEpochMs;
}

// The smallest tree that layoutMutationJson can read a stamp from, for callers that hold no full
// layout.
Json layoutStampJson(qint64 lastModifiedEpochMs)
{
    return Json{{"lastModifiedEpochMs", lastModifiedEpochMs}};
}

// Args that are no object mean a caller without format options: the detailed body goes out and no
// response_format is added.
McpToolResult layoutMutationJson(const Json &tree, const Json &detailedBody, const Json &args,
                                 const std::optional<Json> &conciseBody)
{
    const bool hasArgs = args.is_object();
    const bool detailed = !hasArgs || layoutResponseFormatDetailed(args);
    Json reply;
    // With no concise body to send, the detailed one goes out even for a concise request, and
    // response_format still names the format that was asked for.
    if (detailed || !conciseBody) {
        reply = detailedBody;
        if (hasArgs)
            reply["response_format"] = detailed ? "detailed" : "concise";
    } else {
        reply = *conciseBody;
        reply["response_format"] = "concise";
        reply["steer"] = "Concise response. Pass response_format:\"detailed\" for full payloads.";
    }
    // Set last, so the tree's stamp replaces one the body may carry; a tree without a stamp gives
    // null.
    reply["lastModifiedEpochMs"] = tree.value("lastModifiedEpochMs", Json());
    return McpToolResult::json(reply);
}

QCoro::Task<McpToolResult> layoutCommitSessionReply(LayoutMcpBridge &bridge, QString deviceId, layout::LayoutEditSession &session,
                                                    Json args, Json body)
{
    const LayoutCommitResult commit = co_await layoutCommitSession(bridge, std::move(deviceId), session, std::move(args));
    // Passing null args on purpose sends the body as it is, with just the new stamp added. The
    // real args were already moved into the commit.
    co_return layoutMutationJson(layoutStampJson(commit.lastModifiedEpochMs), body, Json(), std::nullopt);
}

} // namespace kelzo
