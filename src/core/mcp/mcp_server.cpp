/*
 * Answers JSON-RPC requests from agents, alone or in batches, out of the registered tools,
 * resources and prompts. respondBatch() tries the cached tools/list bytes first and then
 * respond(), which takes tool calls through toolCall() and leaves the rest to dispatch(). A tool
 * call waits for the device lock if its name is on the serialized list, passes the hot or extended
 * check, runs its handler, and does its finish step after the lock is released. callTool() runs a
 * tool by name without the hot check. Registering a tool drops the cached list and the cached
 * disclosure flag, since both are computed from the tool set.
 */
#include "core/mcp/mcp_server.h"

#include "core/common/error_text.h"
#include "core/mcp/mcp_catalog.h"
#include "core/common/mcp_device_lock.h"
#include "core/mcp/mcp_jsonrpc.h"
#include "core/mcp/mcp_tool_arguments.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

namespace kelzo {

namespace {

const QString kNotFoundRemark = QStringLiteral("unknown or unavailable; use mcp_search_tools");
// What a tool that never ran because its client had gone answers; nobody reads it.
const QString kClientGone = QStringLiteral("The client of this call has gone; the tool did not run");

QString unknownToolMessage(const QString &name)
{
    return QStringLiteral("Unknown tool: ") + name + QStringLiteral(" (") + kNotFoundRemark + QStringLiteral(")");
}

// Registering a key again overwrites the entry where it stands, so keys stay unique and the
// listing order does not change.
template <typename T>
void putInPlace(std::vector<T> &list, T item, const QString &(*keyOf)(const T &))
{
    for (T &existing : list) {
        if (keyOf(existing) == keyOf(item)) {
            existing = std::move(item);
            return;
        }
    }
    list.push_back(std::move(item));
}

const QString &resourceKey(const McpResource &r) { return r.uri; }

Json resourceContents(const Json &id, const QString &uri, const QString &text)
{
    return jsonRpcResult(
        id, Json{{"contents", Json::array({Json{{"uri", uri}, {"mimeType", "application/json"}, {"text", text}}})}});
}
const QString &promptKey(const McpPrompt &p) { return p.name; }

// What jsonRpcResult(id, result) dumps to, around a result already encoded:
// the text before the result, the result itself (shared, not copied) and the end.
QByteArrayList encodedResultParts(const Json &id, const QByteArray &result)
{
    // An integer id, the usual one, written as dump writes it without the serializer.
    const QByteArray idText = id.is_number_integer()
                                  ? (id.is_number_unsigned() ? QByteArray::number(id.get<quint64>())
                                                             : QByteArray::number(id.get<qint64>()))
                                  : QByteArray::fromStdString(id.dump());
    QByteArray before;
    // The two fixed pieces take 22 and 10 bytes, so the reserve is exact. For id 7 the text is
    // {"jsonrpc":"2.0","id":7,"result": and the encoded result follows directly.
    before.reserve(idText.size() + 32);
    before += R"({"jsonrpc":"2.0","id":)";
    before += idText;
    before += R"(,"result":)";
    return {before, result, QByteArrayLiteral("}")};
}

QByteArray encodedResultResponse(const Json &id, const QByteArray &result)
{
    const QByteArrayList parts = encodedResultParts(id, result);
    QByteArray bytes;
    bytes.reserve(parts[0].size() + parts[1].size() + parts[2].size());
    for (const QByteArray &part : parts)
        bytes += part;
    return bytes;
}

// An answer holds a result or an error. toolResponse() looks at the result first, so the error
// counts only while the result is empty.
McpServer::ToolAnswer toolError(Json error)
{
    McpServer::ToolAnswer answer;
    answer.error = std::move(error);
    return answer;
}

McpServer::ToolAnswer toolResult(McpToolResult result)
{
    McpServer::ToolAnswer answer;
    answer.result = std::move(result);
    return answer;
}

// Used for exceptions that guarded() does not turn into error results: these become a JSON-RPC
// internal error instead of a result with isError.
Json toolFailure(const Json &id, const QString &name, const std::exception_ptr &failure)
{
    return jsonRpcError(id, jsonrpc::kInternalError,
                        QStringLiteral("Tool ") + name + QStringLiteral(" failed: ") + errorText(failure, QStringLiteral("unknown error")));
}

Json toolResponse(const Json &id, McpServer::ToolAnswer answer)
{
    // The result is moved so that the rvalue toJson() takes the structured content out instead of
    // copying it.
    return answer.result ? jsonRpcResult(id, std::move(*answer.result).toJson()) : std::move(answer.error);
}

} // namespace

McpServer::McpServer(QString instructions, McpDeviceLock &deviceLock)
    : m_instructions(std::move(instructions)), m_deviceLock(deviceLock)
{
}

void McpServer::registerTool(McpTool tool)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // The name is checked before anything changes, so a refused tool leaves the registry and the
    // caches as they were.
    if (!pattern.match(tool.name).hasMatch())
        throw KelzoException(QStringLiteral("MCP tool name \"%1\" must match ^[A-Za-z0-9_-]{1,64}$").arg(tool.name));
    // Every call, bare or through the meta tools, meets the schema's argument
    // types before the handler reads anything.
    if (std::vector<McpTypedArgument> typed = mcpTypedArguments(tool.inputSchema); tool.handler && !typed.empty()) {
        // The copy is taken while tool.handler is still the original. The wrapper below calls the
        // copy's handler; going through the registered tool instead, it would call itself without
        // end.
        auto checked = std::make_shared<const McpTool>(tool);
        tool.handler = [checked, typed = std::move(typed)](Json arguments, McpCall call) {
            // This runs as part of the handler and so inside guarded(): a McpToolException raised
            // here becomes an error result, and the tool's own handler is not entered.
            mcpRefuseMistypedArguments(*checked, typed, arguments);
            return checked->handler(std::move(arguments), std::move(call));
        };
    }
    // A replacement needs this as much as a new tool does, because a tool's description or schema
    // can change while its name stays the same.
    m_toolsListResult.clear();
    m_progressiveDisclosure.reset();
    ++m_toolsVersion;
    const auto it = m_toolIndex.constFind(tool.name);
    if (it != m_toolIndex.constEnd()) {
        // The replaced tool keeps its slot, so the positions stored in m_toolIndex stay right.
        m_tools[*it] = std::move(tool);
        return;
    }
    // The size before the append is the position the new tool is about to get, so the index entry
    // has to be written before push_back.
    m_toolIndex.insert(tool.name, m_tools.size());
    m_tools.push_back(std::move(tool));
}

