#include "ui/devices/add_edit/form_field.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

FormField::FormField(const QString &label, const QString &name, Echo echo, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_error(new QLabel(this))
{
    setObjectName(name + QStringLiteral("Field"));
    m_edit->setObjectName(name);
    setLockableField(m_edit);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto *caption = new QLabel(label, this);
    setTextRole(caption, TextRole::fieldCaption);
    column->addWidget(caption);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(m_edit, 1);
    if (echo == Echo::password) {
        m_eye = new QToolButton(this);
        m_eye->setObjectName(name + QStringLiteral("Eye"));
        m_eye->setAutoRaise(true);
        m_eye->setCheckable(true);
        m_eye->setFocusPolicy(Qt::NoFocus);
        connect(m_eye, &QToolButton::toggled, this, [this] { showEcho(); });
        row->addWidget(m_eye);
        showEcho();
    }
    column->addLayout(row);
    m_error->setObjectName(name + QStringLiteral("Error"));
    setTextRole(m_error, TextRole::fieldError);
    m_error->hide();
    column->addWidget(m_error);
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::submitted);
}

QString FormField::text() const
{
    return m_edit->text();
}

void FormField::setText(const QString &text)
{
    m_edit->setText(text);
}

bool FormField::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    return message.isEmpty();
}

QString FormField::error() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

void FormField::setLocked(bool locked)
{
    m_edit->setEnabled(!locked);
    if (m_eye)
        m_eye->setVisible(!locked);
}

void FormField::showEcho()
{
    // Checked means the text is shown.
    const bool shown = m_eye->isChecked();
    m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(materialIcon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                colorScheme().onSurface, 20));
}

} // namespace kelzo
