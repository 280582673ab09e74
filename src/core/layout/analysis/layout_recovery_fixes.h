#pragma once

// Repairs of a damaged layout, reference by reference, in place: clearing a
// reference that leads nowhere, creating a missing folder or variable,
// removing placeholders and stale order entries, or pointing a reference at
// another id the user chose. Each says whether (or how much) it changed; none
// saves or asks: the caller analyses again and decides when to save.
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_issue.h"

#include <QSet>

namespace kelzo::layout {

class LayoutRecoveryFixes
{
public:
    // --- clearing and creating ---

    // The missing page is the issue's detail on a component, its pageId in a
    // macro step.
    static bool clearMissingPageRefForIssue(LayoutModel &layout, const LayoutIssue &issue);
    // Clears the reference whether or not the named command exists.
    static bool clearReauthCommandId(LayoutModel &layout, const QString &commandId);
    // A radio group's variable is never cleared.
    static bool clearMissingVariableRef(LayoutModel &layout, const QString &componentId, const QString &variableId);
    static bool clearGroupSharedVariable(LayoutModel &layout, const QString &groupId, const QString &variableId);
    static bool clearGroupSharedMacro(LayoutModel &layout, const QString &groupId, const QSet<QString> &knownMacroIds);
    static bool clearGroupSharedCommand(LayoutModel &layout, const QString &groupId,
                                        const QSet<QString> &knownCommandIds);
    // Every command and macro reference of the component that is unknown.
    static bool clearCommandRefsOnComponent(UIComponent &component, const QSet<QString> &knownCommandIds,
                                            const QSet<QString> &knownMacroIds);
    static bool clearInvalidCommandFolderAssignment(LayoutModel &layout, const QString &commandId);
    // A blank name gives "Folder"; the folder is also listed in the order.
    static bool createMissingCommandFolder(LayoutModel &layout, const QString &folderId, const QString &name);
    // A text variable holding the empty text; a blank name gives "Variable <id>".
    static bool createMissingVariable(LayoutModel &layout, const QString &variableId, const QString &name,
                                      const std::optional<QString> &pageId, const std::optional<QString> &componentId);
    static std::optional<QString> folderIdFromFolderOrderEntry(const QString &entry);
    static int removeCommandOrderEntries(LayoutModel &layout, const QSet<QString> &entries);
    // From every page, and the first listing from every group.
    static void removeComponent(LayoutModel &layout, const QString &componentId);
    static int removeAllPlaceholderComponents(LayoutModel &layout);
    // Drops stale order entries, folder assignments and group members;
    // creates and deletes nothing else.
    static int applySafeFixes(LayoutModel &layout, const QSet<QString> &knownCommandIds);
    // Counts the components and macros changed.
    static int clearAllMissingPageIdsEverywhere(LayoutModel &layout, const QSet<QString> &existingPageIds);
    // Counts the components, groups and macros changed; macro references,
    // the order, variables and folders stay.
    static int clearAllMissingCommandIdsEverywhere(LayoutModel &layout, const QSet<QString> &knownCommandIds);

    // --- pointing a reference at another id ---

    // Replaces the missing id the issue names by newId where the issue was
    // found; false for a category without a remap.
    static bool applyRemapForIssue(LayoutModel &layout, const LayoutIssue &issue, const QString &newId);
    static bool remapCommandRefsOnComponent(UIComponent &component, const QString &oldId, const QString &newId);
    static bool remapMacroRefsOnComponent(UIComponent &component, const QString &oldId, const QString &newId);
    static bool remapVariableOnComponent(UIComponent &component, const QString &oldId, const QString &newId);
    static bool remapGroupSharedCommand(LayoutModel &layout, const QString &groupId, const QString &oldId,
                                        const QString &newId);
    static bool remapGroupSharedMacro(LayoutModel &layout, const QString &groupId, const QString &oldId,
                                      const QString &newId);
    static bool remapGroupSharedVariable(LayoutModel &layout, const QString &groupId, const QString &oldId,
                                         const QString &newId);
    // Only the given macro's steps, nested ones included.
    static bool remapCommandInMacroSteps(LayoutMacro &macro, const QString &oldId, const QString &newId);
    static bool remapNestedMacroCallsInMacro(LayoutMacro &macro, const QString &oldId, const QString &newId);
    // The first "c:<old>" entry; dropped instead when "c:<new>" is listed.
    static bool remapCommandOrderCommandId(LayoutModel &layout, const QString &oldId, const QString &newId);
    static bool remapReauthOnLayoutCommand(LayoutModel &layout, const QString &commandId, const QString &oldId,
                                           const QString &newId);
};

} // namespace kelzo::layout
