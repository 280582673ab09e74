#pragma once

// What the dropdown group dialog returns. The command and the variable are
// copies taken when the dialog closed: the document may replace its model
// while a dialog is open.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_variable.h"

#include <QStringList>
#include <memory>

namespace kelzo::layout {

struct DropdownGroupDialogResult
{
    qint64 count = 0;
    qint64 rows = 0;
    qint64 columns = 0;
    QStringList options; // never empty
    std::optional<QStringList> optionsDisplayLabels;
    std::optional<LayoutCommand> command;
    std::shared_ptr<const LayoutVariable> variable;
    double cellWidth = 0;
    double cellHeight = 0;
    double horizontalSpacing = 0;
    double verticalSpacing = 0;
};

} // namespace kelzo::layout
