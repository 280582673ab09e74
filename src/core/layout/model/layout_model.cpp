/*
 * Reads a layout strictly from JSON, writes it back as a tree or as text, and edits its pages,
 * groups, variables and library entries in place. Reading has two passes: the first builds the
 * objects, the second pairs them with the JSON they came from, so that writing can merge the two.
 * Both writers go through layoutObject, which fixes the key order for them. Look-ups of a group by
 * component use a lazily built index of positions, which has to be dropped after a change of the
 * groups or their members. Removing, duplicating and reordering pages bump the modification epoch;
 * inserting a page and putting or removing library entries do not.
 */
#include "core/layout/model/layout_model.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

namespace kelzo::layout {

namespace {

// Both the version assumed when a document names none and the one version accepted. The comparison
// is by exact text, so "1.0" is refused.
const QString currentVersion = QStringLiteral("1.0.0");

// Absent, null or no list gives none; an element that is no object is read as
// an empty object, so its reader decides.
template <typename Read>
void readList(const Json &object, const char *key, Read read)
{
    const Json &value = jsonMember(object, key);
    if (!value.is_array())
        return;
    // A named const object keeps both sides of the conditional below const lvalues, so an element
    // is handed on by reference and not copied.
    const Json emptyObject = Json::object();
    for (const Json &element : value)
        read(element.is_object() ? element : emptyObject);
}

template <typename List, typename Write>
Json listJson(const List &list, Write write)
{
    // An explicit array, because a default Json is null and an empty list has to be written as [].
    Json array = Json::array();
    for (const auto &element : list)
        array.push_back(write(element));
    return array;
}

// The keys of the layout and of a page whose lists of objects are written,
// and merged with what they were read from, element by element.
const std::initializer_list<std::string_view> layoutListKeys{"pages",        "variables",     "commands",
                                                                 "macros",       "buttonGroups", "commandFolders"};
const std::initializer_list<std::string_view> pageListKeys{"components"};

// The keys that a kind writes only for some values.
const QStringList pageOptionalKeys{QStringLiteral("navIcon"), QStringLiteral("navColor"), QStringLiteral("navVisible")};
const QStringList variableOptionalKeys{QStringLiteral("pageId"), QStringLiteral("componentId")};
const QStringList commandOptionalKeys{QStringLiteral("appendCrlf"),          QStringLiteral("udpFrame"),
                                      QStringLiteral("telnetRequireReady"),  QStringLiteral("tcpPreset"),
                                      QStringLiteral("tcpTransportProfile"), QStringLiteral("tcpEncoding"),
                                      QStringLiteral("layoutKitId"),         QStringLiteral("layoutKitTemplateId"),
                                      QStringLiteral("layoutKitFingerprint")};
const QStringList groupOptionalKeys{QStringLiteral("optionsDisplayLabels"), QStringLiteral("appendCrlf"),
                                    QStringLiteral("udpFrame")};

// The kind is resolved at compile time. A kind without a branch here, such as LayoutMacro, gets
// the empty list, so a kind that gains a key written only for some values needs its own branch.
template <typename Kind>
const QStringList &optionalKeysOf()
{
    static const QStringList none;
    if constexpr (std::is_same_v<Kind, LayoutCommand>)
        return commandOptionalKeys;
    else if constexpr (std::is_same_v<Kind, ButtonGroup>)
        return groupOptionalKeys;
    else
        return none;
}

// Declared ahead because rewrittenLayoutJson calls it; the definition further down is in the same
// unnamed namespace.
LayoutModel readLayoutJson(const Json &object, LayoutIdsPtr ids);

// Gives the form a stored layout object takes when it is read and written straight away. It uses
// readLayoutJson and not fromJson, so the layout's own origin stays unset; with one, the toJson
// call here could lead back into this function.
Json rewrittenLayoutJson(const Json &object)
{
    LayoutModel layout = readLayoutJson(object, nullptr);
    Json written = layout.toJson();
    // The variables belong to this temporary layout alone, so they are disposed here, once their
    // JSON has been taken.
    layout.dispose();
    return written;
}

Json rewrittenPageJson(const Json &object)
{
    return OperationPage::fromJson(object).toJson();
}

Json rewrittenVariableJson(const Json &object)
{
    const std::shared_ptr<LayoutVariable> variable = LayoutVariable::fromJson(object);
    Json written = variable->toJson();
    variable->dispose();
    return written;
}

template <typename Kind>
Json rewrittenRecordJson(const Json &object)
{
    return Kind::fromJson(object).toJson();
}

// Each element of a list read strictly came from the entry at its place.
template <typename List, typename Keep>
void keepListOrigins(const std::shared_ptr<const Json> &document, const Json &object, const char *key, List &list,
                     Keep keep)
{
    // Entries and elements are paired by position, which holds only while both counts agree. They
    // differ for "pages": [], where the reader adds a default page: one page against no entries,
    // so that page gets no origin.
    const Json &entries = jsonMember(object, key);
    if (!entries.is_array() || entries.size() != size_t(list.size()))
        return;
    for (qsizetype i = 0; i < list.size(); ++i)
        keep(list[i], JsonOrigin(document, entries[size_t(i)]));
}

// The second pass of reading. Command folders are left out: they are written from their own
// toJson, without a merge.
void keepLayoutOrigins(LayoutModel &layout, const std::shared_ptr<const Json> &document)
{
    const Json &object = *document;
    layout.origin = JsonOrigin(document, object);
    keepListOrigins(document, object, "pages", layout.pages, [&document](const PagePtr &page, JsonOrigin origin) {
        if (origin)
            keepListOrigins(document, origin.object(), "components", page->components,
                            [](const ComponentPtr &component, JsonOrigin from) { component->origin = std::move(from); });
        // Moved last, since the walk over the components above still reads the page's object
        // through this origin.
        page->origin = std::move(origin);
    });
    keepListOrigins(document, object, "variables", layout.variables,
                    [](const auto &variable, JsonOrigin origin) { variable->origin = std::move(origin); });
    const auto keep = [](auto &record, JsonOrigin origin) { record.origin = std::move(origin); };
    keepListOrigins(document, object, "commands", layout.commands, keep);
    keepListOrigins(document, object, "macros", layout.macros, keep);
    keepListOrigins(document, object, "buttonGroups", layout.buttonGroups, keep);
    }

} // namespace

bool LayoutVersion::isSupported(const QString &version)
{
    return version == currentVersion;
}

std::optional<QString> LayoutVersion::getVersionFromJson(const Json &object)
{
    if (!jsonHas(object, "version"))
        return std::nullopt;
    return optionalText(object, "version");
}

// A null source is replaced by a new one, so m_ids is set after construction; ids() relies on
// that, as it dereferences without a test.
LayoutModel::LayoutModel(LayoutIdsPtr ids) : m_ids(ids ? std::move(ids) : std::make_shared<LayoutIds>()) {}

// Starts with one page because a layout is kept from having none: the reader adds one and
// removePage refuses to take the last. The epoch stays 0 until an edit bumps it.
LayoutModel LayoutModel::empty(LayoutIdsPtr ids)
{
    LayoutModel layout(std::move(ids));
    layout.name = QStringLiteral("New Layout");
    layout.pages.append(std::make_shared<OperationPage>(layout.ids().next(), QStringLiteral("Page 1")));
    return layout;
}

LayoutModel LayoutModel::fromJson(const Json &object, LayoutIdsPtr ids)
{
    // The explicit copy is a temporary, so it selects the overload for a moved-in object; passing
    // the reference on would call this function again.
    return fromJson(Json(object), std::move(ids));
}

LayoutModel LayoutModel::fromJson(Json &&object, LayoutIdsPtr ids)
{
    return fromDocument(std::make_shared<const Json>(std::move(object)), std::move(ids));
}

// The document must not be null. If the reader throws, no origins are attached and the caller gets
// no layout.
LayoutModel LayoutModel::fromDocument(const std::shared_ptr<const Json> &document, LayoutIdsPtr ids)
{
    LayoutModel layout = readLayoutJson(*document, std::move(ids));
    keepLayoutOrigins(layout, document);
    return layout;
}

namespace {

LayoutModel readLayoutJson(const Json &object, LayoutIdsPtr ids)
{
    LayoutModel layout(std::move(ids));
    const QString version = LayoutVersion::getVersionFromJson(object).value_or(currentVersion);
    // Tested before any list is read, so a document of another version fails with the version
    // error and not with a type error from some element.
    if (!LayoutVersion::isSupported(version))
        throw LayoutFormatError(QStringLiteral("Unsupported layout version: ") + version);
    layout.version = version;
    layout.name = optionalText(object, "name");
    layout.canvasWidth = optionalReal(object, "canvasWidth").value_or(1920);
    layout.canvasHeight = optionalReal(object, "canvasHeight").value_or(1080);
    readList(object, "pages", [&](const Json &page) {
        layout.pages.append(std::make_shared<OperationPage>(OperationPage::fromJson(page)));
    });
    readList(object, "variables", [&](const Json &variable) { layout.variables.append(LayoutVariable::fromJson(variable)); });
    readList(object, "commands", [&](const Json &command) { layout.commands.append(LayoutCommand::fromJson(command)); });
    readList(object, "macros", [&](const Json &macro) { layout.macros.append(LayoutMacro::fromJson(macro)); });
    readList(object, "buttonGroups", [&](const Json &group) { layout.buttonGroups.append(ButtonGroup::fromJson(group)); });
    readList(object, "commandFolders",
             [&](const Json &folder) { layout.commandFolders.append(CommandFolder::fromJson(folder)); });
    // Stricter than readList, which ignores a value that is no list. Absent or null leaves the
    // order empty, but "commandOrder": "a" and ["a", 3] both throw, so a damaged order is not
    // silently dropped.
    if (const Json &order = jsonMember(object, "commandOrder"); !order.is_null()) {
        if (!order.is_array())
            throw LayoutTypeError(QStringLiteral("Layout key \"commandOrder\" must be a list of texts"));
        for (const Json &entry : order) {
            if (!entry.is_string())
                throw LayoutTypeError(QStringLiteral("Layout key \"commandOrder\" must hold texts only"));
            layout.commandOrder.append(textOf(entry));
        }
    }
    // Absent and null metadata both stay without a value, and layoutObject writes that as null.
    if (const Json &metadata = jsonMember(object, "metadata"); !metadata.is_null())
        layout.metadata = objectOrEmpty(metadata);
    layout.infiniteCanvasMode = optionalBool(object, "infiniteCanvasMode").value_or(false);
    layout.lastModifiedEpochMs = optionalTruncatedInt(object, "lastModifiedEpochMs").value_or(0);
    if (layout.pages.isEmpty()) {
        // An absent or null key is filled without a word. A value such as [] or 7 is logged,
        // because pages may have been lost.
        if (!jsonMember(object, "pages").is_null())
            qDebug().noquote() << "LayoutModel.fromJson: pages array was present but yielded no pages; creating one "
                                  "default page (possible corruption-induced data loss)";
        // The default page takes the layout's name when there is one: "Plant" gives a page called
        // "Plant", a null name gives "Page 1".
        const Json &name = jsonMember(object, "name");
        auto page = std::make_shared<OperationPage>(layout.ids().next(),
                                                    name.is_string() ? textOf(name) : QStringLiteral("Page 1"));
        // The page takes over the layout's canvas, so a layout 800 wide gets a page 800 wide.
        page->canvasWidth = layout.canvasWidth;
        page->canvasHeight = layout.canvasHeight;
        layout.pages.append(page);
    }
    return layout;
}

} // namespace

namespace {

Json writtenPageJson(const OperationPage &page)
{
    return withOrigin(page.toJson(), page.origin, rewrittenPageJson, pageListKeys, pageOptionalKeys);
}

// Writes the components first, as one list text, and then the page around it. A component
// unchanged since the last write from its origin can reuse its earlier text, so editing one
// component does not force its neighbours to be written anew.
void appendPageText(std::string &out, bool &nonFinite, const OperationPage &page)
{
    // One string for each key of pageListKeys, in that order; a second list key there would need a
    // second entry here.
    std::vector<std::string> components(1);
    appendJsonList(components[0], page.components, [&components, &nonFinite](const ComponentPtr &component) {
        appendKeptText<UIComponent>(
            components[0], nonFinite, component->origin,
            [&component](const UIComponent &kept) { return component->sameAs(kept); },
            [&component] {
                // copy() may give no object; the null pointer is then passed on as the state.
                std::shared_ptr<UIComponent> state = component->copy();
                if (state)
                    state->origin = JsonOrigin();
                return std::shared_ptr<const UIComponent>(std::move(state));
            },
            [&component] { return OperationPage::writtenComponentJson(*component); });
    });
    appendWithOrigin(out, nonFinite, page.toJsonWithoutComponents(), page.origin, rewrittenPageJson, pageListKeys,
                     pageOptionalKeys, components);
}

// Appends the text of an element of one of the layout's lists but its
// pages; write(element) is its written object.
template <typename Element, typename Write>
void appendElementText(std::string &out, bool &nonFinite, const Element &element, Write write)
{
    // The branch is chosen by type at compile time. A variable is compared through its JSON; a
    // record with an origin and an equality, such as LayoutMacro, through a copy of itself; a type
    // lacking either is written in full each time. The variable comes first because its origin
    // sits behind a pointer and the second test would not find it.
    if constexpr (std::is_same_v<Element, std::shared_ptr<LayoutVariable>>) {
        // A variable has no copy; its own small object stands for its state.
        appendKeptText<Json>(
            out, nonFinite, element->origin, [&element](const Json &kept) { return element->toJson() == kept; },
            [&element] { return std::make_shared<const Json>(element->toJson()); }, [&] { return write(element); });
    } else if constexpr (requires { element.origin; element == element; }) {
        appendKeptText<Element>(
            out, nonFinite, element.origin, [&element](const Element &kept) { return element == kept; },
            [&element] {
                // A snapshot is needed because the element in the list may be changed in place
                // before the next write, and has to be compared with what it was at this one.
                auto state = std::make_shared<Element>(element);
                state->origin = JsonOrigin();
                return std::shared_ptr<const Element>(std::move(state));
            },
            [&] { return write(element); });
    } else {
        appendJsonText(out, nonFinite, write(element));
    }
}

// The layout's object in its key order, each list as list(elements, write)
// gives it, where write(element) is the element's written object; the lists
// come in the order of layoutListKeys.
template <typename WriteList>
Json layoutObject(const LayoutModel &layout, WriteList list)
{
    Json object = Json::object();
    // A vector of members grows by copying them, pages and all.
    object.get_ref<Json::object_t &>().reserve(32);
    // The order of these calls is the key order of the written object, and the order in which
    // toText collects its lists.
    put(object, "version", layout.version);
    put(object, "name", nullable(layout.name));
    put(object, "canvasWidth", layout.canvasWidth);
    put(object, "canvasHeight", layout.canvasHeight);
    put(object, "pages", list(layout.pages, [](const PagePtr &page) { return writtenPageJson(*page); }));
    put(object, "variables", list(layout.variables, [](const auto &variable) {
            return withOrigin(variable->toJson(), variable->origin, rewrittenVariableJson, {}, variableOptionalKeys);
        }));
    // Serves commands, macros and button groups alike: the element's type selects both the
    // function that re-reads its origin and its optional keys.
    const auto record = [](const auto &element) {
        using Kind = std::decay_t<decltype(element)>;
        return withOrigin(element.toJson(), element.origin, rewrittenRecordJson<Kind>, {}, optionalKeysOf<Kind>());
    };
    put(object, "commands", list(layout.commands, record));
    put(object, "macros", list(layout.macros, record));
    put(object, "buttonGroups", list(layout.buttonGroups, record));
    put(object, "commandFolders",
        list(layout.commandFolders, [](const CommandFolder &folder) { return folder.toJson(); }));
    put(object, "commandOrder", layout.commandOrder);
    put(object, "metadata", layout.metadata ? *layout.metadata : Json());
    put(object, "infiniteCanvasMode", layout.infiniteCanvasMode);
    put(object, "lastModifiedEpochMs", layout.lastModifiedEpochMs);
    return object;
}

} // namespace

Json LayoutModel::toJson() const
{
    Json object = layoutObject(*this, [](const auto &elements, auto write) { return listJson(elements, write); });
    // Pages, variables and records were merged with their own origins while the lists were built;
    // the layout object itself is merged last.
    return withOrigin(std::move(object), origin, rewrittenLayoutJson, layoutListKeys);
}

// Passes the same arguments as the writers in layoutObject. The two have to change together, or an
// entry written alone would differ from the same entry in toJson.
Json LayoutModel::entryJson(const LayoutCommand &command)
{
    return withOrigin(command.toJson(), command.origin, rewrittenRecordJson<LayoutCommand>, {}, commandOptionalKeys);
}

Json LayoutModel::entryJson(const LayoutVariable &variable)
{
    return withOrigin(variable.toJson(), variable.origin, rewrittenVariableJson, {}, variableOptionalKeys);
}

std::string LayoutModel::toText(bool *nonFinite) const
{
    // Each element is written and dumped on its own, so no tree of the whole
    // layout is built and freed; an element as it was at the last write from
    // its origin takes the text written then.
    bool sawNonFinite = false;
    std::vector<std::string> lists;
    lists.reserve(layoutListKeys.size());
    // For each list the handler stores its text and leaves an empty array under the key. Only the
    // position ties a text to its key: lists[0] belongs to "pages", lists[5] to "commandFolders".
    // Reordering the puts in layoutObject without layoutListKeys would place a text under the
    // wrong key.
    Json object = layoutObject(*this, [&lists, &sawNonFinite](const auto &elements, auto write) {
        std::string &text = lists.emplace_back();
        // Pages do not use the given write function, because appendPageText goes down to the
        // single component and can reuse text there.
        if constexpr (std::is_same_v<std::decay_t<decltype(elements)>, QList<PagePtr>>)
            appendJsonList(text, elements, [&](const PagePtr &page) { appendPageText(text, sawNonFinite, *page); });
        else
            appendJsonList(text, elements,
                           [&](const auto &element) { appendElementText(text, sawNonFinite, element, write); });
        return Json::array();
    });
    std::string out;
    appendWithOrigin(out, sawNonFinite, std::move(object), origin, rewrittenLayoutJson, layoutListKeys, {}, lists);
    // The caller's flag is set only here, for the whole layout, and to false as well, so it needs
    // no initial value.
    if (nonFinite)
        *nonFinite = sawNonFinite;
    return out;
}

void LayoutModel::bumpModificationEpoch()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With a stored epoch of 5000, a clock at 7000 gives 7000, while a clock at 5000 or 4000 gives
    // 5001.
    lastModifiedEpochMs = lastModifiedEpochMs < now ? now : lastModifiedEpochMs + 1;
}

