/*
 * Builds the form that the dropdown row and grid dialogs share and turns its contents into a
 * checked set of values. The constructor lays the fields out from top to bottom; which ones exist
 * depends on the withLabel and isGrid flags, so validated() tests the same flags before it reads
 * them. A derived dialog calls validated() when its accept button is clicked and stays open while
 * that returns none. The command and variable lists stay as members because validated() maps a
 * choice box index back to a list position.
 */
#include "ui/layout/editor/dialogs/dropdown_group_dialog_base.h"

#include "core/layout/editor/presets/row_grid_dialog_result.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/layout/editor/dialogs/group_dialog_numbers.h"
#include "ui/widgets/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

QString dropdownDialogTitle(bool withLabel, bool isGrid)
{
    if (withLabel)
        return isGrid ? QStringLiteral("Create Dropdown Button Grid") : QStringLiteral("Create Dropdown Button Row");
    return isGrid ? QStringLiteral("Create Dropdown Grid") : QStringLiteral("Create Dropdown Row");
}

} // namespace

DropdownGroupDialogBase::DropdownGroupDialogBase(bool withLabel, QList<LayoutCommand> commands, bool isGrid,
                                                 const LayoutVariables &variables, QWidget *parent)
    : GroupDialogShell(withLabel ? QStringLiteral("dropdownWithLabelGroupDialog") : QStringLiteral("dropdownGroupDialog"),
                       dropdownDialogTitle(withLabel, isGrid), 450, parent),
      m_withLabel(withLabel), m_isGrid(isGrid), m_commands(std::move(commands))
{
    // Null entries and variables of other types are left out here, so later code can dereference
    // each entry of m_listVariables and use its order as the order of the choice box.
    for (const std::shared_ptr<LayoutVariable> &variable : variables)
        if (variable && variable->type == VariableType::list)
            m_listVariables << variable;

    if (withLabel) {
        addNote(QStringLiteral("Label template (use {{index}}, {{rowIndex}}, {{colIndex}})"), TextRole::strong);
        m_labelTemplate = makeField(
            QStringLiteral("Label template"),
            isGrid ? QStringLiteral("R{{rowIndex}} C{{colIndex}}") : QStringLiteral("Input {{index}}"),
            isGrid ? QStringLiteral("Tokens: {{rowIndex}}, {{colIndex}}, {{index}}. Example: R{{rowIndex}} C{{colIndex}}")
                   : QStringLiteral("Token: {{index}}. Example: Input {{index}}"),
            QStringLiteral("labelTemplate"));
        addField(m_labelTemplate);
        // The check box is made for a labelled grid alone. In a row m_startAtOne stays null, and
        // validated() then takes true.
        if (isGrid) {
            m_startAtOne = new QCheckBox(QStringLiteral("Label {{index}} starts at 1 (e.g. 1\u201316 for 4\u00D74)"),
                                         content());
            m_startAtOne->setObjectName(QStringLiteral("startAtOne"));
            m_startAtOne->setChecked(true);
            column()->addWidget(m_startAtOne);
        }
    }

    addNote(withLabel ? QStringLiteral("Options (pipe-separated, same for all)")
                      : QStringLiteral("Options (pipe-separated, same for all dropdowns)"),
            TextRole::strong);
    m_options = makeField(QStringLiteral("Options"), QStringLiteral("Input 1|Input 2|Input 3|Input 4"),
                          QStringLiteral("Values sent in commands (pipe-separated)"), QStringLiteral("options"));
    addField(m_options);
    addNote(QStringLiteral("Display labels (optional, pipe-separated)"), TextRole::strong);
    m_displayLabels = makeField(QStringLiteral("Display labels"), QString(),
                                QStringLiteral("Friendly names shown in UI instead of the values above"),
                                QStringLiteral("displayLabels"));
    addField(m_displayLabels);

    // Copies each text that parses as a whole number into the given member and leaves the member
    // alone otherwise: after "12" is cleared, the value is still 12. The connection is made after
    // makeField() has set the first text, so that text is not tracked; the member's initial value
    // in the header has to match it (4, 4 and 8).
    const auto trackCount = [this](const FormField &field, qint64 *value) {
        connect(field.edit, &QLineEdit::textChanged, this, [value](const QString &text) {
            if (const std::optional<qint64> parsed = typedWholeNumber(text))
                *value = *parsed;
        });
        field.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    };
    if (isGrid) {
        addNote(QStringLiteral("Dimensions"), TextRole::strong);
        m_rows = makeField(QStringLiteral("Rows"), QStringLiteral("4"), {}, QStringLiteral("rows"));
        m_columns = makeField(QStringLiteral("Columns"), QStringLiteral("4"), {}, QStringLiteral("columns"));
        addPair(m_rows, m_columns);
        trackCount(m_rows, &m_rowsValue);
        trackCount(m_columns, &m_columnsValue);
    } else {
        addNote(QStringLiteral("Count"), TextRole::strong);
        m_count = makeField(QStringLiteral("Number of dropdowns"), QStringLiteral("8"), {}, QStringLiteral("count"));
        addField(m_count);
        trackCount(m_count, &m_countValue);
    }

    // Adds a heading and a captioned choice box whose first item is "None". That item takes index
    // 0, so list entry i ends up at index i + 1, which validated() undoes.
    const auto addChoice = [this](const QString &heading, const QString &label, const QString &name) {
        addNote(heading, TextRole::strong);
        auto *box = new QWidget(content());
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        auto *caption = new QLabel(label, box);
        setTextRole(caption, TextRole::fieldCaption);
        boxColumn->addWidget(caption);
        auto *choice = new QComboBox(box);
        choice->setObjectName(name);
        choice->addItem(QStringLiteral("None"));
        caption->setBuddy(choice);
        boxColumn->addWidget(choice);
        column()->addWidget(box);
        return choice;
    };
    m_command = addChoice(QStringLiteral("Optional: Command on change"), QStringLiteral("Command (when selection changes)"),
                          QStringLiteral("commandChoice"));
    // Iterates the member, since the constructor's parameter was moved into it. The items must be
    // added in list order, because the command is later looked up by index and not by the id
    // stored with the item.
    for (const LayoutCommand &command : std::as_const(m_commands))
        m_command->addItem(command.name, command.id);
    m_variable = addChoice(QStringLiteral("Optional: Variable to bind"), QStringLiteral("Variable (list type)"),
                           QStringLiteral("variableChoice"));
    for (const std::shared_ptr<LayoutVariable> &variable : std::as_const(m_listVariables))
        m_variable->addItem(variable->name, variable->id);

    addNote(QStringLiteral("Size & spacing"), TextRole::strong);
    // The starting sizes are repeated as fallbacks in validated(): 100 × 50 with labels, 120 × 40
    // without, and 8 for both spacings. Change them in both places, or a cleared field will give
    // another size than the one first shown.
    m_width = makeField(QStringLiteral("Width"), shownNumber(withLabel ? 100 : 120, 1), {},
                        QStringLiteral("cellWidth"));
    m_height = makeField(QStringLiteral("Height"), shownNumber(withLabel ? 50 : 40, 1), {},
                         QStringLiteral("cellHeight"));
    addPair(m_width, m_height);
    m_horizontalSpacing = makeField(QStringLiteral("H spacing"), shownNumber(8, 1), {},
                                    QStringLiteral("horizontalSpacing"));
    m_verticalSpacing = makeField(QStringLiteral("V spacing"), shownNumber(8, 1), {},
                                  QStringLiteral("verticalSpacing"));
    addPair(m_horizontalSpacing, m_verticalSpacing);
    // The loop works on copies of the fields, but a copy holds the same widget pointers, so the
    // hints reach the real inputs.
    for (const FormField &number : {m_width, m_height, m_horizontalSpacing, m_verticalSpacing})
        number.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Comes after the last field because it ends the column with a stretch; a field added later
    // would land below that stretch.
    addButtons(QStringLiteral("Create"));
    (withLabel ? m_labelTemplate : m_options).edit->setFocus();
}

