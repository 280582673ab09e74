#include "ui/tools/provisioning/port_label_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

PortLabelDialog::PortLabelDialog(int port, const QString &label, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("portLabelDialog"));
    const QString title = QStringLiteral("Label for port %1").arg(port);
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    m_field = new QLineEdit(label, this);
    m_field->setObjectName(QStringLiteral("installerLabel"));
    m_field->setPlaceholderText(QStringLiteral("e.g. Conference room A"));
    column->addWidget(labelledField(QStringLiteral("Installer label (optional)"), m_field, this));
    auto *line = new QLabel(QStringLiteral("Room or zone — not the home device list tag."), this);
    setTextRole(line, TextRole::muted);
    column->addWidget(line);
    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Save"));
    buttons.accept->setObjectName(QStringLiteral("saveButton"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    m_field->setFocus(Qt::OtherFocusReason);
}

QString PortLabelDialog::text() const
{
    return m_field->text();
}

} // namespace kelzo::provisioning
