/*
 * Reads the simple JSON types out of a tool's input schema and holds a call's arguments against
 * them. The work has two stages: mcpTypedArguments reduces the schema to a list of keys with their
 * types, and mcpRefuseMistypedArguments walks that list for a call and throws at the first misfit.
 * Whatever the schema describes in another way yields no type and so goes unchecked.
 */
#include "core/mcp/mcp_tool_arguments.h"

#include <QLatin1String>

namespace kelzo {

namespace {

// Null means the argument has no usable description. Otherwise the pointer refers into inputSchema
// and lives no longer than it does.
const Json *schemaProperty(const Json &inputSchema, const std::string &argument)
{
    if (!inputSchema.is_object())
        return nullptr;
    const auto properties = inputSchema.find("properties");
    if (properties == inputSchema.end() || !properties->is_object())
        return nullptr;
    const auto property = properties->find(argument);
    if (property == properties->end() || !property->is_object())
        return nullptr;
    const auto ref = property->find("$ref");
    if (ref == property->end())
        return &*property;
    // Only references into the schema's own definitions are followed: "#/$defs/Mode" looks up the
    // key "Mode". One step is taken, so a definition that is itself just a reference ends up
    // without a type and unchecked.
    static const std::string prefix = "#/$defs/";
    if (!ref->is_string() || ref->get_ref<const std::string &>().rfind(prefix, 0) != 0)
        return nullptr;
    const auto defs = inputSchema.find("$defs");
    if (defs == inputSchema.end() || !defs->is_object())
        return nullptr;
    const auto def = defs->find(ref->get_ref<const std::string &>().substr(prefix.size()));
    return def != defs->end() && def->is_object() ? &*def : nullptr;
}

// Surrounding blanks are allowed and the whole remaining text must parse: " 12.5 " and "1e3" pass,
// "12px" and an empty string do not.
bool isDecimalText(const Json &value)
{
    if (!value.is_string())
        return false;
    bool ok = false;
    QString::fromStdString(value.get_ref<const std::string &>()).trimmed().toDouble(&ok);
    return ok;
}

bool isRequired(const McpTool &tool, const QString &argument)
{
    // On a schema that is not an object, find gives end(), so the argument counts as optional.
    const auto required = tool.inputSchema.find("required");
    if (required == tool.inputSchema.end() || !required->is_array())
        return false;
    for (const Json &name : *required)
        if (name.is_string() && name.get<QString>() == argument)
            return true;
    return false;
}

// The refusal of an argument of the wrong JSON type: the words for a
// missing required text, else "<argument> must be a string (got: number)"
// and the like.
McpToolException mistypedArgumentRefusal(const McpTool &tool, McpTypedArgument::Type type, const QString &argument,
                                         const Json &value)
{
    // A required text is reported in the same words whether it is missing or mistyped, so the type
    // that was given is not named here.
    if (type == McpTypedArgument::Type::text && isRequired(tool, argument))
        return McpToolException(QStringLiteral("Missing or invalid required parameter: %1").arg(argument));
    const QString expected = type == McpTypedArgument::Type::text     ? QStringLiteral("a string")
                             : type == McpTypedArgument::Type::number ? QStringLiteral("a number")
                                                                      : QStringLiteral("an integer");
    return McpToolException(
        QStringLiteral("%1 must be %2 (got: %3)").arg(argument, expected, QString::fromLatin1(value.type_name())));
}

} // namespace

QString mcpCheckedArgumentType(const Json &inputSchema, const std::string &argument)
{
    const Json *property = schemaProperty(inputSchema, argument);
    if (!property)
        return QString();
    // A list of types such as ["string", "null"] is not a string itself, so such a property is
    // left unchecked.
    const auto type = property->find("type");
    if (type == property->end() || !type->is_string())
        return QString();
    const QString name = type->get<QString>();
    if (name == QLatin1String("string") || name == QLatin1String("number") || name == QLatin1String("integer"))
        return name;
    return QString();
}

std::vector<McpTypedArgument> mcpTypedArguments(const Json &inputSchema)
{
    std::vector<McpTypedArgument> typed;
    const auto properties = inputSchema.find("properties");
    if (properties == inputSchema.end() || !properties->is_object())
        return typed;
    // Properties of other types, such as boolean or array, get no entry, and the later check never
    // looks at them.
    for (const auto &[key, property] : properties->items()) {
        const QString type = mcpCheckedArgumentType(inputSchema, key);
        if (type == QLatin1String("string"))
            typed.push_back({key, McpTypedArgument::Type::text});
        else if (type == QLatin1String("number"))
            typed.push_back({key, McpTypedArgument::Type::number});
        else if (type == QLatin1String("integer"))
            typed.push_back({key, McpTypedArgument::Type::integer});
    }
    return typed;
}

void mcpRefuseMistypedArguments(const McpTool &tool, const std::vector<McpTypedArgument> &typed, const Json &arguments)
{
    // Arguments that are not an object hold no keys to compare and pass through.
    if (!arguments.is_object())
        return;
    for (const McpTypedArgument &checked : typed) {
        const auto given = arguments.find(checked.key);
        // Absence is not judged here, even for a required argument; an explicit null is treated
        // the same way.
        if (given == arguments.end() || given->is_null())
            continue;
        // Both numeric types share one test, so 2.5 and "7" pass for an integer, while true does
        // not.
        const bool fits = checked.type == McpTypedArgument::Type::text ? given->is_string()
                                                                        : given->is_number() || isDecimalText(*given);
        if (fits)
            continue;
        const QString argument = QString::fromStdString(checked.key);
        // The tool has the last word on a misfit. Tools made by mcpDomainTool accept every one, so
        // for them nothing is refused here; a tool without this function gets the refusal.
        if (tool.takesOtherType && tool.takesOtherType(argument, *given))
            continue;
        // Later arguments are not looked at. A boolean for an integer argument named count gives
        // "count must be an integer (got: boolean)".
        throw mistypedArgumentRefusal(tool, checked.type, argument, *given);
    }
}

} // namespace kelzo