QStringList DropdownGroupDialogBase::optionsList() const
{
    return parsePipeSeparatedValues(m_options.text());
}

// Keeps "no labels given" apart from a list with gaps: blank text gives none, while "A||C" gives
// three entries with an empty one in the middle, so "C" keeps its third place.
std::optional<QStringList> DropdownGroupDialogBase::displayLabelsList() const
{
    const QString text = m_displayLabels.text();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return splitPipeTrimmed(text);
}

// Checks the options and the shape first and shows their errors together, then reads the remaining
// fields, which fall back to defaults instead of failing. None therefore means either a failed
// field or a number that has to be confirmed by a second press; the caller treats both alike and
// leaves the dialog open.
std::optional<DropdownGroupDialogBase::Values> DropdownGroupDialogBase::validated()
{
    bool valid = true;
    const QString optionsProblem = optionsList().isEmpty() ? QStringLiteral("Enter at least one option") : QString();
    m_options.setError(optionsProblem);
    valid = optionsProblem.isEmpty();

    Values values;
    if (m_isGrid) {
        // A grid takes the tracked numbers, not the current text, so a side that is empty or
        // unreadable counts as the last number that parsed.
        values.rows = m_rowsValue;
        values.columns = m_columnsValue;
        values.count = gridCellCount(values.rows, values.columns);
        // Passing 0 as the cell count tests just the lower bound of each side. The product is
        // tested once both sides pass, and its message goes to the rows field: 50 × 50 is 2500
        // cells, above the limit of 2000, while 0 × 50 reports the rows as too small.
        QString rowsProblem = cellCountProblem(values.rows, 0);
        const QString columnsProblem = cellCountProblem(values.columns, 0);
        if (rowsProblem.isEmpty() && columnsProblem.isEmpty())
            rowsProblem = cellCountProblem(values.rows, values.count);
        m_rows.setError(rowsProblem);
        m_columns.setError(columnsProblem);
        valid = valid && rowsProblem.isEmpty() && columnsProblem.isEmpty();
    } else {
        // Unlike the grid sides, the count is read from the text itself, so an empty or unreadable
        // field is an error and does not fall back to an earlier number. The value 0 that stands
        // in for it never leaves this method, because the problem makes it return none.
        const std::optional<qint64> typed = typedWholeNumber(m_count.text());
        const qint64 count = typed.value_or(0);
        QString problem = !typed || count < 1 ? QStringLiteral("Enter a positive number") : cellCountProblem(count, count);
        m_count.setError(problem);
        valid = valid && problem.isEmpty();
        values.count = count;
        // A row is described as a grid of one line, so count equals rows × columns in both shapes.
        values.rows = 1;
        values.columns = count;
    }
    if (!valid)
        return std::nullopt;

    if (m_withLabel) {
        const QString labelTemplate = m_labelTemplate.text();
        // The template is trimmed for the blank test alone; the typed text is passed on with its
        // outer spaces. A blank field gives the same template the form started with.
        values.labelTemplate = !labelTemplate.trimmed().isEmpty() ? labelTemplate
                               : m_isGrid                          ? QStringLiteral("R{{rowIndex}} C{{colIndex}}")
                                                                   : QStringLiteral("Input {{index}}");
        values.labelIndexStartAtOne = m_startAtOne ? m_startAtOne->isChecked() : true;
    }
    values.options = optionsList();
    values.displayLabels = displayLabelsList();
    // Index 0 is "None" and leaves the command unset; index 1 is m_commands[0].
    if (m_command->currentIndex() > 0)
        values.command = m_commands.value(m_command->currentIndex() - 1);
    // The same shift by one applies here, and the dereference relies on the constructor having
    // skipped null variables.
    if (m_variable->currentIndex() > 0)
        values.variable = copyVariableRecord(*m_listVariables.value(m_variable->currentIndex() - 1));
    values.width = numberOr(m_width, m_withLabel ? 100 : 120);
    values.height = numberOr(m_height, m_withLabel ? 50 : 40);
    values.horizontalSpacing = numberOr(m_horizontalSpacing, 8);
    values.verticalSpacing = numberOr(m_verticalSpacing, 8);
    // Stands after the four reads and the checks above, so the question about an ambiguous number
    // comes up when nothing else stops the form. The values built so far are dropped and built
    // again on the next press.
    if (holdsForASecondLook({m_width, m_height, m_horizontalSpacing, m_verticalSpacing}, QStringLiteral("Create")))
        return std::nullopt;
    return values;
}

} // namespace kelzo::layout