void McpServer::registerResource(McpResource resource)
{
    putInPlace(m_resources, std::move(resource), &resourceKey);
}

void McpServer::registerPrompt(McpPrompt prompt)
{
    putInPlace(m_prompts, std::move(prompt), &promptKey);
}

// The pointer leads into m_tools, and registering the same name again overwrites what it points
// at. Code that suspends should copy what it needs first, as callTool() does with the handler.
const McpTool *McpServer::findTool(const QString &name) const
{
    const auto it = m_toolIndex.constFind(name);
    return it == m_toolIndex.constEnd() ? nullptr : &m_tools[*it];
}

std::vector<const McpTool *> McpServer::listedTools() const
{
    std::vector<const McpTool *> listed;
    // Hot names that are not registered are skipped, and the order is that of the sorted names,
    // not of registration.
    for (const QString &name : mcpHotToolNamesSorted()) {
        if (const McpTool *tool = findTool(name))
            listed.push_back(tool);
    }
    // With no hot tool registered, the whole registry is listed. progressiveDisclosureActive() is
    // false in that case, so each tool listed this way can also be called directly.
    if (listed.empty()) {
        for (const McpTool &tool : m_tools)
            listed.push_back(&tool);
    }
    return listed;
}

// Extended tools are refused in direct calls only when another way to them exists: both invoke
// wrappers have to be registered, and at least one hot tool. The optional keeps a false outcome
// too, so the search runs once until the next registerTool().
bool McpServer::progressiveDisclosureActive() const
{
    if (m_progressiveDisclosure)
        return *m_progressiveDisclosure;
    bool active = false;
    if (findTool(QStringLiteral("mcp_invoke_tool")) && findTool(QStringLiteral("mcp_invoke_readonly_tool"))) {
        const QStringList hot = mcpHotToolNamesSorted();
        active = std::any_of(hot.begin(), hot.end(), [this](const QString &name) { return findTool(name) != nullptr; });
    }
    m_progressiveDisclosure = active;
    return active;
}

const QByteArray &McpServer::toolsListResultBytes() const
{
    // Empty bytes mean not built yet. Even a server without tools encodes to {"tools":[]}, so a
    // built list cannot be taken for a missing one. If dump() throws, the cache stays empty and
    // the next call tries again.
    if (m_toolsListResult.isEmpty()) {
        Json list = Json::array();
        for (const McpTool *tool : listedTools())
            list.push_back(tool->toJson());
        m_toolsListResult = QByteArray::fromStdString(Json{{"tools", std::move(list)}}.dump());
    }
    return m_toolsListResult;
}