// The list is new but the components are the document's own, in page order, so a change made
// through it reaches the layout.
QList<ComponentPtr> LayoutModel::allComponents() const
{
    QList<ComponentPtr> all;
    for (const PagePtr &page : pages)
        all += page->components;
    return all;
}

PagePtr LayoutModel::getPageById(const QString &id) const
{
    // Pages are dereferenced without a test here and in the other walks, so a null page must not
    // be put into the list.
    for (const PagePtr &page : pages)
        if (page->id == id)
            return page;
    return nullptr;
}

void LayoutModel::addGroup(ButtonGroup group)
{
    buttonGroups.append(std::move(group));
    invalidateComponentGroupIndex();
}

bool LayoutModel::removeGroup(const QString &groupId)
{
    for (qsizetype i = 0; i < buttonGroups.size(); ++i) {
        if (buttonGroups[i].id == groupId) {
            // Each later group moves down one place, which makes the positions in the index wrong
            // until it is rebuilt.
            buttonGroups.removeAt(i);
            invalidateComponentGroupIndex();
            return true;
        }
    }
    return false;
}

ButtonGroup *LayoutModel::getGroupById(const QString &groupId)
{
    // The pointer leads into the list and holds only until buttonGroups changes. A caller that
    // edits the members through it has to invalidate the index.
    for (ButtonGroup &group : buttonGroups)
        if (group.id == groupId)
            return &group;
    return nullptr;
}

