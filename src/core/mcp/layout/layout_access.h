#pragma once

// What every layout tool shares: argument readers, reading a device's layout
// as a JSON tree or into an edit session's draft, and the one commit that
// writes it back behind the surface guard and the version check.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace kelzo {

namespace layout {
class LayoutEditSession;
class LayoutModel;
}
class LayoutMcpBridge;

// The argument when it is a text with something in it; otherwise the call is
// refused as missing or invalid.
QString requiredTextArgument(const Json &args, const char *key);
// A value as messages show it: a text as it is, anything else as JSON.
QString layoutValueText(const Json &value);
// The text under the key, none when absent or null; any other kind throws
// KelzoException, which fails the call as an unexpected error.
std::optional<QString> layoutOptionalText(const Json &args, const char *key);
// A list of texts under the key, none when absent or null; anything else is
// refused with the message.
std::optional<QStringList> layoutTextListArg(const Json &args, const char *key, const QString &message);
// The member, or null when the object has none (or is no object).
Json layoutValueAt(const Json &object, const char *key);
// The member when it is a list, else an empty list.
Json layoutArrayAt(const Json &object, const char *key);
// The entries of a batch tool under the key: a non-empty list of at most
// `cap`, else refused with a message that starts with the tool's short name.
Json layoutBatchEntries(const Json &args, const char *key, const char *toolName, size_t cap);
// A flag given as anything but true, false or null is refused before
// anything is read or written: a stringified "true" must not pass for false
// and save or send for real. The message starts with the tool's short name.
void layoutRequireFlags(const Json &args, std::initializer_list<const char *> keys, const char *toolName);
// The flag is on only when it is exactly true.
bool layoutFlag(const Json &args, const char *key);
bool layoutResponseFormatDetailed(const Json &args);
std::optional<qint64> layoutCoerceEpochMs(const Json &value);
std::optional<qint64> layoutExpectedVersionFromArgs(const Json &args);

// The stored layout as a tree; one no reader accepts is refused unless the
// arguments carry force:true, which reads it as an empty layout to replace it.
QCoro::Task<Json> layoutDecode(LayoutMcpBridge &bridge, QString deviceId, Json args = Json());
bool layoutForced(const Json &args);

struct LayoutReferences {
    QStringList commandIds;
    QStringList macroIds;
    QStringList variableIds;
};
// Every command, macro and variable id that pages, macros and groups use.
LayoutReferences layoutReferences(const Json &tree);

// Refuses with "non_kv2_surface" a device whose screens do not show the
// layout editor, unless the arguments carry force:true.
QCoro::Task<> layoutAssertKv2Surface(LayoutMcpBridge &bridge, QString deviceId, Json args);

// The refusal of a layout that changed since it was read ("layout_conflict").
McpToolException layoutConflictRefusal(const std::optional<qint64> &expected, const std::optional<qint64> &current);
// The refusal of an edit the app's layout reader does not take
// ("layout_rejected", with the reader's message); nothing was stored.
McpToolException layoutRejectedRefusal(const QString &readerError);

struct LayoutCommitResult {
    QString saveWarning;
    qint64 lastModifiedEpochMs = 0;
};
struct LayoutCommitOptions {
    Json args;  // null when the caller has none
    bool checkConflict = true;
    Json expectedEpoch;
    // A component the app cannot read may be stored as a placeholder in its
    // place (a whole-layout save that allows broken controls).
    bool placeholdersAllowed = false;
    // Typed edits of the layout as the reader took it, made before it is
    // stored; true when they changed it, and then the layout is stored as
    // the model writes it, not as the document's text.
    std::function<bool(layout::LayoutModel &)> edit;
};
// Refuses ("layout_rejected", with the reader's message) a tree that the
// app's strict layout reader does not take, or whose reading keeps fewer
// pages, components, commands, macros or variables than the tree holds.
void layoutRequireReadableResult(const Json &tree, bool placeholdersAllowed = false);
// A stamp strictly later than the expected one (and no earlier than now).
qint64 layoutNextStamp(const std::optional<qint64> &expected);
// A whole layout the caller was given, committed through the session whose
// draft it was checked against (none when nothing stored could be read): the
// surface guard, the version check against the store now, the reader check
// above, the options' edits on what the reader took, a strictly later stamp
// written into the stored text only, then the save through the device's
// edit session.
QCoro::Task<LayoutCommitResult> layoutCommitWholeLayout(LayoutMcpBridge &bridge, QString deviceId, const Json &document,
                                                        layout::LayoutEditSession *session, LayoutCommitOptions options);

