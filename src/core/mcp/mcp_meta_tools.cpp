/*
 * Registers the meta tools through which a client lists domains, searches the registered tools,
 * reads one tool's schema and calls it by name, and builds the domain catalog behind the listing.
 * The usual path is search, then describe, then one of two invoke wrappers, chosen by whether the
 * target is read-only. Both wrappers share one coroutine that checks the request, passes it to the
 * server's callTool and puts the outcome inside an object naming the tool that ran. The handlers
 * hold a plain pointer to the server and read its registry at call time, so tools registered later
 * are found too. Bad arguments are reported by throwing McpToolException.
 */
#include "core/mcp/mcp_meta_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_catalog.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

const QString kDiscovery = QStringLiteral("mcp_search_tools → mcp_describe_tool → mcp_invoke_readonly_tool | mcp_invoke_tool");
const QString kNotFound = QStringLiteral("unknown or unavailable; use mcp_search_tools");

// The "experimental" key appears only when it is true, so a reader must take its absence as false.
Json toolBrief(const McpTool &tool, bool withExperimental)
{
    Json j{{"name", tool.name}, {"readOnly", tool.readOnlyHint}, {"destructive", tool.destructiveHint}};
    if (withExperimental && tool.experimental)
        j["experimental"] = true;
    return j;
}

// Depends on the read-only hint alone. Hot tools get a wrapper route here as well, while
// describeTool says to call them directly.
QString invokeRoute(const McpTool &tool)
{
    return tool.readOnlyHint ? QStringLiteral("mcp_invoke_readonly_tool") : QStringLiteral("mcp_invoke_tool + confirm_tool");
}

Json property(const char *type, const char *description)
{
    return Json{{"type", type}, {"description", description}};
}

// An empty list of required names leaves the key out rather than writing an empty array.
Json objectSchema(Json properties, QStringList required = {})
{
    Json schema{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.isEmpty())
        schema["required"] = required;
    return schema;
}