void LayoutModel::ensureComponentGroupIndex() const
{
    // Built on the first look-up after an invalidation, also from const methods, and then reused.
    if (m_groupIndex)
        return;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < buttonGroups.size(); ++i)
        for (const QString &componentId : buttonGroups[i].componentIds)
            index.insert(componentId, i); // a later group wins
    m_groupIndex = std::move(index);
}

const ButtonGroup *LayoutModel::getGroupByComponentId(const QString &componentId) const
{
    ensureComponentGroupIndex();
    const auto it = m_groupIndex->constFind(componentId);
    // The range test covers a list that became shorter without an invalidation. A stale position
    // still in range would give another group, so the invalidation is needed all the same.
    if (it == m_groupIndex->constEnd() || *it >= buttonGroups.size())
        return nullptr;
    return &buttonGroups[*it];
}

ButtonGroup *LayoutModel::getGroupByComponentId(const QString &componentId)
{
    // as_const selects the const overload; without it this function would call itself. The cast
    // only takes off the const added here.
    return const_cast<ButtonGroup *>(std::as_const(*this).getGroupByComponentId(componentId));
}

int LayoutModel::repairDuplicateGroupMembers()
{
    int repaired = 0;
    for (ButtonGroup &group : buttonGroups) {
        if (!group.hasDuplicateComponentIds())
            continue;
        QList<ComponentPtr> memberPage;
        // The first page that holds any member supplies the components for the whole group. If no
        // page holds one, the list passed on is empty.
        for (const PagePtr &page : std::as_const(pages)) {
            const bool holdsMember = std::any_of(page->components.begin(), page->components.end(),
                                                 [&group](const ComponentPtr &c) { return group.containsComponent(c->id); });
            if (holdsMember) {
                memberPage = page->components;
                break;
            }
        }
        if (group.rebuildComponentIds(memberPage))
            ++repaired;
    }
    // One bump covers all repaired groups, and a layout with nothing to repair keeps its epoch and
    // its index.
    if (repaired > 0) {
        invalidateComponentGroupIndex();
        bumpModificationEpoch();
    }
    return repaired;
}

