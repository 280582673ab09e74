/*
 * Builds the form of a Dante controller entry on top of EntryPage, which takes the page arguments
 * and the delete question, by adding a thin accent bar, changing what Enter does in the name field
 * and putting a wrapped notice into the form.
 */
#include "ui/devices/add_edit/add_edit_page_remote_dante.h"

#include "ui/base/theme.h"
#include "ui/devices/add_edit/form_field.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace kelzo {

AddEditPageRemoteDante::AddEditPageRemoteDante(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : EntryPage(context, arguments, QStringLiteral("Delete this Dante controller entry?"), parent)
{
    setObjectName(QStringLiteral("addEditPageRemoteDante"));
    auto *accent = new QFrame(this);
    accent->setObjectName(QStringLiteral("accentBar"));
    accent->setFixedHeight(3);
    setAccentBar(accent);
    // Index 0 puts the bar above what the base class has already laid out. The static cast is not
    // checked at run time, so the body's layout has to be a QBoxLayout.
    static_cast<QBoxLayout *>(body()->layout())->insertWidget(0, accent);
    // The name is the only field: Enter ends the input.
    disconnect(nameField(), &FormField::submitted, this, nullptr);
    connect(nameField(), &FormField::submitted, this, [this] { nameField()->edit()->clearFocus(); });
    auto *notice = new QLabel(
        QStringLiteral("Experimental Dante control plane (Option A): Devices tab for mDNS discovery and manual add; "
                       "Routing tab for RX←TX subscribe/clear. Not Audinate-authorized — verify patches in Dante "
                       "Controller. Same LAN required; desktop is the most reliable target."),
        this);
    notice->setObjectName(QStringLiteral("danteNotice"));
    notice->setWordWrap(true);
    setTextRole(notice, TextRole::panel);
    form()->addWidget(notice);
    form()->addStretch(1);
}

} // namespace kelzo
