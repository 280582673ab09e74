#pragma once

// Page management of a layout apart from any screen: blank pages, the deep
// copy the page configuration screen edits, and how that copy's order,
// names, looks, pages, groups, variables and command library are taken over
// into the live layout when the user saves it.
#include "core/layout/model/layout_model.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo::layout {

// What the page configuration screen hands back on Save.
struct ConfigurePagesDialogResult
{
    // The pages in the chosen order; removed pages are absent, added ones present.
    QStringList orderedPageIds;
    // Each listed page's name field, trimmed ("" when blank).
    QHash<QString, QString> namesById;
    // The edited copy, its pages already carrying names, icons, colours and
    // visibility, with the pages and library items added on it.
    std::shared_ptr<LayoutModel> draftLayout;
};

// A page without components in the layout's canvas size, not inserted. A
// blank or missing name gives "Page " and the page count plus one.
PagePtr createBlankOperationPage(const LayoutModel &layout, const std::optional<QString> &name = std::nullopt);
// The same page inserted at `index`, clamped into 0 … page count.
PagePtr insertBlankPage(LayoutModel &layout, qsizetype index, const std::optional<QString> &name = std::nullopt);

// Appends to `live` the draft's commands, folders, command order entries and
// macros that it lacks (by id, in the draft's order); nothing in `live`
// changes otherwise.
void mergeDraftLibraryIntoLive(LayoutModel &live, const LayoutModel &draft);

// A deep copy through the layout's JSON, sharing the id source so that ids
// made on the copy never repeat the live layout's.
std::shared_ptr<LayoutModel> cloneLayoutForPageEditing(const LayoutModel &layout);

// Takes the result over into `live`: order, non-blank names, icons, colours,
// visibility, added and removed pages, the draft's groups, variables of
// vanished pages or components dropped (disposed) and the draft's new
// variables added. True when the pages or groups changed.
bool applyConfigurePagesResult(LayoutModel &live, const ConfigurePagesDialogResult &result);

// Where the shown page is after the order changed: its new position, else
// the old index clamped to the new count.
int remapCurrentPageIndex(const QString &pageId, int index, const QStringList &orderedIds);

// The delete question's text: `Delete "Name"? This page has 2 controls. ...`.
QString pageDeleteConfirmBody(const QString &pageName, int componentCount);

} // namespace kelzo::layout