void LayoutModel::replaceContentsFrom(LayoutModel &&other)
{
    // Taking over from itself changes nothing, not even the epoch.
    if (&other == this)
        return;
    // Both documents may hold the same variable objects, and those must survive. With A and B here
    // and B and C incoming, only A is disposed. The comparison is by object and not by id, and it
    // has to run before the list is overwritten below.
    QSet<const LayoutVariable *> incoming;
    for (const auto &variable : std::as_const(other.variables))
        incoming.insert(variable.get());
    for (const auto &variable : std::as_const(variables))
        if (!incoming.contains(variable.get()))
            variable->dispose();
    // The id source is not taken over; this document goes on with its own.
    version = other.version;
    name = other.name;
    canvasWidth = other.canvasWidth;
    canvasHeight = other.canvasHeight;
    infiniteCanvasMode = other.infiniteCanvasMode;
    lastModifiedEpochMs = other.lastModifiedEpochMs;
    metadata = other.metadata;
    origin = other.origin;
    // std::exchange leaves each list of the other document empty, so a later dispose() on it
    // cannot reach the variables that now live here.
    pages = std::exchange(other.pages, {});
    variables = std::exchange(other.variables, {});
    commands = std::exchange(other.commands, {});
    macros = std::exchange(other.macros, {});
    buttonGroups = std::exchange(other.buttonGroups, {});
    commandFolders = std::exchange(other.commandFolders, {});
    commandOrder = std::exchange(other.commandOrder, {});
    other.invalidateComponentGroupIndex();
    invalidateComponentGroupIndex();
    // Comes after the other's epoch was copied, so the contents taken over count as newer than
    // their source.
    bumpModificationEpoch();
}