std::optional<QByteArray> McpServer::prebuiltResponse(const Json &request) const
{
    const std::optional<QByteArrayList> parts = prebuiltResponseParts(request);
    if (!parts)
        return std::nullopt;
    return parts->join();
}

// Nullopt means that the request needs the ordinary path, not that it has no answer. Only a valid
// tools/list without a cursor is served here.
std::optional<QByteArrayList> McpServer::prebuiltResponseParts(const Json &request) const
{
    // Validation has to come before the method is read: at() and get_ref() throw when the method
    // is absent or not a string.
    if (!request.is_object() || validateRequest(request))
        return std::nullopt;
    if (request.at("method").get_ref<const std::string &>() != "tools/list")
        return std::nullopt;
    const auto params = request.find("params");
    if (params != request.end() && params->is_object()) {
        const auto cursor = params->find("cursor");
        // A null cursor counts as none. Any other cursor is left to answer(), which refuses it as
        // unsupported pagination.
        if (cursor != params->end() && !cursor->is_null())
            return std::nullopt;
    }
    try {
        const auto id = request.find("id");
        return encodedResultParts(id == request.end() ? Json() : *id, toolsListResultBytes());
    } catch (const std::exception &) {
        // The ordinary path reports what cannot be encoded.
        return std::nullopt;
    }
}

// The names that toolCall() and callTool() run under the device lock. The match is exact, and a
// tool missing from the set runs without the lock, so a new or renamed tool that must not overlap
// with others on the same device needs its name here.
bool McpServer::isDeviceSerialized(const QString &name)
{
    static const QSet<QString> names{
        "kv2_list_devices", "kv2_get_device", "kv2_get_layout", "kv2_list_pages", "kv2_get_layout_metrics",
        "kv2_review_layout", "kv2_add_page", "kv2_add_component", "kv2_update_component", "kv2_remove_component",
        "kv2_batch_remove_components", "kv2_list_commands", "kv2_get_command", "kv2_add_command",
        "kv2_batch_add_commands", "kv2_update_command", "kv2_delete_command", "kv2_execute_command",
        "kv2_get_execution_state", "kv2_save_layout", "kv2_transfer_layout_media",
        "kv2_export_layout_portable_file", "kv2_update_layout", "kv2_update_page", "kv2_delete_page",
        "kv2_list_variables", "kv2_get_variable", "kv2_set_variable", "kv2_add_variable", "kv2_delete_variable",
        "kv2_add_macro", "kv2_update_macro", "kv2_delete_macro", "kv2_batch_upsert_macros",
        "kv2_add_command_folder", "kv2_delete_command_folder", "kv2_add_device", "kv2_update_device",
        "kv2_delete_device", "kv2_list_groups", "kv2_get_group", "kv2_create_component_grid",
        "kv2_compose_matrix_page", "kv2_list_page_templates", "kv2_apply_page_template",
        "kv2_seed_dropdown_selection", "kv2_batch_update_components", "kv2_batch_add_components",
        "kv2_batch_nudge_components", "kv2_inspect_components", "kv2_add_group", "kv2_update_group",
        "kv2_remove_group", "kv2_add_component_to_group", "kv2_remove_component_from_group",
        "kv2_execute_group_command", "kv2_list_design_targets", "kv2_scale_layout", "kv2_apply_review_fixes",
        "kv2_verify_layout", "kv2_list_component_presets", "kv2_insert_component_preset", "kv2_list_layout_kits",
        "kv2_get_layout_kit", "kv2_import_layout_kit",
        // The Dante tools that change a controller's session.
        "dante_apply_preset", "dante_set_routes", "dante_save_preset"};
    return names.contains(name);
}

// For callers that want JSON values: the batch is encoded and then parsed back. Requests that ask
// for no answer leave no trace, so two pings with ids and one notifications/initialized give two
// responses, and the list can be empty.
QCoro::Task<QList<Json>> McpServer::handle(QList<Json> requests, McpCall call)
{
    const QByteArrayList parts = co_await respondBatch(std::move(requests), std::move(call));
    const QByteArray body = parts.join();
    Json array = Json::parse(body.constData(), body.constData() + body.size());
    QList<Json> responses;
    for (Json &response : array)
        responses.append(std::move(response));
    co_return responses;
}

