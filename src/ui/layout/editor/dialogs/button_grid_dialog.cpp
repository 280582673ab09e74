/*
 * Asks for the size, spacing, labels and command of a button or toggle grid and packs the answers
 * into a ButtonGridDialogResult. The constructor lays out the form, calling buildAxis once for
 * rows and once for columns, and refreshAxis keeps each axis's visible part and previews in step
 * with its inputs. Create runs submit, which checks the fields, stores m_result and accepts; show
 * passes that result to the waiting caller. Toggle grids use the same form with the label and axis
 * fields hidden, so both kinds go through one submit.
 */
#include "ui/layout/editor/dialogs/button_grid_dialog.h"

#include "core/layout/model/dropdown_components.h"
#include "ui/layout/editor/dialogs/group_dialog_numbers.h"
#include "ui/widgets/exec_for_answer.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

const QString kGridDefaultTemplate = QStringLiteral("R{{rowIndex}} C{{colIndex}}");

ValueSourceType sourceOf(const ButtonGridDialog::Axis &axis)
{
    // Depends on the order in which buildAxis adds the items: index 0 is the range, index 1 the
    // list. Anything else, including no selection (-1), counts as a range.
    return axis.source->currentIndex() == 1 ? ValueSourceType::listValues : ValueSourceType::indexRange;
}

} // namespace

// Turns one axis's settings into a mapping. A list source stores the raw pipe-separated text and
// ignores start; a range with start 1 becomes an offset of 1.0; a range with start 0 keeps the
// operation type of a new IndexMapping, since there is nothing to add.
IndexMapping buildIndexMapping(const QString &indexName, qint64 start, const QString &listText,
                               const QString &placeholderName, ValueSourceType source)
{
    IndexMapping mapping;
    mapping.placeholderName = placeholderName;
    mapping.indexName = indexName;
    if (source == ValueSourceType::listValues) {
        mapping.operationType = IndexOperationType::listLookup;
        mapping.listValues = listText;
    } else if (start != 0) {
        mapping.operationType = IndexOperationType::offset;
        mapping.offset = double(start);
    }
    return mapping;
}