void LayoutModel::dispose()
{
    for (const auto &variable : std::as_const(variables))
        variable->dispose();
}

void LayoutModel::insertPage(qsizetype index, PagePtr page)
{
    // An index equal to the size is a valid insertion at the end; with three pages, -1 and 9
    // append as well.
    if (index >= 0 && index <= pages.size())
        pages.insert(index, std::move(page));
    else
        pages.append(std::move(page));
}

bool LayoutModel::removePage(const QString &pageId)
{
    // The last page is kept. This and an unknown id return before anything has changed.
    if (pages.size() <= 1)
        return false;
    qsizetype index = -1;
    for (qsizetype i = 0; i < pages.size() && index < 0; ++i)
        if (pages[i]->id == pageId)
            index = i;
    if (index < 0)
        return false;
    // Collected while the page is still in the list, since both the variables and the groups are
    // sorted out by these ids.
    QSet<QString> removed;
    for (const ComponentPtr &component : std::as_const(pages[index]->components))
        removed.insert(component->id);

    // Walks from the end so that removing an entry does not shift those still to be visited. A
    // variable is disposed before it leaves the list, which may hold the last reference to it.
    const auto disposeWhere = [this](auto matches) {
        for (qsizetype i = variables.size() - 1; i >= 0; --i) {
            if (matches(*variables[i])) {
                variables[i]->dispose();
                variables.removeAt(i);
            }
        }
    };
    // Variables that name neither this page nor one of its components stay.
    disposeWhere([&](const LayoutVariable &v) {
        return v.pageId == pageId || (v.componentId && removed.contains(*v.componentId));
    });

    // Iterates over a copy because removeGroup shortens the list during the loop; the live group
    // is looked up by id each time.
    const QList<ButtonGroup> snapshot = buttonGroups;
    for (const ButtonGroup &group : snapshot) {
        ButtonGroup *live = getGroupById(group.id);
        if (!live || std::none_of(live->componentIds.begin(), live->componentIds.end(),
                                  [&](const QString &id) { return removed.contains(id); }))
            continue;
        // A group with members a, b and c that loses a and b lives on with c. The index still maps
        // a and b to it, hence the invalidation below. A group left without members is removed.
        live->componentIds.removeIf([&](const QString &id) { return removed.contains(id); });
        if (!live->componentIds.isEmpty()) {
            invalidateComponentGroupIndex();
            continue;
        }
        // The shared variable goes first, while live still points to the group that names it.
        if (const auto shared = live->sharedVariableId)
            disposeWhere([&](const LayoutVariable &v) { return v.id == *shared; });
        removeGroup(live->id);
    }
    // Nothing above touches the page list, so the index still fits. Removing the page last also
    // keeps pageId valid if the caller passed a reference to the page's own id.
    pages.removeAt(index);
    bumpModificationEpoch();
    return true;
}