// Whether the layout, as it was stored, holds a list under the key: false
// when the stored layout lacks it or holds something else there. A draft not
// read from a stored layout holds all its lists.
bool layoutStoresList(const layout::LayoutModel &draft, const char *key);
// The layout's canvas size as it was stored when both are numbers above 0;
// none when the stored layout lacks either (the draft reads them as
// 1920 × 1080). A draft not read from a stored layout gives its own.
std::optional<std::pair<double, double>> layoutStoredCanvasSize(const layout::LayoutModel &draft);

// The device's stored layout opened for one call's edit, read once; refused
// as layoutDecode refuses an unreadable one.
std::unique_ptr<layout::LayoutEditSession> layoutBeginEdit(LayoutMcpBridge &bridge, const QString &deviceId, const Json &args);
// The session's draft committed: the surface guard, the version check
// against the store now (the expected version from the arguments, else the
// draft's own), a strictly later stamp.
QCoro::Task<LayoutCommitResult> layoutCommitSession(LayoutMcpBridge &bridge, QString deviceId,
                                                    layout::LayoutEditSession &session, Json args);
// The same commit, skipped on a dry run; the stamp of the layout after it
// (the draft's own when nothing was stored).
QCoro::Task<qint64> layoutCommitSessionUnlessDryRun(LayoutMcpBridge &bridge, QString deviceId,
                                                    layout::LayoutEditSession &session, Json args, bool dryRun);
// What a reply reads the layout's stamp from after a session's commit.
Json layoutStampJson(qint64 lastModifiedEpochMs);

// The reply of a mutation: the detailed body, or the concise one when asked,
// with the tree's lastModifiedEpochMs.
McpToolResult layoutMutationJson(const Json &tree, const Json &detailedBody, const Json &args,
                                 const std::optional<Json> &conciseBody);

// The record of the design target of that id, as metadata keeps it; an
// unknown id is refused ("unknown_design_target").
Json layoutDesignTargetRecord(const QString &targetId);
// Records the screen the layout is designed for in its metadata, keeping the
// metadata's other keys; an unknown id is refused as above.
void layoutSetDesignTargetMetadata(layout::LayoutModel &draft, const QString &targetId);

// A tool of the layout domain, and a reference to a shared definition.
McpTool layoutTool(const char *name, const char *description, bool readOnly, bool destructive, Json schema);
// What every layout tool reads of another JSON type than its schema's, in
// the shared readers' words: an expected version given as digits (a value
// that is none is refused as invalid_expected_version) and response_format,
// whose words are refused as that reader refuses them. A tool with readers
// of its own asks these after them.
bool layoutTakesOtherType(const QString &argument, const Json &value);
Json layoutRef(const char *name, const char *description = nullptr);
// The shared "force" and "dry_run" property schemas.
Json layoutForceProperty();
Json layoutDryRunProperty();
Json layoutResponseFormatProperty();

// A tool's input schema with exactly the shared definitions it reaches.
Json layoutInputSchema(const Json &properties, const QStringList &required);
const Json &layoutSchemaDefs();

// The session committed with the call's arguments, and the reply of a
// mutation with that body and the stamp it was stored with.
QCoro::Task<McpToolResult> layoutCommitSessionReply(LayoutMcpBridge &bridge, QString deviceId, layout::LayoutEditSession &session,
                                                    Json args, Json body);

} // namespace kelzo
