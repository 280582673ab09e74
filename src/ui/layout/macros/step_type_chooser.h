#pragma once

// The "Step type" chooser: one button per step kind. A tap closes it and
// reports the entry; closing it any other way reports nothing.
#include "core/layout/macros/macro_step_edit_rules.h"

#include <QDialog>

namespace kelzo::layout {

class StepTypeChooser : public QDialog
{
    Q_OBJECT
public:
    // Without the TCP entries for a loop dialog's body.
    StepTypeChooser(bool withTcp, QWidget *parent);

Q_SIGNALS:
    void chosen(ChooserEntry entry);
};

} // namespace kelzo::layout