PagePtr LayoutModel::duplicateOperationPage(const OperationPage &source)
{
    // Old component id to new one; the groups copied below are translated through it.
    QHash<QString, QString> newIds;
    QList<ComponentPtr> copies;
    for (const ComponentPtr &component : source.components) {
        Json object = component->toJson();
        const QString newId = ids().next();
        // The new id is set in the JSON before the component is built, so the copy never exists
        // under the id of its source.
        object["id"] = newId;
        ComponentPtr copy = createComponentFromJson(object);
        resetComponentVariableBindings(*copy);
        newIds.insert(component->id, newId);
        copies.append(std::move(copy));
    }
    auto page = std::make_shared<OperationPage>(ids().next(), suggestDuplicatePageName(source.name));
    page->components = std::move(copies);
    page->canvasWidth = source.canvasWidth;
    page->canvasHeight = source.canvasHeight;
    page->navIcon = source.navIcon;
    page->navColor = source.navColor;
    page->navVisible = source.navVisible;

    // addGroup appends to the list inside the loop, so the loop runs over a copy and does not
    // visit the groups it adds.
    const QList<ButtonGroup> snapshot = buttonGroups;
    for (const ButtonGroup &group : snapshot) {
        QStringList members;
        for (const QString &id : group.componentIds)
            if (newIds.contains(id))
                members.append(newIds.value(id));
        if (members.isEmpty())
            continue;
        // Starts from the whole record; fields not set below carry over unchanged.
        ButtonGroup copy = group;
        copy.id = ids().next();
        // Tells whether all members are on the copied page. A group "Lights" of a and b, both on
        // it, becomes "Lights copy"; if only a is, the new group has that one member and stays
        // "Lights".
        const bool whole = std::all_of(group.componentIds.begin(), group.componentIds.end(),
                                       [&](const QString &id) { return newIds.contains(id); });
        copy.name = whole ? group.name + QStringLiteral(" copy") : group.name;
        copy.componentIds = members;
        copy.customLabelIds.clear();
        for (const QString &id : group.customLabelIds)
            if (newIds.contains(id))
                copy.customLabelIds.append(newIds.value(id));
        // These layouts are keyed by component id, so the keys are translated and entries of
        // components outside the page are dropped. If no key matches, the object is kept as it
        // was.
        if (group.originalLayouts) {
            Json rekeyed = Json::object();
            for (auto it = group.originalLayouts->begin(); it != group.originalLayouts->end(); ++it)
                if (const QString id = QString::fromStdString(it.key()); newIds.contains(id))
                    rekeyed[newIds.value(id).toStdString()] = *it;
            copy.originalLayouts = rekeyed.empty() ? group.originalLayouts : rekeyed;
        }
        // Otherwise both groups would name one variable, which removePage disposes as soon as
        // either of them loses its last member.
        copy.sharedVariableId.reset();
        addGroup(std::move(copy));
    }
    bumpModificationEpoch();
    return page;
}

