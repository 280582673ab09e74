/*
 * Compares two layouts held as JSON and turns the difference into change notices. sameFrame
 * decides first whether the difference can be told piece by piece; when it cannot, there is no
 * result. Otherwise changedIds names the variables and commands concerned, the remaining
 * layout-wide parts are compared whole, and the pages are walked side by side for their
 * components. layoutChangesAsTold then joins both kinds of change into one list. The walk relies
 * on sameFrame having found both page lists equally long.
 */
#include "core/layout/document/layout_changes.h"

#include <QHash>
#include <QSet>

namespace kelzo::layout {

namespace {

// A missing member and a value that is no object both read as one shared null, so two absent
// members compare as equal without a check first. The reference otherwise points into `object`,
// which must outlive it.
const Json &member(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

QString idOf(const Json &entry)
{
    const Json &id = member(entry, "id");
    return id.is_string() ? id.get<QString>() : QString();
}

// Whether two layouts agree but for the parts that may change one by one
// (components, variables, commands, macros, groups, folders, metadata,
// name) and their stamps.
bool sameFrame(const Json &a, const Json &b)
{
    // "pages" is skipped here because the page lists get a comparison of their own below, which
    // overlooks nothing but the "components" of each page.
    static const QSet<QString> parts{QStringLiteral("lastModifiedEpochMs"), QStringLiteral("variables"),
                                     QStringLiteral("commands"),            QStringLiteral("macros"),
                                     QStringLiteral("buttonGroups"),        QStringLiteral("commandFolders"),
                                     QStringLiteral("commandOrder"),        QStringLiteral("metadata"),
                                     QStringLiteral("name"),                QStringLiteral("pages")};
    const auto sameBut = [](const Json &x, const Json &y, const auto &skip) {
        if (!x.is_object() || !y.is_object())
            return x == y;
        const auto count = [&skip](const Json &object) {
            qsizetype n = 0;
            for (auto it = object.begin(); it != object.end(); ++it)
                n += skip(it.key()) ? 0 : 1;
            return n;
        };
        // Needed because the loop below looks up the keys of x in y and not the reverse: with {id,
        // name} against {id, name, width}, both keys of x match, and the counts 2 and 3 alone show
        // the difference.
        if (count(x) != count(y))
            return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            if (skip(it.key()))
                continue;
            const auto other = y.find(it.key());
            if (other == y.end() || *other != it.value())
                return false;
        }
        return true;
    };
    if (!sameBut(a, b, [](const std::string &key) { return parts.contains(QString::fromStdString(key)); }))
        return false;
    const auto foundA = a.find("pages");
    const auto foundB = b.find("pages");
    if (foundA == a.end() || foundB == b.end())
        return (foundA == a.end()) == (foundB == b.end());
    const Json &pagesA = *foundA;
    const Json &pagesB = *foundB;
    if (!pagesA.is_array() || !pagesB.is_array() || pagesA.size() != pagesB.size())
        return pagesA == pagesB;
    // Pages are matched by position, so swapping two pages with different ids makes the frames
    // differ.
    for (size_t i = 0; i < pagesA.size(); ++i)
        if (!sameBut(pagesA[i], pagesB[i], [](const std::string &key) { return key == "components"; }))
            return false;
    return true;
}

// The ids of the entries of two lists (JSON objects with an "id") that one
// has and the other lacks or holds otherwise.
QStringList changedIds(const Json &before, const Json &after)
{
    // Holds pointers into `before`, looked up by id. With a, b, c before and a, an altered b and d
    // after, the result is b, d, c: first the entries of `after` in their order, then the removed
    // ones in whatever order the hash gives.
    QHash<QString, const Json *> old;
    if (before.is_array())
        for (const Json &entry : before)
            old.insert(idOf(entry), &entry);
    QStringList ids;
    QSet<QString> seen;
    if (after.is_array()) {
        for (const Json &entry : after) {
            const QString id = idOf(entry);
            seen.insert(id);
            const auto found = old.constFind(id);
            if (found == old.cend() || **found != entry)
                ids << id;
        }
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        if (!seen.contains(it.key()))
            ids << it.key();
    return ids;
}

} // namespace

std::optional<QList<LayoutChange>> layoutChangesBetween(const Json &before, const Json &after)
{
    if (!sameFrame(before, after))
        return std::nullopt;

    // Everything beside the components, told as one change.
    LayoutChange layoutWide;
    const QStringList variableIds = changedIds(member(before, "variables"), member(after, "variables"));
    const QStringList commandIds = changedIds(member(before, "commands"), member(after, "commands"));
    if (!variableIds.isEmpty()) {
        layoutWide.parts |= LayoutChange::variables;
        layoutWide.variableIds = variableIds;
    }
    if (!commandIds.isEmpty()) {
        layoutWide.parts |= LayoutChange::commands;
        layoutWide.commandIds = commandIds;
    }
    if (member(before, "macros") != member(after, "macros"))
        layoutWide.parts |= LayoutChange::macros;
    if (member(before, "buttonGroups") != member(after, "buttonGroups"))
        layoutWide.parts |= LayoutChange::groups;
    if (member(before, "commandFolders") != member(after, "commandFolders")
        || member(before, "commandOrder") != member(after, "commandOrder"))
        layoutWide.parts |= LayoutChange::folders;
    if (member(before, "metadata") != member(after, "metadata") || member(before, "name") != member(after, "name"))
        layoutWide.parts |= LayoutChange::metadata;

    // The components, page by page.
    QList<LayoutChange> changes;
    const Json &pagesBefore = member(before, "pages");
    const Json &pagesAfter = member(after, "pages");
    if (pagesBefore.is_array() && pagesAfter.is_array()) {
        for (size_t i = 0; i < pagesAfter.size(); ++i) {
            const Json &componentsBefore = member(pagesBefore[i], "components");
            const Json &componentsAfter = member(pagesAfter[i], "components");
            if (componentsBefore == componentsAfter)
                continue;
            LayoutChange change;
            change.parts = LayoutChange::components;
            change.pageId = idOf(pagesAfter[i]);
            // A mere reordering of the components gets this far too, but no entry differs by id,
            // so the change then carries the page with an empty list of ids.
            change.componentIds = changedIds(componentsBefore, componentsAfter);
            changes << change;
        }
    }

    return layoutChangesAsTold(layoutWide, std::move(changes));
}

QList<LayoutChange> layoutChangesAsTold(const LayoutChange &layoutWide, QList<LayoutChange> componentChanges)
{
    // One notice when the components of one page changed with the rest.
    if (componentChanges.size() == 1) {
        // A command and one page's components changed give a single notice with both parts. With
        // two such pages the list has three notices, the layout-wide one first. The id lists are
        // assigned, not appended, so a component change should arrive without variable or command
        // ids.
        LayoutChange &only = componentChanges.first();
        only.parts |= layoutWide.parts;
        only.variableIds = layoutWide.variableIds;
        only.commandIds = layoutWide.commandIds;
    } else if (layoutWide.parts) {
        componentChanges.prepend(layoutWide);
    }
    return componentChanges;
}

} // namespace kelzo::layout
