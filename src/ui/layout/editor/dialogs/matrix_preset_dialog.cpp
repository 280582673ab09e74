#include "ui/layout/editor/dialogs/matrix_preset_dialog.h"

#include "ui/widgets/exec_for_answer.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/selectable_chip.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelzo::layout {

namespace {

const QString kMatrixDefaultTemplate = QStringLiteral("Out {{rowIndex}}\u00D7{{colIndex}}");

QString matrixIntProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    const std::optional<qint64> value = typedWholeNumber(text);
    if (!value)
        return QStringLiteral("Enter a whole number");
    if (*value < 1 || *value > 32)
        return QStringLiteral("Use 1\u201332");
    return {};
}

QString matrixPositiveProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    const std::optional<double> value = typedNumber(text);
    return value && *value > 0 ? QString() : QStringLiteral("Enter a number > 0");
}

QString matrixNonNegativeProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    const std::optional<double> value = typedNumber(text);
    return value && *value >= 0 ? QString() : QStringLiteral("Enter 0 or greater");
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
    choose(m_style);

    m_template = makeField(QStringLiteral("Per-cell label template"), kMatrixDefaultTemplate,
                           QStringLiteral("Tokens: {{rowIndex}}, {{colIndex}}. Leave empty for the default."),
                           QStringLiteral("matrixTemplate"));
    addField(m_template);
    addButtons(QStringLiteral("Insert"));
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
    m_rows.edit->setFocus();
}

SelectableChip *MatrixPresetDialog::styleChip(MatrixOutputOptionStyle style) const
{
    return m_chips.value(int(style));
}

void MatrixPresetDialog::choose(MatrixOutputOptionStyle style)
{
    m_style = style;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == int(style));
}

void MatrixPresetDialog::submit()
{
    bool valid = true;
    const auto check = [&valid](const FormField &field, const QString &problem) {
        field.setError(problem);
        valid = valid && problem.isEmpty();
    };
    check(m_rows, matrixIntProblem(m_rows.text()));
    check(m_columns, matrixIntProblem(m_columns.text()));
    check(m_cellWidth, matrixPositiveProblem(m_cellWidth.text()));
    check(m_cellHeight, matrixPositiveProblem(m_cellHeight.text()));
    check(m_horizontalGap, matrixNonNegativeProblem(m_horizontalGap.text()));
    check(m_verticalGap, matrixNonNegativeProblem(m_verticalGap.text()));
    if (!valid)
        return;
    MatrixPresetDialogResult result;
    result.rows = typedWholeNumber(m_rows.text()).value_or(1);
    result.columns = typedWholeNumber(m_columns.text()).value_or(1);
    result.cellWidth = typedNumber(m_cellWidth.text()).value_or(1);
    result.cellHeight = typedNumber(m_cellHeight.text()).value_or(1);
    result.horizontalSpacing = typedNumber(m_horizontalGap.text()).value_or(0);
    result.verticalSpacing = typedNumber(m_verticalGap.text()).value_or(0);
    result.optionStyle = m_style;
    const QString labelTemplate = m_template.text().trimmed();
    result.labelTemplate = labelTemplate.isEmpty() ? kMatrixDefaultTemplate : labelTemplate;
    m_result = result;
    accept();
}

QCoro::Task<std::optional<MatrixPresetDialogResult>> MatrixPresetDialog::show(QWidget *parent)
{
    return execForAnswer(new MatrixPresetDialog(parent ? parent->window() : nullptr), &MatrixPresetDialog::result);
}

} // namespace kelzo::layout