QString LayoutModel::suggestDuplicatePageName(const QString &name) const
{
    QString base = name.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Page");
    QSet<QString> names;
    for (const PagePtr &page : pages)
        names.insert(page->name);
    // For "Main" the result is "Main copy"; if that is taken, "Main (2)", then "Main (3)" and so
    // on. A blank name counts as "Page". The loop ends because the set of names is finite.
    const QString copy = base + QStringLiteral(" copy");
    if (!names.contains(copy))
        return copy;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

void LayoutModel::reorderPagesById(const QStringList &order)
{
    // Equal length, known ids and no repeats together make the order a permutation. For pages a
    // and b, the order a, a has the right length but fails on the repeat. The new list is built
    // apart, so a refused order leaves the pages as they were.
    if (order.size() != pages.size())
        return;
    QList<PagePtr> reordered;
    QSet<QString> seen;
    for (const QString &id : order) {
        const PagePtr page = getPageById(id);
        if (!page || seen.contains(id))
            return;
        seen.insert(id);
        reordered.append(page);
    }
    pages = std::move(reordered);
    bumpModificationEpoch();
}

namespace {

template <typename Entry>
void putById(QList<Entry> &entries, Entry entry)
{
    for (Entry &existing : entries)
        if (existing.id == entry.id) {
            // The replaced entry keeps its place in the list, and only the first one of that id is
            // replaced.
            existing = std::move(entry);
            return;
        }
    entries.append(std::move(entry));
}

} // namespace

// May move the stored commands, so a pointer from findCommand must not be used afterwards.
// commandOrder is left as it is.
void LayoutModel::putCommand(LayoutCommand command)
{
    putById(commands, std::move(command));
}

const LayoutCommand *LayoutModel::findCommand(const QString &commandId) const
{
    for (const LayoutCommand &command : commands)
        if (command.id == commandId)
            return &command;
    return nullptr;
}

bool LayoutModel::removeCommand(const QString &commandId)
{
    // Removes every command of that id, whereas findCommand and putCommand stop at the first.
    return commands.removeIf([&](const LayoutCommand &command) { return command.id == commandId; }) > 0;
}

void LayoutModel::putMacro(LayoutMacro macro)
{
    putById(macros, std::move(macro));
}

bool LayoutModel::removeMacro(const QString &macroId)
{
    return macros.removeIf([&](const LayoutMacro &macro) { return macro.id == macroId; }) > 0;
}

std::shared_ptr<LayoutVariable> LayoutModel::takeVariable(const QString &variableId)
{
    for (qsizetype i = 0; i < variables.size(); ++i)
        if (variables[i]->id == variableId)
            return variables.takeAt(i);
    return nullptr;
}

LayoutPageView LayoutModel::forPage(const PagePtr &page, LayoutModel &layout)
{
    // The view holds the address of this layout object, so it does not follow when the document is
    // moved into another one.
    return LayoutPageView(page, layout);
}

} // namespace kelzo::layout
