#include "ui/widgets/standard_dialog_buttons.h"

#include "ui/base/focus_ring.h"
#include "ui/base/theme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

namespace kelzo {

DialogButtons addDialogButtons(QDialog *dialog, QBoxLayout *layout, const QString &acceptText, const QString &rejectText,
                               DialogTone tone)
{
    DialogButtons buttons;
    buttons.box = new QDialogButtonBox(dialog);
    buttons.box->setObjectName(QStringLiteral("dialogButtons"));
    // Room for the keyboard focus ring, which the box would otherwise cut
    // off above, below and beside its outer buttons.
    const int ring = FocusRing::kWidth + FocusRing::kGap;
    buttons.box->setContentsMargins(ring, ring, ring, ring);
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
    if (tone == DialogTone::destructive && buttons.accept && buttons.reject)
        makeSafeChoiceDefault(buttons.reject, buttons.accept);
    return buttons;
}

void makeSafeChoiceDefault(QPushButton *safe, QPushButton *destructive)
{
    setButtonKind(destructive, ButtonKind::destructive);
    destructive->setDefault(false);
    destructive->setAutoDefault(false);
    // Beside a destructive choice the way out is the safe one, drawn plain.
    safe->setProperty("cancel", QVariant());
    safe->style()->unpolish(safe);
    safe->style()->polish(safe);
    safe->setAutoDefault(true);
    safe->setDefault(true);
    // A hidden dialog takes this focus when it is shown.
    safe->setFocus(Qt::OtherFocusReason);
}

} // namespace kelzo
