/*
 * Adds the cell count, size and spacing below the shared part and turns all fields into one result
 * when "Create" is clicked. submit() either returns with the dialog still open or stores the
 * result and accepts, so result() stays empty on every other way out. show() wraps construction,
 * display and reading the result into one awaitable call.
 */
#include "ui/layout/editor/dialogs/button_row_dialog.h"

#include "ui/layout/editor/dialogs/group_dialog_numbers.h"
#include "ui/widgets/exec_for_answer.h"

#include <QLineEdit>
#include <QPushButton>

namespace kelzo::layout {

// The wording is chosen from the parameter, not through isCycle(), because the base that holds the
// kind is not yet constructed while its arguments are evaluated.
ButtonRowDialog::ButtonRowDialog(QList<LayoutCommand> commands, RowGridCellControlType cellControlType,
                                 QWidget *parent)
    : ButtonGroupDialogBase(
          cellControlType == RowGridCellControlType::toggleButton
              ? Texts{QStringLiteral("buttonRowDialog"), QStringLiteral("Create Toggle Row"),
                      QStringLiteral("Each cell cycles through states (A/B, \u2026). Add more state lines below. "
                                     "Command is optional."),
                      QStringLiteral("Optional seed command for cycle edges."),
                      QStringLiteral("seed command for all cycle edges"),
                      QStringLiteral("No commands available. You can still create the row and assign commands "
                                     "later in the property panel."),
                      500}
              : Texts{QStringLiteral("buttonRowDialog"), QStringLiteral("Create Button Row"),
                      QStringLiteral("Each cell is a normal button. Command is optional\u2014you can assign one "
                                     "later in the group property panel."),
                      QStringLiteral("Optional command to execute for each button."),
                      QStringLiteral("command to execute for each button"),
                      QStringLiteral("No commands available. You can still create the row and assign commands "
                                     "later in the property panel."),
                      500},
          std::move(commands), cellControlType, parent)
{
    addSection(QStringLiteral("Cell Layout"));
    m_count = makeField(QStringLiteral("Number of Cells"), QStringLiteral("8"),
                        QStringLiteral("How many controls in the row"), QStringLiteral("cellCount"));
    // This is only a hint to input methods such as on-screen keyboards and does not restrict what
    // can be typed, so submit() still has to parse and check the text.
    m_count.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    addField(m_count);
    m_cellWidth = makeField(QStringLiteral("Cell Width"), shownNumber(100, 1), {}, QStringLiteral("cellWidth"));
    m_cellHeight = makeField(QStringLiteral("Cell Height"), shownNumber(50, 1), {}, QStringLiteral("cellHeight"));
    addPair(m_cellWidth, m_cellHeight);
    m_spacing = makeField(QStringLiteral("Spacing Between Buttons"), shownNumber(10, 1), {}, QStringLiteral("spacing"));
    addField(m_spacing);
    // The loop runs over copies of the fields, but each copy's edit points to the same line edit,
    // so the hints reach the real widgets.
    for (const FormField &number : {m_cellWidth, m_cellHeight, m_spacing})
        number.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addButtons(QStringLiteral("Create"));
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
    m_count.edit->setFocus();
}

// Reads all four fields before deciding whether to stop. m_result is written only after both
// checks have passed.
void ButtonRowDialog::submit()
{
    // The fallbacks 8, 100, 50 and 10 in this method repeat the values the fields open with, so
    // change them together with the constructor.
    const qint64 count = integerOr(m_count, 8);
    const QString problem = cellCountProblem(count, count);
    if (!problem.isEmpty())
        m_count.setError(problem);
    const double width = numberOr(m_cellWidth, 100);
    const double height = numberOr(m_cellHeight, 50);
    const double spacing = numberOr(m_spacing, 10);
    // The second check is skipped when the count already has a problem, because the || stops at
    // the first true operand. Either one leaves the dialog open with nothing stored.
    if (!problem.isEmpty()
        || holdsForASecondLook({m_count, m_cellWidth, m_cellHeight, m_spacing}, QStringLiteral("Create")))
        return;
    ButtonRowDialogResult result;
    result.count = count;
    result.cellWidth = width;
    result.cellHeight = height;
    result.spacing = spacing;
    result.command = selectedCommand();
    // The placeholder name has to match the {{index}} in labelTemplate below, so rename both
    // together. The members of indexMapping not set here keep their defaults.
    result.indexMapping.placeholderName = QStringLiteral("index");
    result.indexMapping.indexName = QStringLiteral("index");
    result.labelTemplate = isCycle() ? QStringLiteral("Cycle {{index}}") : QStringLiteral("Button {{index}}");
    result.cellControlType = cellControlType();
    // Filled for standard buttons too, where the base returns A and B, 0 and 1, and true for
    // seeding.
    result.stateLabels = stateLabels();
    result.stateValues = stateValues();
    result.seedEdgeCommands = seedEdgeCommands();
    // Stored before accept(), since accepting ends the dialog and whoever waits for it reads
    // result() afterwards.
    m_result = result;
    accept();
}

QCoro::Task<std::optional<ButtonRowDialogResult>> ButtonRowDialog::show(QWidget *parent, QList<LayoutCommand> commands,
                                                                       RowGridCellControlType cellControlType)
{
    // The dialog is parented to the top-level window of the given widget, or to nothing when
    // parent is null.
    return execForAnswer(new ButtonRowDialog(std::move(commands), cellControlType, parent ? parent->window() : nullptr),
                         &ButtonRowDialog::result);
}

} // namespace kelzo::layout