namespace {

// A batch's answer as it is put together: its parts and their size.
class BatchAnswer
{
public:
    // The opening bracket is already in the parts, which is why m_size starts at 1 and why add()
    // takes more than one part as the sign that a comma is due.
    BatchAnswer() { m_parts.append(QByteArrayLiteral("[")); }
    bool fits(const QByteArrayList &answer) const
    {
        // The 2 stands for a comma and the closing bracket. With 11 bytes so far, an answer of 5
        // needs 11 + 5 + 2 = 18. The first answer gets no comma, so for it the check asks for one
        // byte more than is used.
        return m_size + sizeOf(answer) + 2 <= McpServer::kMaxBatchAnswerBytes;
    }
    // Adds without checking the limit; respondBatch() asks fits() before it adds a request's own
    // answer.
    void add(QByteArrayList answer)
    {
        if (m_parts.size() > 1) {
            m_parts.append(QByteArrayLiteral(","));
            ++m_size;
        }
        m_size += sizeOf(answer);
        m_parts.append(std::move(answer));
    }
    // Moves the parts out, so the object is spent after this call.
    QByteArrayList finish()
    {
        m_parts.append(QByteArrayLiteral("]"));
        return std::move(m_parts);
    }

private:
    static qint64 sizeOf(const QByteArrayList &parts)
    {
        qint64 size = 0;
        for (const QByteArray &part : parts)
            size += part.size();
        return size;
    }

    QByteArrayList m_parts;
    qint64 m_size = 1;
};

// What a request of a batch whose answer is full gives instead of its own
// answer, when it asks for one at all: an error that says why.
std::optional<QByteArrayList> batchFullAnswer(const Json &request, bool ran)
{
    // A request that is no object, or whose id is absent or null, gets no error either, just as a
    // notification gets no answer.
    const Json id = request.is_object() ? request.value("id", Json()) : Json();
    if (id.is_null())
        return std::nullopt;
    // The two texts differ because the client acts on them differently: a request that was not run
    // can simply be sent again, while repeating one that ran does its work a second time.
    const QString why = QStringLiteral("The answer to this batch would pass %1 bytes; ").arg(McpServer::kMaxBatchAnswerBytes)
                        + (ran ? QStringLiteral("this request ran, but its answer is left out. Ask for it on its own.")
                               : QStringLiteral("this request was not run. Send it on its own or in a smaller batch."));
    QByteArrayList parts;
    parts.append(QByteArray::fromStdString(jsonRpcError(id, jsonrpc::kInternalError, why).dump()));
    return parts;
}

// The request's id alone, built outside the coroutine (GCC 12 and braced
// lists in coroutines).
Json idOnly(const Json &request)
{
    // For a request that is no object the result is {}, which batchFullAnswer() reads as having no
    // id.
    Json kept = Json::object();
    if (request.is_object())
        kept["id"] = request.value("id", Json());
    return kept;
}

// Nullopt stays nullopt, so a notification is not mistaken for an answer of zero bytes, which
// would leave a stray comma in the array.
std::optional<QByteArrayList> partsOf(std::optional<QByteArray> bytes)
{
    if (!bytes)
        return std::nullopt;
    QByteArrayList parts;
    parts.append(std::move(*bytes));
    return parts;
}

} // namespace

// Requests run one after another in the order given, each awaited before the next starts, so a
// later request sees what an earlier one did. A lost connection ends the loop, and the parts
// gathered so far are still closed into a whole array.
QCoro::Task<QByteArrayList> McpServer::respondBatch(QList<Json> requests, McpCall call)
{
    BatchAnswer batch;
    // Once set, this stays set: after one answer that does not fit, no later request is run, even
    // one whose answer would be small.
    bool full = false;
    for (Json &request : requests) {
        // Nobody reads the answer of a connection lost: nothing more starts.
        if (call.lost())
            break;
        std::optional<QByteArrayList> answer;
        if (full) {
            answer = batchFullAnswer(request, false);
        } else {
            // The prebuilt path only reads the request, so the id is still there if the answer
            // turns out not to fit.
            answer = prebuiltResponseParts(request);
            if (!answer) {
                // The id stays readable for a refusal of its answer.
                Json ran = idOnly(request);
                std::optional<QByteArray> bytes = co_await respond(std::move(request), call);
                answer = partsOf(std::move(bytes));
                // The request was moved into respond(), so the saved id is put back for
                // batchFullAnswer() to find.
                request = std::move(ran);
            }
            if (answer && !batch.fits(*answer)) {
                // What it did stays done; only its answer is left out.
                full = true;
                answer = batchFullAnswer(request, true);
            }
        }
        if (answer)
            batch.add(std::move(*answer));
    }
    co_return batch.finish();
}

