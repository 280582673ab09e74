/*
 * Asks for a range of ports and a role, starting with the full range from 1 to the port count.
 * "Apply" checks both fields and closes the dialog when they pass; the caller then reads range(),
 * which turns the texts into numbers. An empty field passes the check, and the conversion supplies
 * its default.
 */
#include "ui/tools/provisioning/port_range_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

PortRangeDialog::PortRangeDialog(int portCount, QWidget *parent) : QDialog(parent), m_portCount(portCount)
{
    setObjectName(QStringLiteral("portRangeDialog"));
    setWindowTitle(QStringLiteral("Assign port range"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Assign port range"), this);
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    m_from = new QLineEdit(shownWholeNumber(1), this);
    m_from->setObjectName(QStringLiteral("rangeFrom"));
    m_from->setInputMethodHints(Qt::ImhDigitsOnly);
    m_to = new QLineEdit(shownWholeNumber(portCount), this);
    m_to->setObjectName(QStringLiteral("rangeTo"));
    m_to->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(labelledField(QStringLiteral("From"), m_from, this));
    row->addWidget(labelledField(QStringLiteral("To"), m_to, this));
    column->addLayout(row);
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("rangeRole"));
    // The role is kept as an int in the item data, and range() casts it back. The order and
    // wording of the items can change without affecting the result.
    m_role->addItem(QStringLiteral("Encoder"), int(PortPlanRole::encoder));
    m_role->addItem(QStringLiteral("Decoder"), int(PortPlanRole::decoder));
    m_role->addItem(QStringLiteral("Skip"), int(PortPlanRole::skip));
    column->addWidget(labelledField(QStringLiteral("Role"), m_role, this));
    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Apply"));
    buttons.accept->setObjectName(QStringLiteral("applyButton"));
    connect(buttons.accept, &QPushButton::clicked, this, [this] {
        // Empty text must be let through before the number check, because it stands for a default
        // and not for a mistake.
        const auto takes = [this](QLineEdit *field) {
            if (field->text().trimmed().isEmpty()) {
                clearRefused(field);
                return true;
            }
            return readWholeNumberField(field, 1, m_portCount).has_value();
        };
        // Both checks run before the results are combined. Written as one && expression, a bad
        // From would leave To unchecked, and the user would learn of the second error later.
        const bool from = takes(m_from);
        const bool to = takes(m_to);
        // The second-look test runs once both fields pass; if it holds, the dialog stays open.
        if (from && to && !holdsForASecondLook({m_from, m_to}, QStringLiteral("Apply")))
            accept();
    });
}

// Does no bounds or order check of its own; that is left to "Apply" and the controller. With 24
// ports, a missing From and "12" give 1 to 12, and "5" with a missing To gives 5 to 24.
PortRangeDialog::Range PortRangeDialog::rangeOf(const QString &from, const QString &to, PortPlanRole role,
                                                int portCount)
{
    Range r;
    r.role = role;
    r.from = int(typedWholeNumber(from).value_or(1));
    r.to = int(typedWholeNumber(to).value_or(portCount));
    return r;
}

PortRangeDialog::Range PortRangeDialog::range() const
{
    return rangeOf(m_from->text(), m_to->text(), PortPlanRole(m_role->currentData().toInt()), m_portCount);
}

} // namespace kelzo::provisioning
