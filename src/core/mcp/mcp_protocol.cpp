/*
 * Gives the shared value objects their JSON form and builds tool results from text, JSON values,
 * exceptions or finished bytes. A result is held either as fields (text parts, error flag,
 * structured content) or as encoded bytes alone; toJson() serves both, and materialize() turns the
 * second form into the first. Tool exceptions go through the same factories as ordinary answers,
 * so a failure reaches the agent in the same shape with isError set. The catalog decides which
 * tools are hot, which tags a name brings and where a blurb is cut.
 */
#include "core/mcp/mcp_protocol.h"

#include "core/mcp/mcp_catalog.h"

#include <string>
#include <string_view>

namespace kelzo {

Json McpContentPart::toJson() const
{
    return Json{{"type", "text"}, {"text", text}};
}

McpToolResult McpToolResult::text(const QString &text, bool isError)
{
    McpToolResult r;
    r.content.append(McpContentPart{text});
    r.isError = isError;
    return r;
}

McpToolResult McpToolResult::json(Json value, bool isError)
{
    McpToolResult r;
    // The text is dumped first because the value is moved into the structured content below.
    r.content.append(McpContentPart{QString::fromStdString(value.dump())});
    r.isError = isError;
    // Structured content is always an object here: 5 becomes {"value":5} and [1,2] becomes
    // {"items":[1,2]}, while an object goes in as it is. The text part keeps the bare value.
    const char *wrapper = value.is_object() ? nullptr : value.is_array() ? "items" : "value";
    if (!wrapper) {
        r.structuredContent = std::move(value);
    } else {
        Json wrapped = Json::object();
        wrapped[wrapper] = std::move(value);
        r.structuredContent = std::move(wrapped);
    }
    return r;
}

McpToolResult McpToolResult::jsonEncoded(const Json &value)
{
    // Laid out as toolResultJson writes json(value): the text part, then the
    // structured content, which is the value itself or the value wrapped.
    const std::string text = value.dump();
    // Dumping the text once more as a JSON string adds its quotes and escapes, so {"a":1} becomes
    // "{\"a\":1}".
    const std::string quoted = Json(text).dump();
    const char *wrapper = value.is_object() ? nullptr : value.is_array() ? R"({"items":)" : R"({"value":)";
    static constexpr std::string_view kBefore = R"({"content":[{"type":"text","text":)";
    static constexpr std::string_view kBetween = R"(}],"structuredContent":)";
    QByteArray bytes;
    // The spare 16 bytes cover the wrapper's 9-byte opening and the closing braces, 11 at most, so
    // the appends fit in one allocation.
    bytes.reserve(qsizetype(kBefore.size() + quoted.size() + kBetween.size() + text.size() + 16));
    bytes.append(kBefore.data(), qsizetype(kBefore.size()));
    bytes.append(quoted.data(), qsizetype(quoted.size()));
    bytes.append(kBetween.data(), qsizetype(kBetween.size()));
    if (wrapper)
        bytes.append(wrapper);
    bytes.append(text.data(), qsizetype(text.size()));
    if (wrapper)
        bytes.append('}');
    bytes.append('}');
    return fromEncoding(std::move(bytes));
}

namespace {

// Taking the structured content by value lets toJson() && move it in while toJson() const & passes
// a copy.
Json toolResultJson(const QList<McpContentPart> &content, bool isError, std::optional<Json> structuredContent)
{
    Json parts = Json::array();
    for (const McpContentPart &part : content)
        parts.push_back(part.toJson());
    Json j = Json::object();
    j["content"] = std::move(parts);
    if (isError)
        j["isError"] = true;
    if (structuredContent)
        j["structuredContent"] = std::move(*structuredContent);
    return j;
}

} // namespace

McpToolResult McpToolResult::fromEncoding(QByteArray bytes)
{
    McpToolResult r;
    r.encoded = std::move(bytes);
    return r;
}

// The bytes stay set afterwards, and McpServer::respond() sends them whenever they are there, so a
// caller that then edits the fields has to reset encoded.
void McpToolResult::materialize()
{
    if (!onlyEncoded())
        return;
    Json value = Json::parse(encoded->constData(), encoded->constData() + encoded->size());
    for (const Json &part : value["content"])
        content.append(McpContentPart{part.value("text", QString())});
    isError = value.value("isError", false);
    const auto structured = value.find("structuredContent");
    if (structured != value.end())
        structuredContent = std::move(*structured);
}

Json McpToolResult::toJson() const &
{
    if (onlyEncoded())
        return Json::parse(encoded->constData(), encoded->constData() + encoded->size());
    return toolResultJson(content, isError, structuredContent);
}

Json McpToolResult::toJson() &&
{
    if (onlyEncoded())
        return Json::parse(encoded->constData(), encoded->constData() + encoded->size());
    return toolResultJson(content, isError, std::move(structuredContent));
}

QString McpTool::effectiveTitle() const
{
    const QString trimmed = title.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? name : trimmed;
}

QString McpTool::effectiveSearchBlurb() const
{
    QString candidate = searchBlurb.value_or(QString()).trimmed();
    if (candidate.isEmpty())
        candidate = description.trimmed();
    return mcpCutBlurb(candidate);
}

QStringList McpTool::effectiveSearchTags() const
{
    // The catalog's tags for the name come first; the tool's own are trimmed and added only when
    // not yet there. The comparison minds case, so " a " repeats "a" but "A" does not.
    QStringList out = mcpSearchTagsFor(name);
    for (const QString &tag : tags) {
        const QString t = tag.trimmed();
        if (!t.isEmpty() && !out.contains(t))
            out.append(t);
    }
    if (experimental) {
        for (const char *t : {"experimental", "spike"})
            if (!out.contains(QLatin1String(t)))
                out.append(QLatin1String(t));
    }
    std::sort(out.begin(), out.end());
    return out;
}

Json McpTool::annotations() const
{
    const bool hot = mcpToolIsHot(name);
    Json a{{"readOnlyHint", readOnlyHint},
           {"destructiveHint", destructiveHint},
           {"tier", hot ? "hot" : "extended"},
           {"hot", hot}};
    if (experimental)
        a["experimental"] = true;
    a["domain"] = domain;
    return a;
}

Json McpTool::toJson() const
{
    return Json{{"name", name},
                {"title", effectiveTitle()},
                {"description", description},
                {"inputSchema", inputSchema},
                {"annotations", annotations()}};
}

McpToolResult McpToolException::toToolResult() const
{
    // A bare message stays plain text. A code or non-empty details make it an object: message "x",
    // code "busy" and details {"id":3} give {"error":"x","code":"busy","id":3}.
    if (!m_code && (!m_details.is_object() || m_details.empty()))
        return McpToolResult::text(message(), true);
    Json j{{"error", message()}};
    if (m_code)
        j["code"] = *m_code;
    if (m_details.is_object()) {
        for (const auto &[key, value] : m_details.items())
            j[key] = value;
    }
    return McpToolResult::json(j, true);
}

McpToolResult McpAppContextException::toToolResult() const
{
    return McpToolResult::json(Json{{"code", m_code}, {"error", message()}}, true);
}

Json McpResource::toJson() const
{
    Json j{{"uri", uri}, {"name", name}};
    if (description)
        j["description"] = *description;
    j["mimeType"] = mimeType;
    return j;
}

Json McpPrompt::toListJson() const
{
    Json j{{"name", name}, {"description", description}};
    if (arguments.is_array() && !arguments.empty())
        j["arguments"] = arguments;
    return j;
}

Json McpPrompt::toGetJson(const Json &args) const
{
    // A prompt without a handler gives no messages. An exception from the handler passes through
    // to handlePromptGet(), which answers with an error.
    return Json{{"description", description}, {"messages", handler ? handler(args) : Json::array()}};
}

} // namespace kelzo
