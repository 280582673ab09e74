#pragma once

// The two dropdowns of a layout page. Both show their bound variable's value
// as one of a list of options (a group of dropdowns may give the list, its
// labels, the variable and the command), write the picked option into the
// variable and then send the command for it: the group's template for this
// member, else the dropdown's own command with the option as
// "{{selectedValue}}". The plain one is a selector that lists "—" first
// while the value is none of the options; picking "—" clears the variable.
// The labelled one is a tile with a caption over the value whose menu opens
// below it; it runs its macro instead of the command when it has one.
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/layout/runtime/pressable_control.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QStringList>

class QComboBox;

namespace kelzo::layout {

// U+2014: the entry that stands for a value that is none of the options.
inline const QString kDropdownPlaceholder = QStringLiteral("\u2014");

struct LayoutDropdownBinding
{
    std::shared_ptr<LayoutVariable> variable;
    // The override command, else the group's shared one, else its own.
    std::optional<LayoutCommand> command;
    std::optional<ButtonGroup> group;
    // The member's index values in a group of its own kind; none otherwise.
    std::optional<ComponentIndexValues> groupIndexValues;
};

// The options a member of a group of `kind` offers: the group's non-empty
// list, else its own.
QStringList effectiveDropdownOptions(const QStringList &own, const std::optional<ButtonGroup> &group,
                                     GroupChildType kind);
// Its own labels when it has some, else the group's, else none.
QStringList effectiveDropdownLabels(const std::optional<QStringList> &own, const std::optional<ButtonGroup> &group,
                                    GroupChildType kind);
// The label at that position when there is a non-empty one, else the option.
QString dropdownOptionText(const QStringList &options, const QStringList &labels, int index);

struct DropdownEntry
{
    QString value;
    QString text;
    bool placeholder = false;
};

struct DropdownEntries
{
    QList<DropdownEntry> entries;
    // -1: no entries.
    int current = -1;
};

// The selector's entries for the bound variable's value (none for a null
// value or no variable).
DropdownEntries dropdownEntries(const QStringList &options, const QStringList &labels,
                                const std::shared_ptr<LayoutVariable> &variable);

class LayoutDropdown : public QWidget
{
    Q_OBJECT
public:
    LayoutDropdown(DropdownComponent component, LayoutDropdownBinding binding, ControlRuntime runtime,
                   QWidget *parent = nullptr);

    QComboBox *selector() const { return m_selector; }
    const DropdownEntries &entries() const { return m_entries; }
    // Operate mode: what a pick of that entry does.
    void choose(int index);

private:
    void refresh();

    DropdownComponent m_component;
    LayoutDropdownBinding m_binding;
    ControlRuntime m_runtime;
    VariableBinding m_listener;
    DropdownEntries m_entries;
    QComboBox *m_selector = nullptr;
};

class LayoutDropdownWithLabel : public PressableControl
{
    Q_OBJECT
public:
    LayoutDropdownWithLabel(DropdownWithLabelComponent component, LayoutDropdownBinding binding,
                            ControlRuntime runtime, QWidget *parent = nullptr);

    QString caption() const { return m_component.label; }
    // The value line: the option's label for the variable's value, the
    // value itself when it is none of them, "—" for none.
    QString valueText() const;
    QStringList options() const;
    QStringList optionTexts() const;

    // Opens the menu below the tile; a pick writes and sends.
    void openMenu();
    // What a pick of that option does.
    void choose(const QString &option);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> awaitMenu(QFuture<int> outcome);
    QCoro::Task<> runMacro(QString macroId);

    DropdownWithLabelComponent m_component;
    LayoutDropdownBinding m_binding;
    ControlRuntime m_runtime;
    VariableBinding m_listener;
};

} // namespace kelzo::layout
