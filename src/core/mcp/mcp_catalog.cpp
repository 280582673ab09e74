/*
 * Classifies tools by name alone, without asking whether such a tool is registered. Two tables
 * built on first use and then kept for the life of the process hold the facts: a sorted list of
 * names and a list of rules that map name patterns to tags. The public functions only read them:
 * one searches the list, one copies it, and one runs a name through the rules and merges their
 * tags. The blurb cutter uses neither table.
 */
#include "core/mcp/mcp_catalog.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace kelzo {

namespace {

const QStringList &hotNames()
{
    // The names are written here in reading order and sorted once, by the lambda that fills the
    // static. A name can therefore be added at any place in the braces, but the sort has to stay,
    // because mcpToolIsHot() searches by halves and would miss names in an unsorted list.
    static const QStringList names = [] {
        QStringList list{
            "mcp_search_tools", "mcp_describe_tool", "mcp_invoke_readonly_tool", "mcp_invoke_tool",
            "list_mcp_domains", "app_list_prefs", "kv2_list_devices", "kv2_get_layout", "kv2_list_pages",
            "kv2_add_page", "kv2_batch_add_components", "kv2_batch_update_components",
            "kv2_batch_remove_components", "kv2_inspect_components", "kv2_batch_add_commands",
            "kv2_list_variables", "kv2_set_variable", "kv2_list_groups", "kv2_update_group",
            "kv2_create_component_grid", "kv2_seed_dropdown_selection", "kv2_execute_group_command",
            "kv2_list_page_templates", "kv2_apply_page_template", "kv2_compose_matrix_page",
            "kv2_list_design_targets", "kv2_scale_layout", "kv2_apply_review_fixes", "kv2_verify_layout",
            "kv2_list_component_presets", "kv2_insert_component_preset", "kv2_list_layout_kits",
            "kv2_import_layout_kit"};
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

// One row of the tag table. The patterns are alternatives, all compared in the way kind says, and
// a single hit gives the name the whole tag list.
struct TagRule {
    enum Kind { Prefix, Contains, Exact } kind;
    std::vector<const char *> patterns;
    std::vector<const char *> tags;
};

// Rules add up instead of excluding each other, and their order has no effect on the result. A
// Contains pattern hits anywhere in the name, even inside a longer word, so a short new pattern
// can tag more tools than intended.
const std::vector<TagRule> &tagRules()
{
    static const std::vector<TagRule> rules = {
        {TagRule::Prefix, {"kv2_"}, {"kv2", "layout", "panel"}},
        {TagRule::Prefix, {"dante_"}, {"dante", "audio", "routing", "aoip"}},
        {TagRule::Prefix, {"sync_"}, {"sync", "lan", "config"}},
        {TagRule::Prefix, {"scan_"}, {"scan", "network", "discover"}},
        {TagRule::Prefix, {"provision_"}, {"provision", "av", "bulk"}},
        {TagRule::Prefix, {"webconfig_"}, {"webconfig", "browser", "http"}},
        {TagRule::Prefix, {"app_"}, {"app", "prefs", "settings"}},
        {TagRule::Prefix, {"mcp_"}, {"meta", "discovery", "search"}},
        {TagRule::Exact, {"list_mcp_domains"}, {"meta", "discovery", "search"}},
        {TagRule::Contains, {"command"}, {"command", "wire", "api", "payload", "routing"}},
        {TagRule::Contains, {"group", "grid"}, {"group", "matrix", "grid", "buttonGroup", "template"}},
        {TagRule::Contains, {"variable", "seed_dropdown"}, {"variable", "reactive", "dropdown", "selection"}},
        {TagRule::Contains, {"kit"}, {"kit", "vendor", "library", "import"}},
        {TagRule::Contains, {"preset"}, {"preset", "chrome", "widget", "dpad"}},
        {TagRule::Contains, {"page"}, {"page", "canvas"}},
        {TagRule::Contains, {"verify", "review"}, {"verify", "review", "lint", "fix"}},
        {TagRule::Contains, {"scale", "design_target"}, {"design", "scale", "target", "responsive"}},
        {TagRule::Contains, {"macro"}, {"macro", "sequence"}},
        {TagRule::Contains, {"device"}, {"device", "inventory"}},
        {TagRule::Contains, {"nudge", "component"}, {"component", "geometry", "ui"}},
        {TagRule::Contains, {"screenshot"}, {"screenshot", "capture", "visual", "spike", "experimental"}},
        {TagRule::Contains, {"save_layout", "update_layout"}, {"save", "escape", "full"}},
        {TagRule::Exact, {"kv2_update_command"}, {"update", "edit", "patch", "modify"}},
        {TagRule::Exact, {"kv2_add_command"}, {"add", "create"}},
        {TagRule::Exact, {"kv2_list_commands"}, {"list"}},
        {TagRule::Exact, {"kv2_execute_command"}, {"execute", "fire", "send", "preview"}},
        {TagRule::Exact, {"kv2_execute_group_command"}, {"execute", "fire", "send", "preview"}},
        {TagRule::Exact, {"kv2_remove_group"}, {"delete", "remove", "orphan", "stale"}},
        {TagRule::Exact, {"kv2_batch_add_commands"}, {"batch", "bulk", "shared", "template"}},
        {TagRule::Exact,
         {"kv2_list_page_templates"},
         {"template", "shape", "catalog", "starter", "nvr", "audio", "video", "meeting", "iptv", "exemplar", "list"}},
        {TagRule::Exact,
         {"kv2_apply_page_template"},
         {"template", "starter", "blank", "shape", "kit", "matrix", "fresh", "seed", "oneshot", "start", "exemplar",
          "nvr", "crosspoint"}},
        {TagRule::Exact,
         {"kv2_compose_matrix_page"},
         {"compose", "oneshot", "demo", "matrix", "hdmi", "source", "stylized", "alias"}},
    };
    return rules;
}

// Comparison is case-sensitive for the three kinds, and a rule without patterns matches nothing.
bool matches(const TagRule &rule, const QString &name)
{
    for (const char *p : rule.patterns) {
        const QLatin1String pattern(p);
        switch (rule.kind) {
        case TagRule::Prefix:
            if (name.startsWith(pattern))
                return true;
            break;
        case TagRule::Contains:
            if (name.contains(pattern))
                return true;
            break;
        case TagRule::Exact:
            if (name == pattern)
                return true;
            break;
        }
    }
    return false;
}

} // namespace

bool mcpToolIsHot(const QString &name)
{
    // This relies on the list being ordered by the same QString comparison that the search uses.
    return std::binary_search(hotNames().begin(), hotNames().end(), name);
}

QStringList mcpHotToolNamesSorted()
{
    // The copy shares its data with the static list until one of them is changed, so a caller may
    // edit what it gets without altering the hot set.
    return QStringList(hotNames());
}

QStringList mcpSearchTagsFor(const QString &name)
{
    // A set, because rules can overlap: a "dante_" name that also contains "command" gets
    // "routing" from both rules and must list it once.
    QSet<QString> tags;
    for (const TagRule &rule : tagRules()) {
        if (!matches(rule, name))
            continue;
        for (const char *tag : rule.tags)
            tags.insert(QLatin1String(tag));
    }
    // A QSet has no stable order, so the sort makes the answer repeatable. For example,
    // "kv2_list_commands" matches the "kv2_" prefix, "command" and its own exact rule, which gives
    // api, command, kv2, layout, list, panel, payload, routing, wire.
    QStringList out(tags.begin(), tags.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString mcpCutBlurb(const QString &text)
{
    if (text.size() <= 120)
        return text;
    // 117 units and three dots make exactly 120, so a text of 121 units loses its last four, while
    // one of 120 is returned whole above.
    return text.left(117) + QStringLiteral("...");
}

} // namespace kelzo
