/*
 * Builds the scrolling body and the button row that the step dialogs share, and carries a press of
 * Save through to the subclass. A subclass constructor adds its fields to the column and then
 * calls finishButtons(), which creates the Save button and sizes the scroll area to the fields. A
 * press of Save runs answer(), records the close value and accepts the dialog.
 */
#include "ui/layout/macros/step_dialog_frame.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kelzo::layout {

StepDialogFrame::StepDialogFrame(const QString &title, int contentWidth, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleLarge);
    outer->addWidget(heading);
    // The fields scroll, so that a long dialog still fits a 600 high window.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("dialogBody"));
    if (contentWidth > 0)
        m_body->setMinimumWidth(contentWidth);
    m_column = new QVBoxLayout(m_body);
    // Room on the right for the scroll bar when the fields scroll.
    m_column->setContentsMargins(0, 0, 4, 0);
    m_column->setSpacing(12);
    scroll->setWidget(m_body);
    setTransparent(scroll);
    setTransparent(scroll->viewport());
    setTransparent(m_body);
    outer->addWidget(scroll, 1);
}

void StepDialogFrame::finishButtons()
{
    // The stretch goes in last, so spare height gathers below the fields; a field added after this
    // call would land beneath it.
    m_column->addStretch(1);
    // The constructor installed a QVBoxLayout on the dialog, which is what makes this cast valid.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    const DialogButtons buttons = addDialogButtons(this, outer, tr("Save"));
    m_save = buttons.accept;
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, &StepDialogFrame::save);
    // Escape does not press this button, so it leaves the close value empty.
    connect(buttons.reject, &QPushButton::clicked, this, [this] { m_closeValue = false; });
    // The scroll area asks for no more than it needs, up to what fits the screen.
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("dialogScroll"));
    const QSize wanted = m_body->sizeHint();
    const int scrollBar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    // With a size hint of 300 by 600, a minimum width of 360 and a scroll bar of 16, this gives
    // 384 by 440; taller fields scroll.
    scroll->setMinimumSize(qMax(wanted.width(), m_body->minimumWidth()) + scrollBar + 8, qMin(wanted.height(), 440));
}

void StepDialogFrame::setSaveEnabled(bool enabled)
{
    if (m_save)
        m_save->setEnabled(enabled);
}

void StepDialogFrame::save()
{
    if (!m_save || !m_save->isEnabled())
        return;
    // The callback runs while the dialog is still open, and the value is set before accept(), so a
    // slot on accepted() already reads true.
    answer();
    m_closeValue = true;
    accept();
}

void StepDialogFrame::showId(QComboBox *combo, const std::optional<QString> &id)
{
    // findData() gives -1 for an unknown id, and index -1 clears the box, so a missing id and an
    // unknown one both show blank.
    const int index = id ? combo->findData(*id) : -1;
    combo->setCurrentIndex(index);
}

QLineEdit *StepDialogFrame::addTextField(const QString &objectName, const QString &label, const QString &text,
                                         const QString &help)
{
    auto *edit = new QLineEdit(text, m_body);
    edit->setObjectName(objectName);
    auto *box = labelledField(label, edit, m_body);
    if (!help.isEmpty()) {
        auto *helpLine = new QLabel(help, box);
        helpLine->setObjectName(objectName + QStringLiteral("Help"));
        helpLine->setWordWrap(true);
        setTextRole(helpLine, TextRole::hint);
        box->layout()->addWidget(helpLine);
    }
    m_column->addWidget(box);
    return edit;
}

void StepDialogFrame::addToColumn(QWidget *widget)
{
    widget->setParent(m_body);
    m_column->addWidget(widget);
}

} // namespace kelzo::layout
