#pragma once

// The one check of a tool call's arguments against the JSON types that the
// tool's input schema gives them, made before the handler reads any: an
// argument of another type is refused naming it, not left to fail deep in a
// handler or to be taken as absent.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

#include <QString>
#include <string>

namespace kelzo {

// The "type" of the schema's property (its $ref followed into the schema's
// own $defs) when it is "string", "number" or "integer"; empty otherwise.
QString mcpCheckedArgumentType(const Json &inputSchema, const std::string &argument);

// Throws McpToolException for the first argument, in schema order, whose
// value is present, not null and not of its property's type, unless the
// tool's takesOtherType takes it. A number written as decimal text is left to
// the tool, which reads or refuses it in its own words.
void mcpRefuseMistypedArguments(const McpTool &tool, const Json &arguments);

// The refusal of an argument of the wrong JSON type: "Missing or invalid
// required parameter: <argument>" for a required text, else "<argument> must
// be a string (got: number)" and the like.
McpToolException mcpMistypedArgumentRefusal(const McpTool &tool, const QString &argument, const Json &value);

} // namespace kelzo