ButtonGridDialog::ButtonGridDialog(QList<LayoutCommand> commands, RowGridCellControlType cellControlType,
                                   QWidget *parent)
    : ButtonGroupDialogBase(
          cellControlType == RowGridCellControlType::toggleButton
              ? Texts{QStringLiteral("buttonGridDialog"), QStringLiteral("Create Toggle Grid"),
                      QStringLiteral("Each cell cycles through states (A/B, \u2026). Command is optional."),
                      QStringLiteral("Optional seed command for cycle edges."),
                      QStringLiteral("seed command for all cycle edges"),
                      QStringLiteral("No commands available. You can still create the grid and assign commands "
                                     "later in the property panel."),
                      600}
              : Texts{QStringLiteral("buttonGridDialog"), QStringLiteral("Create Button Grid"),
                      QStringLiteral("Each cell is a normal button. Command is optional\u2014you can assign one "
                                     "later in the group property panel."),
                      QStringLiteral("Optional command template for each cell."),
                      QStringLiteral("command template for each cell"),
                      QStringLiteral("No commands available. You can still create the grid and assign commands "
                                     "later in the property panel."),
                      600},
          std::move(commands), cellControlType, parent)
{
    addSection(QStringLiteral("Dimensions"));
    // The defaults shown from here on (8 by 8 cells of 100 by 50, spacing 10) are repeated as
    // fallbacks in submit, so the two places have to change together.
    m_rows = makeField(QStringLiteral("Rows"), QStringLiteral("8"), QStringLiteral("Number of rows"),
                       QStringLiteral("gridRows"));
    m_columns = makeField(QStringLiteral("Columns"), QStringLiteral("8"), QStringLiteral("Number of columns"),
                          QStringLiteral("gridColumns"));
    addPair(m_rows, m_columns);
    addSection(QStringLiteral("Cell Layout"));
    m_cellWidth = makeField(QStringLiteral("Cell Width"), shownNumber(100, 1), {}, QStringLiteral("cellWidth"));
    m_cellHeight = makeField(QStringLiteral("Cell Height"), shownNumber(50, 1), {}, QStringLiteral("cellHeight"));
    addPair(m_cellWidth, m_cellHeight);
    m_horizontalSpacing = makeField(QStringLiteral("Horizontal Spacing"), shownNumber(10, 1), {},
                                    QStringLiteral("horizontalSpacing"));
    m_verticalSpacing =
        makeField(QStringLiteral("Vertical Spacing"), shownNumber(10, 1), {}, QStringLiteral("verticalSpacing"));
    addPair(m_horizontalSpacing, m_verticalSpacing);
    // The hints only steer on-screen keyboards. Other text can still be typed or pasted, so submit
    // has to check the numbers.
    for (const FormField &number : {m_rows, m_columns})
        number.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    for (const FormField &number : {m_cellWidth, m_cellHeight, m_horizontalSpacing, m_verticalSpacing})
        number.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    // The standard-button fields exist for cycle buttons too, hidden with
    // their defaults, so the result is built the same way.
    auto *standard = new QWidget(content());
    auto *standardColumn = new QVBoxLayout(standard);
    standardColumn->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *outer = column();
    outer->addWidget(standard);
    standard->setVisible(!isCycle());
    // The add helpers append to the dialog's main column. This runs them and then moves the
    // widgets they appended into the standard box, so hiding that one box hides them all.
    const auto into = [&](auto build) {
        const int before = outer->count();
        build();
        while (outer->count() > before) {
            // Taking at a fixed index works because the rest moves up: with before = 5 and a count
            // of 8, three calls at 5 take the old items 5, 6 and 7 in order. Deleting the item
            // frees the layout entry, not its widget; entries without a widget, such as spacers,
            // are dropped.
            QLayoutItem *item = outer->takeAt(before);
            if (item->widget())
                standardColumn->addWidget(item->widget());
            delete item;
        }
    };
    into([&] {
        addSection(QStringLiteral("Button Label"));
        m_labelTemplate = makeField(QStringLiteral("Label template"), kGridDefaultTemplate,
                                    QStringLiteral("Tokens: {{rowIndex}}, {{colIndex}}, {{index}} (linear 0,1,2\u2026). "
                                                   "Empty uses R{{rowIndex}} C{{colIndex}}."),
                                    QStringLiteral("labelTemplate"));
        addField(m_labelTemplate);
        m_linear = new ToggleSwitch(QStringLiteral("Enable Linear Index"), content());
        m_linear->setObjectName(QStringLiteral("linearIndex"));
        column()->addWidget(m_linear);
        addNote(QStringLiteral("Adds {{index}} (0, 1, 2, ...) across all cells, left-to-right, top-to-bottom"),
                TextRole::caption);
        m_linearPlaceholder = makeField(QStringLiteral("Placeholder Name"), QStringLiteral("index"),
                                        QStringLiteral("Name in template (default: index)"),
                                        QStringLiteral("linearPlaceholder"));
        m_linearStart = makeField(QStringLiteral("Start Value"), QStringLiteral("0"),
                                  QStringLiteral("0 for 0-based, 1 for 1-based"), QStringLiteral("linearStart"));
        addPair(m_linearPlaceholder, m_linearStart);
        // Relies on addPair having put both boxes into one container, through which the pair is
        // shown and hidden as a whole, so it has to be read after that call.
        m_linearFields = m_linearPlaceholder.box->parentWidget();
        m_row = buildAxis(QStringLiteral("Row (Y) Axis Value Source"), QStringLiteral("rowIndex"),
                          QStringLiteral("row"));
        m_column = buildAxis(QStringLiteral("Column (X) Axis Value Source"), QStringLiteral("colIndex"),
                             QStringLiteral("column"));
    });
    m_linearFields->setVisible(false);
    connect(m_linear, &QCheckBox::toggled, this, [this](bool on) { m_linearFields->setVisible(on); });

    addButtons(QStringLiteral("Create"));
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
    m_rows.edit->setFocus();
}