McpToolResult searchTools(const McpServer &server, const Json &args)
{
    const QString query = json::memberText(args, "query");
    // The length is that of the raw text, blanks included, in UTF-16 units, and is tested before
    // the text is split.
    if (query.size() > 80)
        throw McpToolException(QStringLiteral("mcp_search_tools: query must be ≤ 80 characters"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Lower-casing here and on the haystack makes the match ignore case. "  Audio  Matrix " gives
    // "audio" and "matrix"; a query of blanks gives no token and is refused.
    const QStringList tokens = query.toLower().split(blanks, Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        throw McpToolException(QStringLiteral("mcp_search_tools: query must contain at least one token"));
    int limit = 10;
    const Json limitArg = args.value("limit", Json());
    // Anything but a number keeps the default of 10. Numbers are cut to whole ones and forced into
    // range: 7.9 gives 7, 0 gives 1, 100 gives 25. Clamping comes before the cast because
    // converting a double too large for int is undefined.
    if (limitArg.is_number())
        limit = int(std::clamp<double>(std::trunc(limitArg.get<double>()), 1, 25));
    qint64 offset = 0;
    const Json offsetArg = args.value("offset", Json());
    if (offsetArg.is_number()) {
        const double value = std::trunc(offsetArg.get<double>());
        // Tested after truncation, so -0.5 counts as 0 while -1 is refused. Unlike limit, a
        // negative offset is an error and is not pulled into range.
        if (value < 0)
            throw McpToolException(QStringLiteral("mcp_search_tools: offset must be ≥ 0"));
        // The cap keeps the double well inside what qint64 holds; a larger offset would be past
        // the last match anyway.
        offset = qint64(std::min(value, 1e15));
    }
    const bool includeExperimental = json::memberBool(args, "include_experimental");

    std::vector<const McpTool *> sorted;
    for (const McpTool &tool : server.tools()) {
        if (!tool.experimental || includeExperimental)
            sorted.push_back(&tool);
    }
    // The order by name makes paging work: as long as the registry is unchanged, an offset points
    // at the same match in the next call.
    std::sort(sorted.begin(), sorted.end(), [](const McpTool *a, const McpTool *b) { return a->name < b->name; });
    std::vector<const McpTool *> matches;
    for (const McpTool *tool : sorted) {
        // The fields are joined by blanks and a token holds none, so a token has to match within
        // one field and cannot span two.
        const QString haystack = (QStringList{tool->name, tool->effectiveSearchBlurb(), tool->domain}
                                  + tool->effectiveSearchTags())
                                     .join(QLatin1Char(' '))
                                     .toLower();
        // Every token must occur, in any order and in any field, and part of a word is enough:
        // "rout" finds "routing". Adding tokens can only narrow the result.
        if (std::all_of(tokens.begin(), tokens.end(), [&](const QString &t) { return haystack.contains(t); }))
            matches.push_back(tool);
    }
    const qint64 total = qint64(matches.size());
    Json hits = Json::array();
    // An offset at or past the end runs no step, which gives an empty page and not an error.
    for (qint64 i = offset; i < total && qint64(hits.size()) < limit; ++i) {
        const McpTool &tool = *matches[size_t(i)];
        const bool hot = mcpToolIsHot(tool.name);
        Json hit{{"name", tool.name},
                 {"title", tool.effectiveTitle()},
                 {"blurb", tool.effectiveSearchBlurb()},
                 {"domain", tool.domain},
                 {"tags", tool.effectiveSearchTags()},
                 {"hot", hot},
                 {"tier", hot ? "hot" : "extended"},
                 {"readOnly", tool.readOnlyHint},
                 {"destructive", tool.destructiveHint}};
        if (tool.experimental)
            hit["experimental"] = true;
        hit["invoke"] = invokeRoute(tool);
        hits.push_back(std::move(hit));
    }
    const qint64 count = qint64(hits.size());
    // With 23 matches, offset 10 and limit 10, count is 10 and 20 < 23, so nextOffset is 20. The
    // page after that holds 3 hits, and 23 < 23 ends the paging.
    const bool hasMore = offset + count < total;
    Json result{{"query", query}, {"limit", limit}, {"offset", offset}, {"total", total}, {"count", count}, {"hasMore", hasMore}};
    if (hasMore)
        result["nextOffset"] = offset + count;
    result["include_experimental"] = includeExperimental;
    result["tools"] = std::move(hits);
    // Also reached when the offset lies past the last match, so total can be above zero here.
    if (count == 0)
        result["next"] = "Try fewer/broader tokens, or include_experimental:true for spikes.";
    else if (hasMore)
        result["next"] = QStringLiteral("More hits: mcp_search_tools with offset:%1. Then mcp_describe_tool / invoke wrappers for extended.")
                             .arg(offset + count);
    else
        result["next"] = "mcp_describe_tool for schema; then mcp_invoke_readonly_tool or mcp_invoke_tool.";
    return McpToolResult::json(std::move(result));
}

// Experimental tools are not filtered here: one that search leaves out by default can still be
// described by its exact name, and the answer marks it as experimental.
McpToolResult describeTool(const McpServer &server, const Json &args)
{
    const QString name = json::memberText(args, "name");
    if (name.isEmpty())
        throw McpToolException(QStringLiteral("mcp_describe_tool: name is required"));
    const McpTool *tool = server.findTool(name);
    if (!tool)
        throw McpToolException(QStringLiteral("mcp_describe_tool: %1 (%2)").arg(name, kNotFound));
    const bool hot = mcpToolIsHot(name);
    Json j{{"name", tool->name},
           {"title", tool->effectiveTitle()},
           {"description", tool->description},
           {"searchBlurb", tool->effectiveSearchBlurb()},
           {"tags", tool->effectiveSearchTags()},
           {"domain", tool->domain},
           {"hot", hot},
           {"tier", hot ? "hot" : "extended"},
           {"readOnly", tool->readOnlyHint},
           {"destructive", tool->destructiveHint}};
    if (tool->experimental)
        j["experimental"] = true;
    j["inputSchema"] = tool->inputSchema;
    j["annotations"] = tool->annotations();
    // Hot is tested first, so a hot tool is reported as directly callable whether it reads or
    // changes something.
    j["invoke"] = hot ? "Listed on tools/list — call directly."
                      : tool->readOnlyHint ? "Extended read-only — mcp_invoke_readonly_tool."
                                           : "Extended mutating — mcp_invoke_tool with confirm_tool equal to name.";
    return McpToolResult::json(std::move(j));
}

// A tool's description changes only with the registry: each one is kept
// encoded until a tool is registered.
class ToolDescriptions
{
public:
    // Answers from the kept encoding when there is one, else builds the description through
    // describeTool and keeps its bytes under the requested name.
    McpToolResult of(const McpServer &server, const Json &args)
    {
        // The version is compared before the lookup, since a registration may have changed any
        // description. The whole cache is dropped then, not single entries.
        if (m_version != server.toolsVersion()) {
            m_encoded.clear();
            m_version = server.toolsVersion();
        }
        const QString name = json::memberText(args, "name");
        const auto kept = m_encoded.constFind(name);
        if (kept != m_encoded.constEnd())
            return McpToolResult::fromEncoding(*kept);
        // A missing or unknown name throws here, before the insert. Failed requests therefore
        // leave no entry, and the cache cannot grow beyond the names the server knows.
        McpToolResult result = describeTool(server, args);
        // The first answer carries the encoding as well, so it and the later cached ones stand for
        // the same bytes.
        result.encoded = QByteArray::fromStdString(result.toJson().dump());
        m_encoded.insert(name, *result.encoded);
        return result;
    }

private:
    quint64 m_version = 0;
    QHash<QString, QByteArray> m_encoded;
};

// Built outside the coroutine: GCC 12 mishandles initializer lists inside
// coroutine bodies.
Json invokedKeys(const McpTool &tool)
{
    const bool hot = mcpToolIsHot(tool.name);
    Json wrapped{{"invoked_tool", tool.name},
                 {"domain", tool.domain},
                 {"readOnlyHint", tool.readOnlyHint},
                 {"destructiveHint", tool.destructiveHint},
                 {"hot", hot},
                 {"tier", hot ? "hot" : "extended"}};
    if (tool.experimental)
        wrapped["experimental"] = true;
    return wrapped;
}

// The handlers return this coroutine without awaiting it, so their own arguments are gone while it
// may still be suspended. That is why args, wrapper and call are taken by value. The server is a
// plain pointer and has to outlive the call.
QCoro::Task<McpToolResult> invokeExtended(McpServer *server, Json args, bool confirmRequired, bool readOnlyRequired,
                                          QString wrapper, McpCall call)
{
    const QString name = json::memberText(args, "name");
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    if (name.isEmpty())
        throw McpToolException(wrapper + QStringLiteral(": name is required"));
    // Keeps a wrapper from calling itself or another meta tool. list_mcp_domains lacks the shared
    // prefix and needs its own test. This runs before the lookup, so any name starting with "mcp_"
    // gets this message, registered or not.
    if (name.startsWith(QLatin1String("mcp_")) || name == QLatin1String("list_mcp_domains"))
        throw McpToolException(wrapper + QStringLiteral(": cannot invoke meta tool ") + quoted);
    const McpTool *tool = server->findTool(name);
    if (!tool)
        throw McpToolException(QStringLiteral("%1: %2 (%3)").arg(wrapper, name, kNotFound));
    // This test and the next split the tools between the two wrappers, so each tool passes through
    // exactly one of them. A client's approval of the read-only wrapper thus cannot cover a tool
    // marked as mutating.
    if (readOnlyRequired && !tool->readOnlyHint)
        throw McpToolException(wrapper + QStringLiteral(": ") + quoted
                               + QStringLiteral(" is not read-only — use mcp_invoke_tool with confirm_tool:") + quoted);
    if (!readOnlyRequired && tool->readOnlyHint)
        throw McpToolException(wrapper + QStringLiteral(": ") + quoted + QStringLiteral(" is read-only — use mcp_invoke_readonly_tool"));
    // An exact comparison: a difference in case or a stray blank is refused. The message repeats
    // the name so that the client can correct the call.
    if (confirmRequired && json::memberText(args, "confirm_tool") != name)
        throw McpToolException(wrapper + QStringLiteral(": confirm_tool must exactly equal name (") + quoted
                               + QStringLiteral(") so hosts can see which tool is being approved"));
    Json arguments = Json::object();
    const Json given = args.value("arguments", Json());
    // Absent and null arguments both become {}, so the target is handed an object in each case. A
    // list or a string is refused.
    if (!given.is_null()) {
        if (!given.is_object())
            throw McpToolException(wrapper + QStringLiteral(": arguments must be an object"));
        arguments = given;
    }
    // Built before the call is awaited, so the tool pointer is not needed once the coroutine
    // resumes, when the registry may have changed.
    Json wrapped = invokedKeys(*tool);
    McpToolResult result = co_await server->callTool(name, std::move(arguments), std::move(call));
    // A target that returns no structured content leaves the "result" key out; the keys about the
    // tool itself are still sent.
    if (result.structuredContent)
        wrapped["result"] = *result.structuredContent;
    result.structuredContent = std::move(wrapped);
    // An encoding made by the target describes its content before the wrapping. It has to go, or
    // the kept bytes would disagree with the new structuredContent.
    result.encoded.reset();
    co_return result;
}

// Fills in what the meta tools share. The destructive hint is the plain opposite of readOnly, and
// the domain "meta" is what mcpDomainCatalog selects by.
McpTool metaTool(const char *name, const char *title, const char *blurb, const char *description, bool readOnly, Json schema)
{
    McpTool tool;
    tool.name = QString::fromUtf8(name);
    tool.title = QString::fromUtf8(title);
    tool.searchBlurb = QString::fromUtf8(blurb);
    tool.description = QString::fromUtf8(description);
    tool.readOnlyHint = readOnly;
    tool.destructiveHint = !readOnly;
    tool.domain = QStringLiteral("meta");
    tool.inputSchema = std::move(schema);
    // A text argument is read in its text form, a number of another kind
    // as absent.
    tool.takesOtherType = [](const QString &, const Json &) { return true; };
    return tool;
}

} // namespace

// Gives one entry per module, in the order of the modules, and a closing one for the meta tools.
// Hot tools are named, while the others only add to a count, which keeps the listing short.
Json mcpDomainCatalog(const McpServer &server, const QList<McpDomainModule> &modules)
{
    Json catalog = Json::array();
    for (const McpDomainModule &module : modules) {
        int members = 0;
        std::vector<const McpTool *> listed;
        for (const McpTool &tool : server.tools()) {
            // Either the domain or the name prefix makes a tool a member, so a tool can count in
            // more than one module. An empty prefix would match every tool.
            if (tool.domain != module.id && !tool.name.startsWith(module.toolPrefix))
                continue;
            ++members;
            if (mcpToolIsHot(tool.name))
                listed.push_back(&tool);
        }
        std::sort(listed.begin(), listed.end(), [](const McpTool *a, const McpTool *b) { return a->name < b->name; });
        Json tools = Json::array();
        for (const McpTool *tool : listed)
            tools.push_back(toolBrief(*tool, true));
        // With 12 members of which 3 are hot, 9 are extended, and the entry then also says how to
        // find them. Experimental tools are included in the count.
        const int extended = members - int(listed.size());
        Json entry{{"id", module.id},
                   {"toolPrefix", module.toolPrefix},
                   {"riskNotes", module.blurb},
                   {"tools", std::move(tools)},
                   {"extendedToolCount", extended}};
        if (extended > 0)
            entry["extendedDiscovery"] = kDiscovery;
        catalog.push_back(std::move(entry));
    }
    std::vector<const McpTool *> meta;
    // Taken from the listed tools, not from all registered ones, so a meta tool the server does
    // not list is missing here too.
    for (const McpTool *tool : server.listedTools()) {
        if (tool->domain == QLatin1String("meta"))
            meta.push_back(tool);
    }
    std::sort(meta.begin(), meta.end(), [](const McpTool *a, const McpTool *b) { return a->name < b->name; });
    Json metaTools = Json::array();
    for (const McpTool *tool : meta)
        metaTools.push_back(toolBrief(*tool, false));
    catalog.push_back(Json{{"id", "meta"},
                           {"toolPrefix", ""},
                           {"riskNotes", "Progressive disclosure: search → describe → mcp_invoke_readonly_tool (reads) or "
                                         "mcp_invoke_tool+confirm_tool (mutators). Bare tools/call of extended names is rejected."},
                           {"tools", std::move(metaTools)},
                           {"extendedToolCount", 0}});
    return catalog;
}

Json mcpDomainSummary(const McpServer &server, const QList<McpDomainModule> &modules)
{
    // Counts every listed tool, the listed meta tools included, so it need not equal the sum over
    // the domain entries. With 60 registered and 18 listed, 42 are reported as extended.
    const int hot = int(server.listedTools().size());
    return Json{{"domains", mcpDomainCatalog(server, modules)},
                {"hotToolCount", hot},
                {"extendedToolCount", int(server.tools().size()) - hot},
                {"discovery", kDiscovery}};
}

// The handlers keep the server's address, so the server must stay in place for as long as they can
// be called. The module list is copied into the one handler that uses it.
void registerMcpMetaTools(McpServer &server, QList<McpDomainModule> modules)
{
    McpServer *s = &server;

    McpTool domains = metaTool("list_mcp_domains", "List MCP domains",
                               "Domain summaries with hot tool names and extended counts.",
                               "Lists MCP domains with hot-tier tool names only. Extended tools are counted — discover "
                               "them via mcp_search_tools.",
                               true, objectSchema(Json::object()));
    domains.handler = [s, modules](Json) -> QCoro::Task<McpToolResult> {
        co_return McpToolResult::json(mcpDomainSummary(*s, modules));
    };
    server.registerTool(std::move(domains));

    McpTool search = metaTool(
        "mcp_search_tools", "Search tools", "Find tools by name/blurb/tags; supports offset paging.",
        "Search registered tools by plain tokens against name, search blurb, domain, and concept tags. Returns names + "
        "blurbs only (no schemas). limit 1–25 (default 10), offset for paging. Experimental spikes omitted unless "
        "include_experimental:true.",
        true,
        objectSchema(Json{{"query", property("string", "Space-separated tokens (case-insensitive). Max 80 chars. Matches "
                                                       "name, blurb, domain, and tags (e.g. routing, audio, matrix, patch).")},
                          {"limit", property("integer", "Page size (1–25, default 10).")},
                          {"offset", property("integer", "Skip this many matches (default 0).")},
                          {"include_experimental", property("boolean", "Include spike/experimental tools (default false).")}},
                     {QStringLiteral("query")}));
    search.handler = [s](Json args) -> QCoro::Task<McpToolResult> { co_return searchTools(*s, args); };
    server.registerTool(std::move(search));

    McpTool describe = metaTool("mcp_describe_tool", "Describe tool", "Full inputSchema + annotations for one tool name.",
                                "Returns the full tool definition (title, description, inputSchema, annotations) for an "
                                "exact registered tool name.",
                                true,
                                objectSchema(Json{{"name", property("string", "Exact tool name from search or hot catalog.")}},
                                             {QStringLiteral("name")}));
    // The cache sits behind a shared pointer, so copies of the handler use the same one. It also
    // lets this lambda, whose captures are constant, call a method that changes the cache.
    describe.handler = [s, described = std::make_shared<ToolDescriptions>()](Json args) -> QCoro::Task<McpToolResult> {
        co_return described->of(*s, args);
    };
    server.registerTool(std::move(describe));

    McpTool readOnly = metaTool(
        "mcp_invoke_readonly_tool", "Invoke read-only tool", "Call an extended readOnly tool by name (no confirm_tool).",
        "Invokes an extended read-only tool by name. Mutating targets need mcp_invoke_tool + confirm_tool. Cannot invoke "
        "meta tools.",
        true,
        objectSchema(Json{{"name", property("string", "Exact registered read-only tool name.")},
                          {"arguments", property("object", "Arguments for the target tool (default {}).")}},
                     {QStringLiteral("name")}));
    // No confirmation, but the target must be read-only. The wrapper's name is passed along only
    // for the error texts.
    readOnly.handler = [s](Json args, McpCall call) {
        return invokeExtended(s, std::move(args), false, true, QStringLiteral("mcp_invoke_readonly_tool"), std::move(call));
    };
    server.registerTool(std::move(readOnly));

    McpTool mutating = metaTool(
        "mcp_invoke_tool", "Invoke mutating tool", "Call an extended mutating tool; confirm_tool must equal name.",
        "Invokes an extended mutating tool. confirm_tool must equal name (host allow prompts name the target). Read-only → "
        "mcp_invoke_readonly_tool. No meta tools.",
        false,
        objectSchema(Json{{"name", property("string", "Exact registered mutating tool name.")},
                          {"confirm_tool", property("string", "Must exactly equal name (hosts surface this in allow prompts).")},
                          {"arguments", property("object", "Arguments for the target tool (default {}).")}},
                     {QStringLiteral("name"), QStringLiteral("confirm_tool")}));
    // The opposite flags: confirm_tool is compared with name, and a read-only target is sent to
    // the other wrapper.
    mutating.handler = [s](Json args, McpCall call) {
        return invokeExtended(s, std::move(args), true, false, QStringLiteral("mcp_invoke_tool"), std::move(call));
    };
    server.registerTool(std::move(mutating));
}

} // namespace kelzo