namespace {

// The id is null when the request has none, params is always an object, and toolName stays empty
// unless params has a string "name".
struct RequestParts {
    Json id;
    QString method;
    Json params;
    QString toolName;
};

// Takes the params out of the request rather than copying them.
RequestParts requestParts(Json &request)
{
    // Expects a validated request, since at("method") throws without one. Params of another type,
    // such as an array, count as {}.
    RequestParts parts;
    parts.id = request.value("id", Json());
    parts.method = QString::fromStdString(request.at("method").get<std::string>());
    const auto params = request.find("params");
    parts.params = params != request.end() && params->is_object() ? std::move(*params) : Json::object();
    const auto name = parts.params.find("name");
    if (name != parts.params.end() && name->is_string())
        parts.toolName = QString::fromStdString(name->get<std::string>());
    return parts;
}

} // namespace

QCoro::Task<std::optional<Json>> McpServer::dispatch(Json request, McpCall call)
{
    // A value here is the finished error response, which is returned as it is. A nullopt from
    // dispatch() means that nothing is to be sent.
    std::optional<Json> invalid = validateRequest(request);
    if (invalid)
        co_return invalid;
    RequestParts parts = requestParts(request);
    if (parts.method == QLatin1String("tools/call")) {
        ToolAnswer answer = co_await toolCall(parts.id, std::move(parts.params), parts.toolName, std::move(call));
        co_return toolResponse(parts.id, std::move(answer));
    }
    if (parts.method == QLatin1String("resources/read")) {
        Json response = co_await handleResourceRead(parts.id, parts.params);
        co_return response;
    }
    co_return answer(parts.id, parts.method, parts.params);
}

QCoro::Task<std::optional<QByteArray>> McpServer::respond(Json request, McpCall call)
{
    // Everything but a valid tools/call goes to dispatch(), which validates again and so produces
    // the error for a malformed request. Tool calls are handled here so that a result the tool
    // encoded itself can be sent without being parsed and dumped again.
    if (!request.is_object() || validateRequest(request)
        || request.at("method").get_ref<const std::string &>() != "tools/call") {
        std::optional<Json> response = co_await dispatch(std::move(request), std::move(call));
        if (!response)
            co_return std::nullopt;
        co_return QByteArray::fromStdString(response->dump());
    }
    RequestParts parts = requestParts(request);
    ToolAnswer answer = co_await toolCall(parts.id, std::move(parts.params), parts.toolName, std::move(call));
    // The bytes win over the fields when both are set, so they have to match the fields or be
    // dropped by whoever changed those.
    if (answer.result && answer.result->encoded)
        co_return encodedResultResponse(parts.id, *answer.result->encoded);
    co_return QByteArray::fromStdString(toolResponse(parts.id, std::move(answer)).dump());
}

// The arguments are taken by value because a coroutine can outlive its caller's expressions: a
// reference could dangle after the first suspension, for instance while the call waits for its
// devices.
QCoro::Task<McpServer::ToolAnswer> McpServer::toolCall(Json id, Json params, QString name, McpCall call)
{
    ToolAnswer answer;
    if (isDeviceSerialized(name)) {
        const auto args = params.find("arguments");
        // The ids are read before params is moved into the closure below. A call without arguments
        // names no device and passes an empty list.
        const QStringList deviceIds = args != params.end() ? McpDeviceLock::serializedDeviceIds(*args) : QStringList();
        // Named rather than a temporary of the awaited call, whose
        // destruction GCC 12 gets wrong in coroutines.
        std::function<QCoro::Task<ToolAnswer>()> locked = [this, id, params = std::move(params), call]() {
            return answerToolCall(id, params, call);
        };
        // A call whose connection is lost while it waits for its devices
        // leaves the line and runs nothing; one that holds them lets go when
        // its tool has stopped, at the tool's next cancel point.
        try {
            answer = co_await m_deviceLock.run<ToolAnswer>(deviceIds, std::move(locked), call.connectionLost);
        } catch (const McpDeviceLock::CallerGone &) {
            answer = toolResult(McpToolResult::text(kClientGone, true));
        }
    } else {
        // No lock is involved, so params and call can be moved; the closure above keeps its own
        // and passes copies.
        answer = co_await answerToolCall(id, std::move(params), std::move(call));
    }
    // Most tools leave nothing to finish: no further coroutine for them.
    if (answer.result && answer.result->finish)
        answer = co_await completeToolCall(std::move(id), std::move(name), std::move(answer));
    co_return answer;
}

