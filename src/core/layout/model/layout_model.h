#pragma once

// The in-memory document of one layout: its pages of components, command
// library and folders, macros, variables, button groups and free metadata,
// read and written as the layout JSON object. The document owns all of it:
// pages and variables are held by shared pointer so that views and the
// variable manager can refer to the same objects, the other records by value.
// A document is moved, never copied; a copy is made through its JSON.
#include "core/layout/model/button_group.h"
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_ids.h"
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/operation_page.h"

#include <QHash>

namespace kelzo::layout {

namespace LayoutVersion {
bool isSupported(const QString &version);
// The "version" text, none when absent; a type error for another value.
std::optional<QString> getVersionFromJson(const Json &object);
} // namespace LayoutVersion

class LayoutPageView;

class LayoutModel : public LayoutCommandLibrary
{
public:
    // Ids come from the given source, or from one of the document's own.
    explicit LayoutModel(LayoutIdsPtr ids = nullptr);
    LayoutModel(const LayoutModel &) = delete;
    LayoutModel &operator=(const LayoutModel &) = delete;
    LayoutModel(LayoutModel &&) = default;
    LayoutModel &operator=(LayoutModel &&) = default;

    std::optional<QString> name;
    double canvasWidth = 1920;
    double canvasHeight = 1080;
    QList<PagePtr> pages;
    QList<std::shared_ptr<LayoutVariable>> variables;
    QList<LayoutMacro> macros;
    QList<ButtonGroup> buttonGroups;
    std::optional<Json> metadata; // an object
    bool infiniteCanvasMode = false;
    qint64 lastModifiedEpochMs = 0;
    JsonOrigin origin;

    LayoutIds &ids() const { return *m_ids; }
    const LayoutIdsPtr &idSource() const { return m_ids; }

    static LayoutModel empty(LayoutIdsPtr ids = nullptr);
    // The strict reader: a version error, a type error or an element
    // reader's error fails it whole.
    // Each object read keeps its origin (see layout_origin.h); a moved-in
    // object is kept as it is, a referenced one is copied first.
    static LayoutModel fromJson(const Json &object, LayoutIdsPtr ids = nullptr);
    static LayoutModel fromJson(Json &&object, LayoutIdsPtr ids = nullptr);
    // The same reader for a document that the objects read may keep.
    static LayoutModel fromDocument(const std::shared_ptr<const Json> &document, LayoutIdsPtr ids = nullptr);
    Json toJson() const;
    // One entry as toJson writes it in its list, merged with what it was read
    // from.
    static Json entryJson(const LayoutCommand &command);
    static Json entryJson(const LayoutVariable &variable);
    // The compact text of toJson(), byte for byte, written without the tree
    // of the whole layout: what a save stores. A number that is not finite
    // has no JSON form and is written as null; `nonFinite`, when given, tells
    // whether the layout holds one, so a save can refuse it.
    std::string toText(bool *nonFinite = nullptr) const;

    // Strictly later than before, even within one millisecond or when the
    // clock went back.
    void bumpModificationEpoch();

    QList<ComponentPtr> allComponents() const;
    PagePtr getPageById(const QString &id) const;

    void addGroup(ButtonGroup group);
    bool removeGroup(const QString &groupId);
    ButtonGroup *getGroupById(const QString &groupId);
    // A look-up only: it neither repairs nor changes anything.
    ButtonGroup *getGroupByComponentId(const QString &componentId);
    const ButtonGroup *getGroupByComponentId(const QString &componentId) const;
    // Every change of buttonGroups or of a group's members is followed by it.
    void invalidateComponentGroupIndex() { m_groupIndex.reset(); }
    // Rebuilds the member list of each group that names a member twice from
    // the components of the page its members are on; bumps the epoch when a
    // list changed. Returns the number of groups repaired.
    int repairDuplicateGroupMembers();

    // Takes over the other document's contents; the other is left empty, so
    // disposing it afterwards releases nothing that moved here.
    void replaceContentsFrom(LayoutModel &&other);
    // Disposes every variable; the document is not used afterwards.
    void dispose();

    // Pages.
    void insertPage(qsizetype index, PagePtr page);
    // Removes a page with its variables and its components' group memberships.
    bool removePage(const QString &pageId);
    // A copy with new ids, not inserted; the copied groups are added at once.
    PagePtr duplicateOperationPage(const OperationPage &page);
    QString suggestDuplicatePageName(const QString &name) const;
    // Only a permutation of the current page ids is applied.
    void reorderPagesById(const QStringList &ids);

    // Library entries by id: a put replaces the entry of its id or appends
    // it; a removal tells whether there was one.
    void putCommand(LayoutCommand command);
    // The first command of that id, null when there is none.
    const LayoutCommand *findCommand(const QString &commandId) const;
    bool removeCommand(const QString &commandId);
    void putMacro(LayoutMacro macro);
    bool removeMacro(const QString &macroId);
    // The variable of that id, no longer the document's: whoever took it
    // disposes it once nothing listens to it. Null when there is none.
    std::shared_ptr<LayoutVariable> takeVariable(const QString &variableId);

    static LayoutPageView forPage(const PagePtr &page, LayoutModel &layout);

private:
    void ensureComponentGroupIndex() const;
    LayoutIdsPtr m_ids;
    // Component id -> position in buttonGroups; none while invalid.
    mutable std::optional<QHash<QString, qsizetype>> m_groupIndex;
};

// One page of a document with the document's shared libraries: what shows
// and edits a single page. The libraries, the group index and the epoch are
// the document's own; a view is never saved (it has no JSON) and never
// disposed, and lives no longer than its document.
class LayoutPageView
{
public:
    LayoutPageView(PagePtr page, LayoutModel &layout) : m_page(std::move(page)), m_layout(&layout) {}

    OperationPage &page() const { return *m_page; }
    const PagePtr &pagePtr() const { return m_page; }
    LayoutModel &layout() const { return *m_layout; }

    const QString &name() const { return m_page->name; }
    double canvasWidth() const { return m_page->canvasWidth; }
    double canvasHeight() const { return m_page->canvasHeight; }
    const QString &version() const { return m_layout->version; }
    bool infiniteCanvasMode() const { return m_layout->infiniteCanvasMode; }
    qint64 lastModifiedEpochMs() const { return m_layout->lastModifiedEpochMs; }

    QList<std::shared_ptr<LayoutVariable>> &variables() const { return m_layout->variables; }
    QList<LayoutCommand> &commands() const { return m_layout->commands; }
    QList<LayoutMacro> &macros() const { return m_layout->macros; }
    QList<ButtonGroup> &buttonGroups() const { return m_layout->buttonGroups; }
    ButtonGroup *getGroupByComponentId(const QString &componentId) const
    {
        return m_layout->getGroupByComponentId(componentId);
    }
    void invalidateComponentGroupIndex() const { m_layout->invalidateComponentGroupIndex(); }

private:
    PagePtr m_page;
    LayoutModel *m_layout;
};

} // namespace kelzo::layout
