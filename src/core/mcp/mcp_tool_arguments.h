#pragma once

// The one check of a tool call's arguments against the JSON types that the
// tool's input schema gives them, made before the handler reads any: an
// argument of another type is refused naming it, not left to fail deep in a
// handler or to be taken as absent.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

#include <QString>
#include <string>
#include <vector>

namespace kelzo {

// The "type" of the schema's property (its $ref followed into the schema's
// own $defs) when it is "string", "number" or "integer"; empty otherwise.
QString mcpCheckedArgumentType(const Json &inputSchema, const std::string &argument);

// An argument that the schema types as text, a number or an integer.
struct McpTypedArgument {
    enum class Type { text, number, integer };
    std::string key;
    Type type;
};

// The schema's typed arguments in its order, read once when a tool is
// registered rather than on every call.
std::vector<McpTypedArgument> mcpTypedArguments(const Json &inputSchema);

// Throws McpToolException for the first of the typed arguments whose value
// is present, not null and not of its type, unless the tool's takesOtherType
// takes it: "Missing or invalid required parameter: <argument>" for a
// required text, else "<argument> must be a string (got: number)" and the
// like. A number written as decimal text is left to the tool, which reads or
// refuses it in its own words.
void mcpRefuseMistypedArguments(const McpTool &tool, const std::vector<McpTypedArgument> &typed, const Json &arguments);

} // namespace kelzo