// Coroutine bodies here build no braced JSON lists: GCC 12 mishandles the
// lifetime of initializer lists inside coroutines. Plain functions build them.
std::optional<Json> McpServer::answer(const Json &id, const QString &method, const Json &params) const
{
    if (method == QLatin1String("initialize")) {
        // Clients are told not to expect a notification when a list changes.
        const Json listChanged{{"listChanged", false}};
        return jsonRpcResult(
            id, Json{{"protocolVersion", kMcpProtocolVersion},
                     {"capabilities", Json{{"tools", listChanged}, {"resources", listChanged}, {"prompts", listChanged}}},
                     {"serverInfo", Json{{"name", kName}, {"version", kVersion}}},
                     {"instructions", m_instructions}});
    }
    if (method == QLatin1String("ping"))
        return jsonRpcResult(id, Json::object());
    if (method == QLatin1String("tools/list")) {
        const auto cursor = params.find("cursor");
        if (cursor != params.end() && !cursor->is_null())
            return jsonRpcError(id, jsonrpc::kInvalidParams, QStringLiteral("cursor pagination is not supported"));
        // The cached bytes are parsed back for callers that need a JSON value; batches send the
        // bytes directly through prebuiltResponseParts().
        return jsonRpcResult(id, Json::parse(toolsListResultBytes().constData(),
                                             toolsListResultBytes().constData() + toolsListResultBytes().size()));
    }
    if (method == QLatin1String("resources/list")) {
        Json list = Json::array();
        for (const McpResource &resource : m_resources)
            list.push_back(resource.toJson());
        return jsonRpcResult(id, Json{{"resources", std::move(list)}});
    }
    if (method == QLatin1String("resources/subscribe") || method == QLatin1String("resources/unsubscribe")
        || method == QLatin1String("completion/complete"))
        return jsonRpcError(id, jsonrpc::kMethodNotFound, method + QStringLiteral(" is not supported by this server"));
    if (method == QLatin1String("prompts/list")) {
        Json list = Json::array();
        for (const McpPrompt &prompt : m_prompts)
            list.push_back(prompt.toListJson());
        return jsonRpcResult(id, Json{{"prompts", std::move(list)}});
    }
    if (method == QLatin1String("prompts/get"))
        return handlePromptGet(id, params);
    // These are accepted and get no answer, even if they carry an id.
    if (method == QLatin1String("notifications/initialized") || method == QLatin1String("notifications/cancelled")
        || method == QLatin1String("notifications/progress"))
        return std::nullopt;
    // An unknown method without an id is a notification, which JSON-RPC leaves unanswered; with an
    // id it gets the error below.
    if (id.is_null())
        return std::nullopt;
    return jsonRpcError(id, jsonrpc::kMethodNotFound, QStringLiteral("Method not found: ") + method);
}

// Awaits the work and turns the two tool exceptions into error results. Any other exception passes
// on to the caller: answerToolCall() and completeToolCall() make it a JSON-RPC error, while
// callTool() lets it through.
template <typename Work>
QCoro::Task<McpToolResult> McpServer::guarded(Work work)
{
    // No co_return inside the try: GCC 12 mis-unwinds a coroutine that
    // returns from within a try block when the awaited call throws.
    std::optional<McpToolResult> result;
    try {
        // The work is a parameter and so lives in this coroutine's frame until the awaited task
        // ends. A handler written as a coroutine lambda needs its captures for that long.
        result = co_await work();
    } catch (const McpToolException &e) {
        result = e.toToolResult();
    } catch (const McpAppContextException &e) {
        result = e.toToolResult();
    }
    co_return std::move(*result);
}

// This is a plain function that returns a task, so the check for a lost connection is made at the
// call itself, before the handler is touched. finished() serves there only to wrap a ready result
// in a task.
QCoro::Task<McpToolResult> McpServer::runHandler(McpToolHandler handler, Json arguments, McpCall call)
{
    // A call that waited for its device while its connection was lost starts
    // nothing. One whose client only ended its stream is still answered: a
    // long tool stops at its own cancel points.
    if (call.lost())
        return finished(McpToolResult::text(kClientGone, true));
    // The handler is called inside the guard, so one that throws before it
    // returns a task is caught too.
    return guarded([handler = std::move(handler), arguments = std::move(arguments), call = std::move(call)]() mutable {
        return handler(std::move(arguments), std::move(call));
    });
}

