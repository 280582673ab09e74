#include "ui/tools/provisioning/results/device_list_tag_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

DeviceListTagDialog::DeviceListTagDialog(const QString &suggestion, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("deviceListTagDialog"));
    setWindowTitle(QStringLiteral("Add to device list"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Add to device list"), this);
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);
    m_field = new QLineEdit(suggestion, this);
    m_field->setObjectName(QStringLiteral("deviceTagField"));
    m_field->setPlaceholderText(QStringLiteral("Unique name in your home list"));
    column->addWidget(labelledField(QStringLiteral("Device tag"), m_field, this));
    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Add"));
    buttons.accept->setObjectName(QStringLiteral("addButton"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    m_field->setFocus();
    m_field->selectAll();
    resize(std::max(360, sizeHint().width()), sizeHint().height());
}

QString DeviceListTagDialog::tag() const
{
    return m_field->text();
}

} // namespace kelzo::provisioning
