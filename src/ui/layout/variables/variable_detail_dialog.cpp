/*
 * Edits the name, type and value of one variable in a modal form and reports the result through
 * signals. The constructor copies the variable into the fields and keeps its id, so typing does
 * not touch the variable itself. The type box steers the value field: fitValueField() sets its
 * height and wrapping, and eventFilter() decides whether Enter may add a line. save() reads the
 * three fields together and converts the text to the chosen type.
 */
#include "ui/layout/variables/variable_detail_dialog.h"

#include "ui/base/theme.h"
#include "ui/layout/variables/variable_grouping.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// The order in the type box. A type missing here would not be found by findData() and would leave
// the box without a selection.
constexpr VariableType kTypes[] = {VariableType::string, VariableType::number, VariableType::boolean, VariableType::list};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::fieldCaption);
    return label;
}

} // namespace

VariableDetailDialog::VariableDetailDialog(const LayoutVariable &variable, QWidget *parent)
    : QDialog(parent), m_id(variable.id)
{
    setObjectName(QStringLiteral("variableDetailDialog"));
    setWindowTitle(QStringLiteral("Variable"));
    setModal(true);
    setMaximumWidth(400);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Variable"), content);
    setTextRole(title, TextRole::titleLarge);
    column->addWidget(title);

    column->addWidget(caption(QStringLiteral("ID"), content));
    auto *id = new QLabel(variable.id, content);
    id->setObjectName(QStringLiteral("variableIdText"));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setMonospace(id);
    column->addWidget(id);

    column->addWidget(caption(QStringLiteral("Name"), content));
    m_name = new QLineEdit(variable.name, content);
    m_name->setObjectName(QStringLiteral("variableNameField"));
    m_name->setPlaceholderText(QStringLiteral("Variable name"));
    column->addWidget(m_name);

    column->addWidget(caption(QStringLiteral("Type"), content));
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("variableTypeField"));
    for (VariableType type : kTypes)
        m_type->addItem(variableTypeName(type), int(type));
    // The enum value is stored as item data and looked up by it, so the order of the items need
    // not match the enum.
    m_type->setCurrentIndex(m_type->findData(int(variable.type)));
    column->addWidget(m_type);

    column->addWidget(caption(QStringLiteral("Value"), content));
    m_value = new QPlainTextEdit(variableValueFieldText(variable.value()), content);
    m_value->setObjectName(QStringLiteral("variableValueField"));
    m_value->setPlaceholderText(QStringLiteral("Value"));
    // Without this, Tab would insert a tab character and hold keyboard users in the field.
    m_value->setTabChangesFocus(true);
    m_value->installEventFilter(this);
    column->addWidget(m_value);

    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(QStringLiteral("Clear value"), content);
    clear->setObjectName(QStringLiteral("clearValueButton"));
    auto *remove = new QPushButton(QStringLiteral("Delete"), content);
    remove->setObjectName(QStringLiteral("deleteVariableButton"));
    setButtonKind(remove, ButtonKind::destructive);
    auto *save = new QPushButton(QStringLiteral("Save"), content);
    save->setObjectName(QStringLiteral("saveVariableButton"));
    setAccent(save);
    buttons->addWidget(clear);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(save);
    column->addLayout(buttons);
    scroll->setWidget(content);

    // Connected only now that m_value exists, because the handler resizes it. The selection set
    // above therefore triggers nothing, and fitValueField() is called directly below.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { fitValueField(); });
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clearing is reported at once and does not wait for Save.
        m_value->clear();
        emit clearRequested();
    });
    connect(remove, &QPushButton::clicked, this, &VariableDetailDialog::deleteRequested);
    connect(save, &QPushButton::clicked, this, &VariableDetailDialog::save);
    fitValueField();
    m_name->setFocus();
}

VariableType VariableDetailDialog::chosenType() const
{
    return VariableType(m_type->currentData().toInt());
}

// Switching the type leaves the text as it is; conversion waits for save().
void VariableDetailDialog::fitValueField()
{
    const int lines = chosenType() == VariableType::list ? 2 : 1;
    const QFontMetrics metrics(m_value->font());
    // With a line spacing of 16 and a document margin of 4, one line gives 16 + 8 + 8 = 32 and a
    // list 48.
    m_value->setFixedHeight(metrics.lineSpacing() * lines + 2 * int(m_value->document()->documentMargin()) + 8);
    m_value->setLineWrapMode(lines == 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

bool VariableDetailDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_value && event->type() == QEvent::KeyPress && chosenType() != VariableType::list) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true swallows the key, so Enter adds no line break to a value that is not a
        // list.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void VariableDetailDialog::save()
{
    const QString trimmed = m_name->text().trimmed();
    const VariableType type = chosenType();
    // A name of blanks falls back to the id, while " Lamp " is saved as "Lamp". The value is
    // coerced to the type in the box, not the one the variable came with.
    emit saved(trimmed.isEmpty() ? m_id : trimmed, type, coerceVariableValue(m_value->toPlainText(), type));
}

} // namespace kelzo::layout