// Adds the controls of one axis to the column and returns their pointers by value. The name
// prefixes the object names and also decides which member the signals refresh: "row" means m_row,
// anything else m_column.
ButtonGridDialog::Axis ButtonGridDialog::buildAxis(const QString &section, const QString &placeholder,
                                                   const QString &name)
{
    Axis axis;
    addSection(section);
    axis.placeholder = makeField(QStringLiteral("Placeholder Name"), placeholder,
                                 QStringLiteral("Name used in template (e.g., rowIndex, colIndex)"),
                                 name + QStringLiteral("Placeholder"));
    addField(axis.placeholder);

    auto *sourceBox = new QWidget(content());
    auto *sourceColumn = new QVBoxLayout(sourceBox);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("Value Source Type"), sourceBox);
    setTextRole(caption, TextRole::fieldCaption);
    sourceColumn->addWidget(caption);
    axis.source = new QComboBox(sourceBox);
    axis.source->setObjectName(name + QStringLiteral("Source"));
    // Adding the first item to an empty combo box selects it, so each axis starts as an index
    // range. The handler is connected further down and does not see that change.
    axis.source->addItem(QStringLiteral("Index Range (0, 1, 2, ...)"));
    axis.source->addItem(QStringLiteral("List Values (pipe-separated)"));
    caption->setBuddy(axis.source);
    sourceColumn->addWidget(axis.source);
    auto *help = new QLabel(QStringLiteral("How to generate values for this axis"), sourceBox);
    setTextRole(help, TextRole::hint);
    sourceColumn->addWidget(help);
    column()->addWidget(sourceBox);

    axis.start = makeField(QStringLiteral("Start Index"), QStringLiteral("0"),
                           QStringLiteral("First value (e.g., 0 or 1)"), name + QStringLiteral("Start"));
    axis.end = makeField(QStringLiteral("End Index (optional)"), QString(), QStringLiteral("Last value (for validation)"),
                         name + QStringLiteral("End"));
    axis.rangeBox = new QWidget(content());
    auto *range = new QVBoxLayout(axis.rangeBox);
    range->setContentsMargins(0, 0, 0, 0);
    addPair(axis.start, axis.end);
    // Moves the pair out of the main column into rangeBox, so showing or hiding that box covers
    // both fields and the example line.
    range->addWidget(axis.start.box->parentWidget());
    axis.firstCell = new QLabel(axis.rangeBox);
    axis.firstCell->setObjectName(name + QStringLiteral("FirstCell"));
    setTextRole(axis.firstCell, TextRole::caption);
    range->addWidget(axis.firstCell);
    column()->addWidget(axis.rangeBox);

    axis.values = makeField(QStringLiteral("Values (pipe-separated)"), QString(),
                            QStringLiteral("e.g., HDMI1|HDMI2|DP1|VGA"), name + QStringLiteral("Values"));
    axis.listBox = new QWidget(content());
    auto *list = new QVBoxLayout(axis.listBox);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(axis.values.box);
    axis.valuesPreview = new QLabel(axis.listBox);
    axis.valuesPreview->setObjectName(name + QStringLiteral("ValuesPreview"));
    axis.valuesPreview->setWordWrap(true);
    setTextRole(axis.valuesPreview, TextRole::caption);
    list->addWidget(axis.valuesPreview);
    column()->addWidget(axis.listBox);

    // The handlers must point at the member, since the local axis is gone once this returns; the
    // constructor assigns the returned value to that same member. A name that does not fit the
    // target would make one axis's inputs refresh the other.
    Axis *self = name == QLatin1String("row") ? &m_row : &m_column;
    connect(axis.source, &QComboBox::currentIndexChanged, this, [this, self] { refreshAxis(*self); });
    connect(axis.start.edit, &QLineEdit::textChanged, this, [this, self] { refreshAxis(*self); });
    connect(axis.values.edit, &QLineEdit::textChanged, this, [this, self] { refreshAxis(*self); });
    // Called on the local, because the member is filled only after the return.
    refreshAxis(axis);
    return axis;
}

void ButtonGridDialog::refreshAxis(Axis &axis)
{
    if (!axis.source)
        return;
    const bool list = sourceOf(axis) == ValueSourceType::listValues;
    axis.rangeBox->setVisible(!list);
    axis.listBox->setVisible(list);
    // Without a readable integer the example starts from 0; a start of 5 gives "First cell = 5,
    // second = 6, ...".
    const qint64 start = integerOr(axis.start.text(), 0);
    axis.firstCell->setText(QStringLiteral("First cell = %1, second = %2, ...").arg(start).arg(start + 1));
    const QString values = axis.values.text();
    axis.valuesPreview->setVisible(!values.isEmpty());
    axis.valuesPreview->setText(previewPipeSeparatedHead(values));
}

