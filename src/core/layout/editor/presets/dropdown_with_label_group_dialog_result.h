#pragma once

// What the dropdown button group dialog returns; as the dropdown group's,
// with the cells' label template and where its "{{index}}" counts from.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_variable.h"

#include <QStringList>
#include <memory>

namespace kelzo::layout {

struct DropdownWithLabelGroupDialogResult
{
    qint64 count = 0;
    qint64 rows = 0;
    qint64 columns = 0;
    QString labelTemplate; // never blank
    QStringList options;
    std::optional<QStringList> optionsDisplayLabels;
    std::optional<LayoutCommand> command;
    std::shared_ptr<const LayoutVariable> variable;
    double cellWidth = 0;
    double cellHeight = 0;
    double horizontalSpacing = 0;
    double verticalSpacing = 0;
    bool labelIndexStartAtOne = false;
};

} // namespace kelzo::layout
