// The layout domain's reference resources: the device list, two pointers to
// the tools that read one device's layout, the design contract, the start
// guide, the playbook, the group template grammar and the field catalogue.
// Every read builds its text anew.
#include "core/mcp/layout/kv2_tools.h"

#include "core/mcp/layout/honored_fields.h"
#include "core/mcp/layout/kv2_guidance.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

namespace kelzo {

namespace {

// Shared by the readers that hold Json, so a change of output format here reaches the device,
// design, easy-mode, playbook and grammar texts together. The two placeholder texts and the field
// catalogue are already QString and bypass it.
QString resCompact(const Json &value)
{
    return toJsonText(value);
}

// The C strings are decoded as UTF-8, which the descriptions below need for characters such as →
// and —. The reader is only stored here; nothing is built or fetched until it is called.
McpResource resResource(const char *uri, const char *name, const char *description, std::function<QCoro::Task<QString>()> reader)
{
    McpResource out;
    out.uri = QString::fromUtf8(uri);
    out.name = QString::fromUtf8(name);
    out.description = QString::fromUtf8(description);
    out.mimeType = QStringLiteral("application/json");
    out.reader = std::move(reader);
    return out;
}

// A fixed text, read without waiting on anything.
std::function<QCoro::Task<QString>()> fixed(QString (*build)())
{
    // The function pointer sits in the closure, not in the coroutine's frame, so the std::function
    // returned here must stay alive until the task has read it. The body never awaits; it is a
    // coroutine only to fit the reader type.
    return [build]() -> QCoro::Task<QString> { co_return build(); };
}

// The <id> is literal text that nothing fills in. A reader takes no arguments, so it can't know
// which device is meant and can only name the tool that does take one.
QString resLayoutPlaceholderText()
{
    return QStringLiteral("Use the get_layout tool with device_id <id> to fetch a layout.");
}

QString resPagesPlaceholderText()
{
    return QStringLiteral("Use the list_pages tool with device_id <id> for a specific device.");
}

QString resDesignContractText()
{
    return resCompact(kv2DesignContract());
}

QString resEasyModeText()
{
    return resCompact(kv2EasyModeGuide());
}

QString resGrammarText()
{
    return resCompact(kv2GroupTemplateGrammar());
}

// The text comes ready made, so running it through resCompact would encode a finished document a
// second time.
QString resLayoutFieldsText()
{
    return layoutFieldsDocumentText();
}

} // namespace

void registerKv2Resources(McpServer &server, LayoutMcpBridge *bridge)
{
    // The lambda keeps the raw bridge pointer, so the bridge has to outlive this registration. The
    // same holds for the playbook reader below; the other readers capture no bridge.
    server.registerResource(resResource("kelzo://kv2/devices", "Device list", "All devices (id, name, host, layout name).",
                                     [bridge]() -> QCoro::Task<QString> {
                                         // The rows are awaited into a local first, so
                                         // serialization starts only once the complete list has
                                         // arrived.
                                         const Json rows = co_await bridge->listDevices();
                                         co_return resCompact(rows);
                                     }));
    // The underscore in the uri is a fixed character standing where a device id would go. Asking
    // for another id doesn't match this registration.
    server.registerResource(resResource("kelzo://kv2/device/_/layout", "Layout (documentation placeholder)",
                                     "Placeholder: per-device layout is read via the get_layout tool (kelzo://device/<id>/layout is "
                                     "not a live resource in v1).",
                                     fixed(&resLayoutPlaceholderText)));
    server.registerResource(resResource("kelzo://kv2/device/_/pages", "Page summary (documentation placeholder)",
                                     "Placeholder: per-device page summaries come from the list_pages tool "
                                     "(kelzo://device/<id>/pages is not a live resource in v1).",
                                     fixed(&resPagesPlaceholderText)));
    server.registerResource(resResource("kelzo://kv2/design", "Design contract",
                                     "Design targets and contract parameters for layout guidance. Read this before authoring "
                                     "layouts to understand available targets, safe margins, touch target sizes, color palette, "
                                     "type scale, and spacing rhythm. This is guidance, not mandate — the canvas is adaptive, users "
                                     "can overflow and compensate with scrolling/zoom.",
                                     fixed(&resDesignContractText)));
    server.registerResource(resResource("kelzo://kv2/easy-mode", "Easy mode (ELI5)",
                                     "Read first if you are unsure. Short runway + MCP prompts. Deep caveats live in agent-playbook "
                                     "/ grammar / layout-fields.",
                                     fixed(&resEasyModeText)));
    server.registerResource(resResource("kelzo://kv2/agent-playbook", "Agent happy-path playbook",
                                     "After easy-mode / prompts: bootstrap → batchShapes → verify → execute-preview. Deep caveats "
                                     "by section.",
                                     [bridge]() -> QCoro::Task<QString> {
                                         // The presets come from a plain call, not an awaited one,
                                         // so the reader runs through without suspending. They are
                                         // passed on as returned, with no filter argument given,
                                         // and thus reflect the bridge at the time of the read.
                                         co_return resCompact(kv2AgentPlaybook(bridge->listComponentPresets(std::nullopt)));
                                     }));
    server.registerResource(resResource("kelzo://kv2/group-template-grammar", "Group template grammar",
                                     "Placeholder grammar for ButtonGroup commandTemplate / indexMappings. Read before authoring "
                                     "groups or diagnosing {{dec}}/{{selectedValue}} failures. Prefer kv2_add_group / "
                                     "kv2_create_component_grid (they bake groupIndexValues); hand-baking is required only on "
                                     "kv2_save_layout.",
                                     fixed(&resGrammarText)));
    server.registerResource(resResource("kelzo://kv2/layout-fields", "Layout field catalog",
                                     "CamelCase LayoutModel field catalog for agents. Tool args are snake_case (device_id); layout "
                                     "JSON keys are camelCase (commandId).",
                                     fixed(&resLayoutFieldsText)));
}

} // namespace kelzo
