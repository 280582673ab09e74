#pragma once

// One placeholder of a command step: how "{{name}}" is filled when the macro
// runs: a literal, a macro variable or a layout variable. It reports each
// change as a new binding and never changes the one it was given.
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;

namespace kelzo::layout {

class PlaceholderBindingRow : public QWidget
{
    Q_OBJECT
public:
    PlaceholderBindingRow(const QString &placeholder, const PlaceholderBinding &binding,
                          const QList<MacroVariable> &macroVariables,
                          const QList<std::shared_ptr<LayoutVariable>> &layoutVariables,
                          std::function<void(const PlaceholderBinding &)> onChanged, QWidget *parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    // The row shown again with the binding its owner now holds.
    void setBinding(const PlaceholderBinding &binding);

private:
    void report(const PlaceholderBinding &binding);

    QString m_placeholder;
    PlaceholderBinding m_binding;
    std::function<void(const PlaceholderBinding &)> m_onChanged;
    QComboBox *m_typeCombo;
    QLineEdit *m_literalController;
    QComboBox *m_macroCombo;
    QComboBox *m_layoutCombo;
};

} // namespace kelzo::layout