// Loops because the result of a finish step may bring a finish step of its own. A tool exception
// thrown in a step becomes an error result without a further step, which ends the loop.
QCoro::Task<McpToolResult> McpServer::finished(McpToolResult result)
{
    while (result.finish) {
        std::function<QCoro::Task<McpToolResult>()> finish = std::move(result.finish);
        result = co_await guarded(std::move(finish));
    }
    co_return result;
}

QCoro::Task<McpServer::ToolAnswer> McpServer::answerToolCall(Json id, Json params, McpCall call)
{
    const auto nameIt = params.find("name");
    // The toolName that toolCall() received is empty for a missing or non-string name; this check
    // is what reports it to the client.
    if (nameIt == params.end() || !nameIt->is_string())
        co_return toolError(jsonRpcError(id, jsonrpc::kInvalidParams, QStringLiteral("tools/call: \"name\" must be a string")));
    const QString name = QString::fromStdString(nameIt->get<std::string>());
    const McpTool *tool = findTool(name);
    if (!tool)
        co_return toolError(jsonRpcError(id, jsonrpc::kInvalidParams, unknownToolMessage(name)));
    // Applies to direct calls only. An extended read-only tool is pointed to
    // mcp_invoke_readonly_tool, any other to mcp_invoke_tool.
    if (progressiveDisclosureActive() && !mcpToolIsHot(name)) {
        const QString route = tool->readOnlyHint ? QStringLiteral("mcp_invoke_readonly_tool")
                                                 : QStringLiteral("mcp_invoke_tool (confirm_tool must equal name)");
        co_return toolError(jsonRpcError(id, jsonrpc::kInvalidParams,
                                         QStringLiteral("Extended tool \"%1\" is omitted from tools/list — call via %2. "
                                                        "Discover with mcp_search_tools → mcp_describe_tool.")
                                             .arg(name, route)));
    }
    // Absent and null arguments both become {}, so a handler always gets an object from here; an
    // array or a string is refused.
    Json arguments = Json::object();
    const auto argsIt = params.find("arguments");
    if (argsIt != params.end() && !argsIt->is_null()) {
        if (!argsIt->is_object())
            co_return toolError(jsonRpcError(id, jsonrpc::kInvalidParams,
                                             QStringLiteral("tools/call: \"arguments\" must be an object when present")));
        arguments = std::move(*argsIt);
    }
    std::exception_ptr failure;
    std::optional<McpToolResult> result;
    try {
        // runHandler() takes the handler by value, so registering the tool again while this call
        // is suspended does not disturb the running one.
        result = co_await runHandler(tool->handler, std::move(arguments), std::move(call));
    } catch (...) {
        failure = std::current_exception();
    }
    // Either the result or the failure is set: an empty result means that the handler ended with
    // an exception other than the two that guarded() turns into results.
    if (result)
        co_return toolResult(std::move(*result));
    co_return toolError(toolFailure(id, name, failure));
}

QCoro::Task<McpServer::ToolAnswer> McpServer::completeToolCall(Json id, QString name, ToolAnswer answer)
{
    if (!answer.result || !answer.result->finish)
        co_return answer;
    McpToolResult pending = std::move(*answer.result);
    // The result is emptied before the finish step runs, so that finding it still empty afterwards
    // means the step threw.
    answer.result.reset();
    std::exception_ptr failure;
    try {
        answer.result = co_await finished(std::move(pending));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!answer.result)
        answer.error = toolFailure(id, name, failure);
    co_return answer;
}

// Runs a tool for code inside the program. Unlike a client's tools/call it throws McpToolException
// for an unknown name, skips the hot check and lets unexpected exceptions through. The result
// comes back with its finish steps done and its fields filled, even when the tool gave only bytes.
QCoro::Task<McpToolResult> McpServer::callTool(QString name, Json arguments, McpCall call)
{
    const McpTool *tool = findTool(name);
    if (!tool)
        throw McpToolException(unknownToolMessage(name));
    // The handler is copied before the first suspension and the tool pointer is not used after it,
    // so a registration during the wait does no harm.
    McpToolHandler handler = tool->handler;
    McpToolResult result;
    if (!isDeviceSerialized(name)) {
        result = co_await runHandler(std::move(handler), std::move(arguments), std::move(call));
    } else {
        // The ids have to be read before the arguments are moved into the closure.
        const QStringList ids = McpDeviceLock::serializedDeviceIds(arguments);
        const std::shared_ptr<const SignalLatch> lost = call.connectionLost;
        std::function<QCoro::Task<McpToolResult>()> locked = [handler = std::move(handler),
                                                              arguments = std::move(arguments), call]() {
            return runHandler(handler, arguments, call);
        };
        try {
            result = co_await m_deviceLock.run<McpToolResult>(ids, std::move(locked), lost);
        } catch (const McpDeviceLock::CallerGone &) {
            // The connection was lost while the call waited in line. The tool did not run, and the
            // caller gets an error result rather than an exception.
            result = McpToolResult::text(kClientGone, true);
        }
    }
    // Finish steps run after the lock is released, in the same order as in toolCall().
    result = co_await finished(std::move(result));
    // The caller may look into the fields, so a result held only as bytes is read back; for other
    // results this does nothing.
    result.materialize();
    co_return result;
}

