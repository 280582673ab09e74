/*
 * Builds the shared upper part of the dialogs from top to bottom in the constructor, so a derived
 * constructor adds its own sections below it. Two inputs decide which widgets exist: an empty
 * command list puts a note in place of the combo box and preview, and the cycle kind adds the
 * state fields and the seed switch. The protected readers allow for the missing widgets, so a
 * derived dialog can collect the command, states and seed choice without testing the kind first.
 */
#include "ui/layout/editor/dialogs/button_group_dialog_base.h"

#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/command_choice_text.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::layout {

// Blank lines are dropped before counting: "On\n\n Off " gives "On" and "Off", while "On\n\n"
// leaves a single line and returns the whole fallback instead of padding the list. Duplicates are
// kept, and there is no upper limit.
QStringList parseMultilineStates(const QString &text, const QStringList &fallback)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.size() >= 2 ? lines : fallback;
}

// The body works on m_commands because the parameter has been moved from. isCycle() can be used
// here since m_cellControlType is set in the initializer list.
ButtonGroupDialogBase::ButtonGroupDialogBase(const Texts &texts, QList<LayoutCommand> commands,
                                             RowGridCellControlType cellControlType, QWidget *parent)
    : GroupDialogShell(texts.objectName, texts.title, texts.contentWidth, parent), m_commands(std::move(commands)),
      m_cellControlType(cellControlType)
{
    QLabel *mode = addNote(isCycle() ? QStringLiteral("Cycle button") : QStringLiteral("Standard button"),
                           TextRole::strong);
    mode->setObjectName(QStringLiteral("modeLine"));
    addNote(texts.note, TextRole::caption);

    addSection(QStringLiteral("Command"));
    addNote(texts.commandNote, TextRole::caption);
    if (m_commands.isEmpty()) {
        // In this branch m_command, m_previewBox, m_template and m_target stay null. That is why
        // selectedCommand() tests m_command first and refreshPreview() is only reached from the
        // other branch.
        m_noCommands = addNote(QStringLiteral("\u26A0 ") + texts.noCommands, TextRole::banner);
        m_noCommands->setObjectName(QStringLiteral("noCommandsNote"));
    } else {
        auto *box = new QWidget(content());
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        auto *caption = new QLabel(QStringLiteral("Select Command"), box);
        setTextRole(caption, TextRole::fieldCaption);
        boxColumn->addWidget(caption);
        m_command = new QComboBox(box);
        m_command->setObjectName(QStringLiteral("commandChoice"));
        // "None" takes index 0, so the command at list position i sits at combo box index i + 1.
        // selectedCommand() undoes this shift, so entries added before or between the commands
        // would make it return the wrong one.
        m_command->addItem(QStringLiteral("None"));
        for (const LayoutCommand &command : std::as_const(m_commands))
            m_command->addItem(commandChoiceText(command), command.id);
        caption->setBuddy(m_command);
        boxColumn->addWidget(m_command);
        auto *help = new QLabel(QStringLiteral("Optional: ") + texts.commandHelp, box);
        help->setWordWrap(true);
        setTextRole(help, TextRole::hint);
        boxColumn->addWidget(help);
        column()->addWidget(box);

        m_previewBox = new QFrame(content());
        m_previewBox->setObjectName(QStringLiteral("commandPreview"));
        setCard(m_previewBox);
        auto *preview = new QVBoxLayout(m_previewBox);
        m_template = new QLabel(m_previewBox);
        m_template->setObjectName(QStringLiteral("templatePreview"));
        m_template->setWordWrap(true);
        setMonospace(m_template);
        m_template->setProperty("kelzoElides", true);
        m_target = new QLabel(m_previewBox);
        m_target->setObjectName(QStringLiteral("targetPreview"));
        m_target->setWordWrap(true);
        preview->addWidget(m_template);
        preview->addWidget(m_target);
        column()->addWidget(m_previewBox);
        // Connected after the items are added, because the first item of an empty combo box moves
        // the index from -1 to 0 and would signal before this point. The explicit call then gives
        // the box its starting state, hidden while "None" is selected.
        connect(m_command, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
        refreshPreview();
    }

    if (isCycle()) {
        addSection(QStringLiteral("Toggle States"));
        m_stateLabels = makeField(QStringLiteral("State labels (one per line)"), QStringLiteral("A\nB"), {},
                                  QStringLiteral("stateLabels"), 8);
        m_stateValues = makeField(QStringLiteral("State values (one per line)"), QStringLiteral("0\n1"), {},
                                  QStringLiteral("stateValues"), 8);
        addField(m_stateLabels);
        addField(m_stateValues);
        m_seed = new ToggleSwitch(QStringLiteral("Seed all cycle edges with selected command"), content());
        m_seed->setObjectName(QStringLiteral("seedEdges"));
        m_seed->setChecked(true);
        column()->addWidget(m_seed);
        addNote(QStringLiteral("When off, edge commands start as None"), TextRole::caption);
    }
}

std::optional<LayoutCommand> ButtonGroupDialogBase::selectedCommand() const
{
    // Index 0 is "None" and -1 means no selection, so both give no command.
    if (!m_command || m_command->currentIndex() <= 0)
        return std::nullopt;
    // Index 3, for example, returns the command at list position 2.
    return m_commands.value(m_command->currentIndex() - 1);
}

// A standard button has no state field, so a fixed text goes through the same parser and yields
// "A" and "B". For a cycle button, fewer than two usable lines yields the three labels A, B and C,
// not the two the field opens with.
QStringList ButtonGroupDialogBase::stateLabels() const
{
    return parseMultilineStates(isCycle() ? m_stateLabels.text() : QStringLiteral("A\nB"),
                                {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
}

// Follows the same rule as the labels: "0" and "1" for a standard button, and "0", "1", "2" when a
// cycle button's field has fewer than two usable lines. The values stay text and are not checked
// to be numbers.
QStringList ButtonGroupDialogBase::stateValues() const
{
    return parseMultilineStates(isCycle() ? m_stateValues.text() : QStringLiteral("0\n1"),
                                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
}

bool ButtonGroupDialogBase::seedEdgeCommands() const
{
    return m_seed ? m_seed->isChecked() : true;
}

// Needs the preview widgets, so it must not be called when the command list was empty.
void ButtonGroupDialogBase::refreshPreview()
{
    const std::optional<LayoutCommand> command = selectedCommand();
    m_previewBox->setVisible(command.has_value());
    // The labels keep their previous text here, which does not show because the box around them is
    // hidden.
    if (!command)
        return;
    const QString templateText = commandTemplatePreview(*command);
    // At most two lines; the whole (masked) text stays in the tooltip.
    const QStringList lines = templateText.split(QLatin1Char('\n'));
    // mid() accepts a shorter list, so one or two lines pass unchanged, while "a\nb\nc" is shown
    // as "a\nb" followed by an ellipsis.
    QString shown = lines.mid(0, 2).join(QLatin1Char('\n'));
    if (lines.size() > 2)
        shown += QStringLiteral("\u2026");
    m_template->setText(QStringLiteral("Template: ") + shown);
    m_template->setToolTip(templateText);
    m_target->setText(QStringLiteral("Target: ") + commandTargetPreview(*command));
}

} // namespace kelzo::layout
