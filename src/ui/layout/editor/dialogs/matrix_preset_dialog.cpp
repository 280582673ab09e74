/*
 * Asks for the size, spacing, option style and label template of a matrix of dropdown buttons. The
 * constructor builds the number fields and a set of chips of which one is chosen at a time;
 * choose() keeps m_style and the chips in step. On the accept button submit() reads the six
 * numbers, each of which is required, then asks for a second press if a number is ambiguous, and
 * at last stores the result and closes. Any failure on the way leaves the dialog open with the
 * messages in the fields.
 */
#include "ui/layout/editor/dialogs/matrix_preset_dialog.h"

#include "ui/layout/editor/dialogs/group_dialog_numbers.h"
#include "ui/widgets/exec_for_answer.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/selectable_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelzo::layout {

namespace {

// Serves both as the first text of the template field and as the value used when that field is
// left blank.
const QString kMatrixDefaultTemplate = QStringLiteral("Out {{rowIndex}}\u00D7{{colIndex}}");

// A required number of the dialog, or none with its error line saying why.
std::optional<double> requiredNumber(const FormField &field, NumberRule rule, const QString &words)
{
    // Blank text is handled apart from unreadable text, so an empty field says "Required" and not
    // the words for a wrong number.
    if (field.text().trimmed().isEmpty()) {
        markRefused(field.edit, QStringLiteral("Required"));
        field.setError(refusalOf(field.edit));
        return std::nullopt;
    }
    const std::optional<double> value = readNumberField(field.edit, rule);
    if (!value)
        markRefused(field.edit, words);
    // Runs after a successful read too, so the error line follows the field's present mark and
    // does not keep a message from an earlier press.
    field.setError(refusalOf(field.edit));
    return value;
}

// Reads a row or column count from 1 to 32, which bounds the matrix at 32 × 32 = 1024 cells.
std::optional<qint64> requiredSide(const FormField &field)
{
    if (field.text().trimmed().isEmpty()) {
        markRefused(field.edit, QStringLiteral("Required"));
        field.setError(refusalOf(field.edit));
        return std::nullopt;
    }
    const std::optional<qint64> value = readWholeNumberField(field.edit, 1, 32);
    // The second parse picks the message: "33" is a whole number outside the range and gets "Use
    // 1–32", while "abc" gets "Enter a whole number".
    if (!value)
        markRefused(field.edit, typedWholeNumber(field.text()) ? QStringLiteral("Use 1\u201332")
                                                               : QStringLiteral("Enter a whole number"));
    field.setError(refusalOf(field.edit));
    return value;
}

} // namespace

MatrixPresetDialog::MatrixPresetDialog(QWidget *parent)
    : GroupDialogShell(QStringLiteral("matrixPresetDialog"), QStringLiteral("Matrix preset (dropdown buttons)"), 420,
                       parent)
{
    addNote(QStringLiteral("Creates a grid of dropdown-with-label controls sharing the same option list (for "
                           "{{selectedValue}} in commands). Wire command and variables on the group afterward."),
            TextRole::secondary);
    m_rows = makeField(QStringLiteral("Rows"), QStringLiteral("8"), {}, QStringLiteral("matrixRows"));
    m_columns = makeField(QStringLiteral("Columns"), QStringLiteral("8"), {}, QStringLiteral("matrixColumns"));
    m_cellWidth = makeField(QStringLiteral("Cell width"), QStringLiteral("90"), {}, QStringLiteral("matrixCellWidth"));
    m_cellHeight =
        makeField(QStringLiteral("Cell height"), QStringLiteral("52"), {}, QStringLiteral("matrixCellHeight"));
    m_horizontalGap =
        makeField(QStringLiteral("Horizontal gap"), QStringLiteral("6"), {}, QStringLiteral("matrixHorizontalGap"));
    m_verticalGap =
        makeField(QStringLiteral("Vertical gap"), QStringLiteral("6"), {}, QStringLiteral("matrixVerticalGap"));
    for (const FormField &number : {m_rows, m_columns})
        number.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    for (const FormField &number : {m_cellWidth, m_cellHeight, m_horizontalGap, m_verticalGap})
        number.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addPair(m_rows, m_columns);
    addPair(m_cellWidth, m_cellHeight);
    addPair(m_horizontalGap, m_verticalGap);

    addSection(QStringLiteral("Dropdown values (shared by all cells)"));
    auto *chips = new QWidget(content());
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // The order must match the numeric values of the enum, because choose() and styleChip() use
    // int(style) as the index of a chip.
    const QList<QPair<MatrixOutputOptionStyle, QString>> styles{
        {MatrixOutputOptionStyle::zeroToSeven, QStringLiteral("0\u20137 (8 outputs)")},
        {MatrixOutputOptionStyle::oneToEight, QStringLiteral("1\u20138 (8 outputs)")},
        {MatrixOutputOptionStyle::zeroToFifteen, QStringLiteral("0\u201315 (16 outputs)")},
        {MatrixOutputOptionStyle::oneToSixteen, QStringLiteral("1\u201316 (16 outputs)")}};
    auto *chipGrid = new QVBoxLayout;
    chipGrid->setSpacing(8);
    for (int i = 0; i < styles.size(); ++i) {
        auto *chip = new SelectableChip(styles[i].second, chips);
        chip->setObjectName(QStringLiteral("matrixStyle%1").arg(i));
        // Copied into a local so that the connection holds its own value; the list of styles is
        // gone once the constructor returns.
        const MatrixOutputOptionStyle style = styles[i].first;
        connect(chip, &QPushButton::clicked, this, [this, style] { choose(style); });
        m_chips << chip;
    }
    // Two chips a line: four do not fit the dialog's width side by side.
    for (int i = 0; i < m_chips.size(); i += 2) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(m_chips[i]);
        line->addWidget(m_chips[i + 1]);
        line->addStretch(1);
        chipGrid->addLayout(line);
    }
    chipRow->addLayout(chipGrid);
    column()->addWidget(chips);
    // Has to come after the chips are made, since it checks the one that belongs to the initial
    // style.
    choose(m_style);

    m_template = makeField(QStringLiteral("Per-cell label template"), kMatrixDefaultTemplate,
                           QStringLiteral("Tokens: {{rowIndex}}, {{colIndex}}. Leave empty for the default."),
                           QStringLiteral("matrixTemplate"));
    addField(m_template);
    addButtons(QStringLiteral("Insert"));
    // Must follow addButtons(), which creates the button.
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
    m_rows.edit->setFocus();
}