QCoro::Task<Json> McpServer::handleResourceRead(Json id, Json params)
{
    const auto uriIt = params.find("uri");
    if (uriIt == params.end() || !uriIt->is_string())
        co_return jsonRpcError(id, jsonrpc::kInvalidParams, QStringLiteral("resources/read: \"uri\" must be a string"));
    const QString uri = QString::fromStdString(uriIt->get<std::string>());
    // The reader is copied out of the registry, so the read does not depend on m_resources while
    // it is suspended. A resource registered without a reader is reported as unknown.
    std::function<QCoro::Task<QString>()> reader;
    for (const McpResource &resource : m_resources) {
        if (resource.uri == uri)
            reader = resource.reader;
    }
    if (!reader)
        co_return jsonRpcError(id, jsonrpc::kInvalidParams, QStringLiteral("Unknown resource: ") + uri);
    std::exception_ptr failure;
    // The optional tells an empty text, which is a valid answer, from a read that threw.
    std::optional<QString> text;
    try {
        text = co_await reader();
    } catch (...) {
        failure = std::current_exception();
    }
    if (text)
        co_return resourceContents(id, uri, *text);
    co_return jsonRpcError(id, jsonrpc::kInternalError,
                           QStringLiteral("Reading ") + uri + QStringLiteral(" failed: ") + errorText(failure, QStringLiteral("unknown error")));
}

Json McpServer::handlePromptGet(const Json &id, const Json &params) const
{
    const auto nameIt = params.find("name");
    // The string check has to precede get_ref(), which throws for another type.
    if (nameIt == params.end() || !nameIt->is_string() || nameIt->get_ref<const std::string &>().empty())
        return jsonRpcError(id, jsonrpc::kInvalidParams, QStringLiteral("prompts/get: \"name\" must be a non-empty string"));
    const QString name = QString::fromStdString(nameIt->get<std::string>());
    const McpPrompt *prompt = nullptr;
    // The names are gathered on the way so that the error for an unknown prompt can tell the agent
    // which ones exist.
    QStringList known;
    for (const McpPrompt &p : m_prompts) {
        known.append(p.name);
        if (p.name == name)
            prompt = &p;
    }
    if (!prompt)
        return jsonRpcError(id, jsonrpc::kInvalidParams,
                            QStringLiteral("Unknown prompt: %1 (known: %2)").arg(name, known.join(QStringLiteral(", "))));
    Json arguments = Json::object();
    const auto argsIt = params.find("arguments");
    if (argsIt != params.end() && !argsIt->is_null()) {
        if (!argsIt->is_object())
            return jsonRpcError(id, jsonrpc::kInvalidParams,
                                QStringLiteral("prompts/get: \"arguments\" must be an object when present"));
        arguments = *argsIt;
    }
    for (const Json &declared : prompt->arguments) {
        // Only declarations that are objects with "required" set to true are enforced; those
        // without a name are skipped as well.
        if (!declared.is_object() || declared.value("required", false) != true)
            continue;
        const QString argName = jsonText(declared, "name");
        if (argName.isEmpty())
            continue;
        const auto given = arguments.find(argName.toStdString());
        // Absent, null and "" all count as missing, while 0 and false count as given.
        const bool missing = given == arguments.end() || given->is_null()
                             || (given->is_string() && given->get_ref<const std::string &>().empty());
        if (missing)
            return jsonRpcError(id, jsonrpc::kInvalidParams,
                                QStringLiteral("prompts/get: missing required argument \"%1\"").arg(argName));
    }
    // The prompt's handler runs inside toGetJson(), so a standard exception from it becomes an
    // internal error that names the prompt.
    try {
        return jsonRpcResult(id, prompt->toGetJson(arguments));
    } catch (const std::exception &e) {
        return jsonRpcError(id, jsonrpc::kInternalError,
                            QStringLiteral("Prompt ") + name + QStringLiteral(" failed: ") + errorText(e));
    }
}

} // namespace kelzo
