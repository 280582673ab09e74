#pragma once

// Finds the references of a layout that lead nowhere (commands, macros,
// variables, pages, folders and group members that do not exist) and reports
// each as an issue, changing nothing.
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_issue.h"

#include <QSet>

namespace kelzo::layout {

class Device;

class LayoutIntegrityAnalyzer
{
public:
    // Issues in the order found: commands, command order, components page by
    // page, button groups, then macros depth first.
    static LayoutIssues analyze(const LayoutModel &layout, const QSet<QString> &knownCommandIds,
                                const QSet<QString> &knownMacroIds);
    static QSet<QString> macroIdsFromLayout(const LayoutModel &layout);
};

// The merged command library: the ids of the device's built-in commands
// ("tcp_" and "rs232_" followed by each entry name of its command maps) and
// of the layout's own commands.
QSet<QString> mergedKnownCommandIds(const LayoutModel &layout, const Json &deviceTcpCommands,
                                    const Json &deviceRs232Commands);
QSet<QString> mergedKnownCommandIds(const LayoutModel &layout, const Device &device);

// The load issues in their order, then the analysis issues whose message no
// load issue already carries.
LayoutIssues mergeLoadAndIntegrityIssues(const LayoutIssues &loadIssues, const LayoutModel &layout,
                                         const Device &device);

} // namespace kelzo::layout
