#include "ui/widgets/standard_dialog_buttons.h"

#include "ui/base/theme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace kelzo {

DialogButtons addDialogButtons(QDialog *dialog, QBoxLayout *layout, const QString &acceptText, const QString &rejectText)
{
    DialogButtons buttons;
    buttons.box = new QDialogButtonBox(dialog);
    buttons.box->setObjectName(QStringLiteral("dialogButtons"));
    if (!rejectText.isEmpty()) {
        buttons.reject = buttons.box->addButton(rejectText, QDialogButtonBox::RejectRole);
        buttons.reject->setObjectName(QStringLiteral("cancelButton"));
        // Focused, it takes Enter itself, as on every desktop.
        buttons.reject->setAutoDefault(true);
        markCancelButton(buttons.reject);
        QObject::connect(buttons.reject, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    if (!acceptText.isEmpty()) {
        buttons.accept = buttons.box->addButton(acceptText, QDialogButtonBox::AcceptRole);
        buttons.accept->setObjectName(QStringLiteral("okButton"));
        buttons.accept->setDefault(true);
    }
    layout->addWidget(buttons.box);
    return buttons;
}

} // namespace kelzo
