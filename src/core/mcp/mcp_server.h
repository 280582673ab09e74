#pragma once

// The protocol heart of the agent server: registries of tools, resources and
// prompts, the answer to every MCP method, and tool calls under the
// per-device lock. Built whole by the composition and not changed afterwards.
#include "core/mcp/mcp_protocol.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <optional>
#include <vector>

namespace kelzo {

class McpDeviceLock;

class McpServer
{
public:
    static inline const QString kName = QStringLiteral("kelzo-control");
    static inline const QString kVersion = QStringLiteral("0.3.0");

    // Device-serialized tool calls take their keys from deviceLock.
    McpServer(QString instructions, McpDeviceLock &deviceLock);

    const QString &instructions() const { return m_instructions; }

    // Throws KelzoException for a name outside ^[A-Za-z0-9_-]{1,64}$. A name
    // registered again keeps its place and takes the new definition.
    void registerTool(McpTool tool);
    void registerResource(McpResource resource);
    void registerPrompt(McpPrompt prompt);

    const std::vector<McpTool> &tools() const { return m_tools; }
    // Moves on whenever a tool is registered: what was built from the tools
    // before is stale.
    quint64 toolsVersion() const { return m_toolsVersion; }
    const std::vector<McpResource> &resources() const { return m_resources; }
    const std::vector<McpPrompt> &prompts() const { return m_prompts; }
    const McpTool *findTool(const QString &name) const;
    // The hot tools in name order, or every tool when no hot one is registered.
    std::vector<const McpTool *> listedTools() const;
    bool progressiveDisclosureActive() const;
    static bool isDeviceSerialized(const QString &name);

    // The most requests one batch may hold, and the most bytes its answer
    // may take.
    static constexpr int kMaxBatchRequests = 100;
    static constexpr qint64 kMaxBatchAnswerBytes = 16 * 1024 * 1024;

    // The responses to one body's requests, in order, without the requests
    // that get none, as respondBatch gives them. Never throws for anything a
    // request contains. A call whose connection is lost starts no further
    // request, nor a tool still waiting for its device; a tool already running
    // hears it at its next cancel point, as it does when its client only ended
    // its stream.
    QCoro::Task<QList<Json>> handle(QList<Json> requests, McpCall call = {});
    // The same as the parts of one JSON array, "[", the responses as respond()
    // encodes them (a constant answer as its kept bytes, shared) with ","
    // between them, and "]". The response that would take the answer past
    // kMaxBatchAnswerBytes is replaced by an error that says so, and the
    // requests after it are not run but answered the same way.
    QCoro::Task<QByteArrayList> respondBatch(QList<Json> requests, McpCall call = {});
    QCoro::Task<std::optional<Json>> dispatch(Json request, McpCall call = {});
    // The same response encoded, as dispatch's response dumps to; a tool
    // result that carries its own encoding goes out as those bytes. Nothing
    // for a request that gets no response.
    QCoro::Task<std::optional<QByteArray>> respond(Json request, McpCall call = {});
    // The encoded response to a request whose answer does not depend on the
    // server's state beyond its registries (tools/list without a cursor), the
    // same bytes dispatch's response dumps to; nothing for any other request.
    std::optional<QByteArray> prebuiltResponse(const Json &request) const;
    // The same in parts to be sent in order; the kept bytes are shared, not copied.
    std::optional<QByteArrayList> prebuiltResponseParts(const Json &request) const;

    // In-process call used by the meta tools: no hot-set check; tool errors
    // become error results; an unknown name raises McpToolException; other
    // failures reach the caller. `call` is the meta tool's own.
    QCoro::Task<McpToolResult> callTool(QString name, Json arguments, McpCall call = {});

    // One tools/call before it is written: the tool's result, or the error
    // response.
    struct ToolAnswer {
        std::optional<McpToolResult> result;
        Json error;
    };

private:
    std::optional<Json> answer(const Json &id, const QString &method, const Json &params) const;
    // {"tools": [...]} encoded, built on first use after the tools changed.
    const QByteArray &toolsListResultBytes() const;
    // Under the device lock when the tool is serialized; what the tool left
    // to finish runs after the lock is released.
    QCoro::Task<ToolAnswer> toolCall(Json id, Json params, QString name, McpCall call);
    QCoro::Task<ToolAnswer> answerToolCall(Json id, Json params, McpCall call);
    QCoro::Task<ToolAnswer> completeToolCall(Json id, QString name, ToolAnswer answer);
    QCoro::Task<Json> handleResourceRead(Json id, Json params);
    Json handlePromptGet(const Json &id, const Json &params) const;
    static QCoro::Task<McpToolResult> runHandler(McpToolHandler handler, Json arguments, McpCall call);
    // Tool errors become error results; other failures reach the caller.
    template <typename Work>
    static QCoro::Task<McpToolResult> guarded(Work work);
    static QCoro::Task<McpToolResult> finished(McpToolResult result);

    QString m_instructions;
    McpDeviceLock &m_deviceLock;
    std::vector<McpTool> m_tools;
    QHash<QString, size_t> m_toolIndex;
    // What the tools decide on every request, kept until a tool is registered.
    mutable QByteArray m_toolsListResult;
    quint64 m_toolsVersion = 0;
    mutable std::optional<bool> m_progressiveDisclosure;
    std::vector<McpResource> m_resources;
    std::vector<McpPrompt> m_prompts;
};

} // namespace kelzo