// Gives null when the style's number has no chip, because value() returns a default for an index
// out of range.
SelectableChip *MatrixPresetDialog::styleChip(MatrixOutputOptionStyle style) const
{
    return m_chips.value(int(style));
}

// Sets the state of every chip, not just the old and the new one, so a click on the chip already
// chosen leaves it checked.
void MatrixPresetDialog::choose(MatrixOutputOptionStyle style)
{
    m_style = style;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == int(style));
}

void MatrixPresetDialog::submit()
{
    // All six fields are read before any result is tested, so one press shows the errors of every
    // failing field and not just the first.
    const std::optional<qint64> rows = requiredSide(m_rows);
    const std::optional<qint64> columns = requiredSide(m_columns);
    const std::optional<double> width = requiredNumber(m_cellWidth, NumberRule::positive, QStringLiteral("Enter a number > 0"));
    const std::optional<double> height = requiredNumber(m_cellHeight, NumberRule::positive, QStringLiteral("Enter a number > 0"));
    const std::optional<double> horizontal =
        requiredNumber(m_horizontalGap, NumberRule::nonNegative, QStringLiteral("Enter 0 or greater"));
    const std::optional<double> vertical =
        requiredNumber(m_verticalGap, NumberRule::nonNegative, QStringLiteral("Enter 0 or greater"));
    if (!rows || !columns || !width || !height || !horizontal || !vertical)
        return;
    // Reached once each number is valid. On the press that is held back nothing is stored, and the
    // next press reads the fields again from the start.
    if (holdsForASecondLook({m_rows, m_columns, m_cellWidth, m_cellHeight, m_horizontalGap, m_verticalGap},
                            QStringLiteral("Insert")))
        return;
    MatrixPresetDialogResult result;
    result.rows = *rows;
    result.columns = *columns;
    result.cellWidth = *width;
    result.cellHeight = *height;
    result.horizontalSpacing = *horizontal;
    result.verticalSpacing = *vertical;
    result.optionStyle = m_style;
    // The trimmed text is what goes into the result, so spaces around a template are lost, and a
    // template of spaces alone counts as empty.
    const QString labelTemplate = m_template.text().trimmed();
    result.labelTemplate = labelTemplate.isEmpty() ? kMatrixDefaultTemplate : labelTemplate;
    // Set before accept(), so that result() has the answer as soon as the dialog finishes; after a
    // rejection it stays empty.
    m_result = result;
    accept();
}

QCoro::Task<std::optional<MatrixPresetDialogResult>> MatrixPresetDialog::show(QWidget *parent)
{
    // Uses the parent's top-level window, or none when no parent is given; showEvent() then takes
    // its limits from the screen.
    return execForAnswer(new MatrixPresetDialog(parent ? parent->window() : nullptr), &MatrixPresetDialog::result);
}

} // namespace kelzo::layout