void ButtonGridDialog::submit()
{
    bool valid = true;
    // Both axes are checked without stopping at the first failure, so both can be marked in one
    // go, and an axis that passes gets an empty error text. In a toggle grid the hidden source
    // boxes stay on the index range, so this check passes.
    for (const Axis *axis : {&m_row, &m_column}) {
        const bool failing = sourceOf(*axis) == ValueSourceType::listValues && axis->values.text().trimmed().isEmpty();
        axis->values.setError(failing ? QStringLiteral("Enter pipe-separated values") : QString());
        valid = valid && !failing;
    }
    const qint64 rows = integerOr(m_rows, 8);
    const qint64 columns = integerOr(m_columns, 8);
    // Each count is first judged alone, with 0 in place of a total. The total is looked at only
    // when both pass, and a problem with it is shown at the rows field.
    QString rowsProblem = cellCountProblem(rows, 0);
    const QString columnsProblem = cellCountProblem(columns, 0);
    if (rowsProblem.isEmpty() && columnsProblem.isEmpty())
        rowsProblem = cellCountProblem(rows, gridCellCount(rows, columns));
    if (!rowsProblem.isEmpty())
        m_rows.setError(rowsProblem);
    if (!columnsProblem.isEmpty())
        m_columns.setError(columnsProblem);
    valid = valid && rowsProblem.isEmpty() && columnsProblem.isEmpty();
    const double width = numberOr(m_cellWidth, 100);
    const double height = numberOr(m_cellHeight, 50);
    const double horizontal = numberOr(m_horizontalSpacing, 10);
    const double vertical = numberOr(m_verticalSpacing, 10);
    const qint64 rowStart = integerOr(m_row.start, 0);
    const qint64 columnStart = integerOr(m_column.start, 0);
    const qint64 linearStart = integerOr(m_linearStart, 0);
    // The order matters: holdsForASecondLook is asked only once the fields are valid. When it
    // answers true, submit ends with the dialog still open and no result stored, and Create has to
    // be pressed again.
    if (!valid
        || holdsForASecondLook({m_rows, m_columns, m_cellWidth, m_cellHeight, m_horizontalSpacing, m_verticalSpacing,
                                m_row.start, m_column.start, m_linearStart},
                               QStringLiteral("Create")))
        return;

    ButtonGridDialogResult result;
    result.rows = rows;
    result.columns = columns;
    result.cellWidth = width;
    result.cellHeight = height;
    result.horizontalSpacing = horizontal;
    result.verticalSpacing = vertical;
    result.command = selectedCommand();
    // The index name is fixed, while the placeholder name is what the user typed: start 1 with the
    // placeholder "r" gives indexName "rowIndex", placeholderName "r" and an offset of 1.0.
    result.rowIndexMapping = buildIndexMapping(QStringLiteral("rowIndex"), rowStart, m_row.values.text(),
                                               m_row.placeholder.text(), sourceOf(m_row));
    result.columnIndexMapping = buildIndexMapping(QStringLiteral("colIndex"), columnStart, m_column.values.text(),
                                                  m_column.placeholder.text(), sourceOf(m_column));
    // With the switch off the linear mapping is left as the new result has it, even if a name and
    // start were typed before.
    if (m_linear->isChecked())
        result.linearIndexMapping = buildIndexMapping(QStringLiteral("index"), linearStart, QString(),
                                                      m_linearPlaceholder.text(), ValueSourceType::indexRange);
    const QString labelTemplate = m_labelTemplate.text();
    // Trimming serves the blank test alone: three spaces give the default, while " A " is kept
    // with its spaces.
    result.labelTemplate = labelTemplate.trimmed().isEmpty() ? kGridDefaultTemplate : labelTemplate;
    result.cellControlType = cellControlType();
    result.stateLabels = stateLabels();
    result.stateValues = stateValues();
    result.seedEdgeCommands = seedEdgeCommands();
    // Stored before accept(), which ends the dialog, because show reads the answer through
    // result().
    m_result = result;
    accept();
}

QCoro::Task<std::optional<ButtonGridDialogResult>> ButtonGridDialog::show(QWidget *parent,
                                                                         QList<LayoutCommand> commands,
                                                                         RowGridCellControlType cellControlType)
{
    // The dialog is parented to the caller's top-level window rather than to the widget passed in,
    // so deleting a widget inside that window does not take the dialog with it. A null parent
    // gives a dialog without one.
    return execForAnswer(new ButtonGridDialog(std::move(commands), cellControlType, parent ? parent->window() : nullptr),
                         &ButtonGridDialog::result);
}

} // namespace kelzo::layout
