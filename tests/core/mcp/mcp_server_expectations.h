#pragma once

// Requests and the answers the dispatch test expects, kept apart from the
// test class because they hold escaped quotes inside raw strings.
namespace {

struct Exchange {
    const char *name;
    const char *request;
    const char *response;  // empty: no response
};

// One request each, answered by the test server.
const Exchange kExchanges[] = {
    {"ping without id", R"({"jsonrpc":"2.0","method":"ping"})", R"({"jsonrpc":"2.0","id":null,"result":{}})"},
    {"unknown method with id", R"({"id":7,"method":"nope/x"})",
     R"({"jsonrpc":"2.0","id":7,"error":{"code":-32601,"message":"Method not found: nope/x"}})"},
    {"unknown notification", R"({"method":"nope/x"})", ""},
    {"initialized with id", R"({"id":3,"method":"notifications/initialized"})", ""},
    {"subscribe without id", R"({"method":"resources/subscribe"})",
     R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"resources/subscribe is not supported by this server"}})"},
    {"cursor null", R"({"id":1,"method":"tools/list","params":{"cursor":null}})", "*"},
    {"cursor given", R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"cursor pagination is not supported"}})"},
    {"params not an object", R"({"id":"s","method":"tools/call","params":[1]})",
     R"({"jsonrpc":"2.0","id":"s","error":{"code":-32602,"message":"tools/call: \"name\" must be a string"}})"},
    {"unknown tool", R"({"id":1,"method":"tools/call","params":{"name":"zz"}})",
     R"j({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown tool: zz (unknown or unavailable; use mcp_search_tools)"}})j"},
    {"extended mutating", R"({"id":1,"method":"tools/call","params":{"name":"dante_set_routes"}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Extended tool \"dante_set_routes\" is omitted from tools/list — call via mcp_invoke_tool (confirm_tool must equal name). Discover with mcp_search_tools → mcp_describe_tool."}})"},
    {"extended read-only", R"({"id":1,"method":"tools/call","params":{"name":"dante_get_routes"}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Extended tool \"dante_get_routes\" is omitted from tools/list — call via mcp_invoke_readonly_tool. Discover with mcp_search_tools → mcp_describe_tool."}})"},
    {"arguments as list", R"({"id":1,"method":"tools/call","params":{"name":"app_list_prefs","arguments":[]}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"tools/call: \"arguments\" must be an object when present"}})"},
    {"arguments absent", R"({"id":1,"method":"tools/call","params":{"name":"app_list_prefs"}})",
     R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"{}"}],"structuredContent":{}}})"},
    {"tool error", R"({"id":1,"method":"tools/call","params":{"name":"kv2_list_pages"}})",
     R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"nope"}],"isError":true}})"},
    {"context error", R"({"id":1,"method":"tools/call","params":{"name":"kv2_add_page","arguments":{"device_id":"4"}}})",
     R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"{\"code\":\"pref_forbidden\",\"error\":\"denied\"}"}],"isError":true,"structuredContent":{"code":"pref_forbidden","error":"denied"}}})"},
    {"unexpected failure", R"({"id":1,"method":"tools/call","params":{"name":"kv2_get_layout"}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"Tool kv2_get_layout failed: boom"}})"},
    {"resource read", R"({"id":1,"method":"resources/read","params":{"uri":"kelzo://x"}})",
     R"({"jsonrpc":"2.0","id":1,"result":{"contents":[{"uri":"kelzo://x","mimeType":"application/json","text":"{}"}]}})"},
    {"resource fails", R"({"id":1,"method":"resources/read","params":{"uri":"kelzo://bad"}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"Reading kelzo://bad failed: disk"}})"},
    {"resource unknown", R"({"id":1,"method":"resources/read","params":{"uri":"kelzo://none"}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown resource: kelzo://none"}})"},
    {"prompt unknown", R"({"id":1,"method":"prompts/get","params":{"name":"x"}})",
     R"j({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown prompt: x (known: greet)"}})j"},
    {"prompt argument empty", R"({"id":1,"method":"prompts/get","params":{"name":"greet","arguments":{"who":""}}})",
     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"prompts/get: missing required argument \"who\""}})"},
    {"prompt", R"({"id":1,"method":"prompts/get","params":{"name":"greet","arguments":{"who":"me"}}})",
     R"({"jsonrpc":"2.0","id":1,"result":{"description":"Greets","messages":[{"role":"user","content":{"who":"me"}}]}})"},
};

struct MetaCall {
    const char *name;
    const char *tool;
    const char *arguments;
    const char *error;  // the refusal text; empty when the call works
};

const MetaCall kMetaCalls[] = {
    {"describe without name", "mcp_describe_tool", "{}", "mcp_describe_tool: name is required"},
    {"describe other case", "mcp_describe_tool", R"({"name":"APP_LIST_PREFS"})",
     "mcp_describe_tool: APP_LIST_PREFS (unknown or unavailable; use mcp_search_tools)"},
    {"describe a meta tool", "mcp_describe_tool", R"({"name":"mcp_invoke_tool"})", ""},
    {"search too long", "mcp_search_tools", "{\"query\":\"a                                                                                \"}",
     "mcp_search_tools: query must be ≤ 80 characters"},
    {"search blanks", "mcp_search_tools", R"({"query":"   "})", "mcp_search_tools: query must contain at least one token"},
    {"search no query", "mcp_search_tools", "{}", "mcp_search_tools: query must contain at least one token"},
    {"search negative offset", "mcp_search_tools", R"({"query":"x","offset":-1})", "mcp_search_tools: offset must be ≥ 0"},
    {"invoke meta", "mcp_invoke_readonly_tool", R"({"name":"mcp_nothing"})",
     "mcp_invoke_readonly_tool: cannot invoke meta tool \"mcp_nothing\""},
    {"invoke unknown", "mcp_invoke_tool", R"({"name":"zz"})",
     "mcp_invoke_tool: zz (unknown or unavailable; use mcp_search_tools)"},
    {"read-only wrapper on mutating", "mcp_invoke_readonly_tool", R"({"name":"dante_set_routes"})",
     "mcp_invoke_readonly_tool: \"dante_set_routes\" is not read-only — use mcp_invoke_tool with confirm_tool:\"dante_set_routes\""},
    {"mutating wrapper on read-only", "mcp_invoke_tool", R"({"name":"dante_get_routes","confirm_tool":"dante_get_routes"})",
     "mcp_invoke_tool: \"dante_get_routes\" is read-only — use mcp_invoke_readonly_tool"},
    {"confirm differs in case", "mcp_invoke_tool", R"({"name":"dante_set_routes","confirm_tool":"Dante_set_routes"})",
     "mcp_invoke_tool: confirm_tool must exactly equal name (\"dante_set_routes\") so hosts can see which tool is being approved"},
    {"confirm with blank", "mcp_invoke_tool", R"({"name":"dante_set_routes","confirm_tool":"dante_set_routes "})",
     "mcp_invoke_tool: confirm_tool must exactly equal name (\"dante_set_routes\") so hosts can see which tool is being approved"},
    {"arguments as list", "mcp_invoke_tool", R"({"name":"dante_set_routes","confirm_tool":"dante_set_routes","arguments":[]})",
     "mcp_invoke_tool: arguments must be an object"},
    {"mutating ok", "mcp_invoke_tool", R"({"name":"dante_set_routes","confirm_tool":"dante_set_routes"})", ""},
    {"hot tool through wrapper", "mcp_invoke_readonly_tool", R"({"name":"app_list_prefs"})", ""},
};

} // namespace
