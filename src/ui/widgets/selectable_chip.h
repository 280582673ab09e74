#pragma once

// A chip the user picks: outlined while off, filled with a check mark while
// chosen, so the chosen one is plain to see. A checkable push button.
#include <QPushButton>

namespace kelzo {

class SelectableChip : public QPushButton
{
    Q_OBJECT
public:
    explicit SelectableChip(const QString &text, QWidget *parent = nullptr);
};

} // namespace kelzo
