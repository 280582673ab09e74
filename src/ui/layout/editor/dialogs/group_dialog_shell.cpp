/*
 * Builds the frame of the group dialogs: a title, a scroll area holding one column, and a button
 * row outside that area. A derived constructor creates fields with makeField(), places them with
 * addField() or addPair(), and calls addButtons() last. FormField is a plain set of pointers to
 * widgets owned by their Qt parents, so copies of it refer to the same field. The final size is
 * worked out in showEvent(), when the content is complete.
 */
#include "ui/layout/editor/dialogs/group_dialog_shell.h"

#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/field_pair_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kSideMargin = 24;
constexpr int kScrollBarRoom = 16;

} // namespace

QString FormField::text() const
{
    if (edit)
        return edit->text();
    return lines ? lines->toPlainText() : QString();
}

void FormField::setError(const QString &message) const
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
}

// Depends on isVisible(), which is false while the dialog itself is not shown, so a message set
// before that reads as empty here.
QString FormField::errorText() const
{
    return error->isVisible() ? error->text() : QString();
}

GroupDialogShell::GroupDialogShell(const QString &objectName, const QString &title, int contentWidth,
                                   QWidget *parent)
    : QDialog(parent), m_contentWidth(contentWidth)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kSideMargin, 20, kSideMargin, 16);
    outer->setSpacing(12);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    setTextRole(m_title, TextRole::titleLarge);
    outer->addWidget(m_title);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("dialogScroll"));
    // The content follows the width of the viewport, and with the horizontal bar off the labels
    // have to wrap to fit.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("dialogContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 4, 0);
    m_column->setSpacing(10);
    m_scroll->setWidget(m_content);
    setTransparent(m_scroll);
    setTransparent(m_scroll->viewport());
    setTransparent(m_content);
    outer->addWidget(m_scroll, 1);

    // A content width of 450 allows 450 + 2 × 24 + 16 = 514 pixels, the last part leaving room for
    // the vertical scroll bar.
    setMaximumWidth(contentWidth + 2 * kSideMargin + kScrollBarRoom);
}

QLabel *GroupDialogShell::addSection(const QString &text)
{
    auto *label = new QLabel(text, m_content);
    label->setWordWrap(true);
    setTextRole(label, TextRole::section);
    m_column->addWidget(label);
    return label;
}

QLabel *GroupDialogShell::addNote(const QString &text, TextRole role)
{
    auto *label = new QLabel(text, m_content);
    label->setWordWrap(true);
    setTextRole(label, role);
    m_column->addWidget(label);
    return label;
}

// Creates the field's widgets under the content widget but does not put them in the column; that
// takes addField() or addPair(). One line gives a line edit and more give a plain text edit, so
// one of edit and lines is null in each field.
FormField GroupDialogShell::makeField(const QString &label, const QString &text, const QString &help,
                                      const QString &objectName, int lines)
{
    FormField field;
    field.box = new QWidget(m_content);
    auto *box = new QVBoxLayout(field.box);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    auto *caption = new QLabel(label, field.box);
    caption->setWordWrap(true);
    setTextRole(caption, TextRole::fieldCaption);
    box->addWidget(caption);
    QWidget *input = nullptr;
    if (lines > 1) {
        field.lines = new QPlainTextEdit(text, field.box);
        // Tab moves to the next field instead of typing a tab character.
        field.lines->setTabChangesFocus(true);
        const int line = field.lines->fontMetrics().lineSpacing();
        const int frame = 2 * (field.lines->frameWidth() + int(field.lines->document()->documentMargin())) + 4;
        // Keeps the editor between two and the given number of text lines. With a line of 16
        // pixels and a frame of 14, five lines give 46 to 94 pixels.
        field.lines->setMinimumHeight(2 * line + frame);
        field.lines->setMaximumHeight(lines * line + frame);
        input = field.lines;
    } else {
        field.edit = new QLineEdit(text, field.box);
        input = field.edit;
    }
    input->setObjectName(objectName);
    caption->setBuddy(input);
    box->addWidget(input);
    if (!help.isEmpty()) {
        field.help = new QLabel(help, field.box);
        field.help->setWordWrap(true);
        setTextRole(field.help, TextRole::hint);
        box->addWidget(field.help);
    }
    field.error = new QLabel(field.box);
    field.error->setObjectName(objectName + QStringLiteral("Error"));
    field.error->setWordWrap(true);
    setTextRole(field.error, TextRole::fieldError);
    field.error->hide();
    box->addWidget(field.error);
    return field;
}

void GroupDialogShell::addField(const FormField &field)
{
    m_column->addWidget(field.box);
}

void GroupDialogShell::addPair(const FormField &first, const FormField &second)
{
    m_column->addWidget(new FieldPairRow(first.box, second.box, m_content));
}

void GroupDialogShell::addButtons(const QString &acceptText)
{
    // Takes up spare height so the fields stay together at the top of the column.
    m_column->addStretch(1);
    // The buttons go into the dialog's outer layout and not the scrolled column, which keeps them
    // in view.
    m_buttons = addDialogButtons(this, qobject_cast<QVBoxLayout *>(layout()), acceptText);
    setAccent(m_buttons.accept);
}

void GroupDialogShell::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // As tall as the content needs, but never taller than the window it
    // opens over (or the screen): the column scrolls instead.
    int room = 0;
    if (parentWidget())
        room = parentWidget()->window()->height() - 32;
    else if (screen())
        room = screen()->availableGeometry().height() - 64;
    // Replaces the viewport's present height with the full height of the content: a hint of 300,
    // content of 500 and a viewport of 200 give 600.
    const int wanted = sizeHint().height() + m_content->sizeHint().height() - m_scroll->viewport()->height();
    const int width = qMin(maximumWidth(), qMax(minimumSizeHint().width(), m_contentWidth + 2 * kSideMargin + kScrollBarRoom));
    // Over a parent window 500 wide, a dialog that wants 514 asks for 468, which is below the
    // width at which field pairs stack.
    int availableWidth = width;
    if (parentWidget())
        availableWidth = qMin(width, parentWidget()->window()->width() - 32);
    // With no parent and no screen, or a parent window no taller than the 32 pixels taken off,
    // there is no usable limit and the wanted height is taken as it is.
    resize(availableWidth, room > 0 ? qMin(wanted, room) : wanted);
}

} // namespace kelzo::layout
