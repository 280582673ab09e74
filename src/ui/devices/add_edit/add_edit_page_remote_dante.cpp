#include "ui/devices/add_edit/add_edit_page_remote_dante.h"

#include "ui/app/theme.h"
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
    const ColorScheme c = colorScheme();
    auto *accent = new QFrame(this);
    accent->setObjectName(QStringLiteral("accentBar"));
    accent->setFixedHeight(3);
    accent->setStyleSheet(QStringLiteral("background: %1;").arg(c.primary.name()));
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
    notice->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 12px; }")
                              .arg(c.surfaceContainer.name(), c.onSurface.name()));
    form()->addWidget(notice);
    form()->addStretch(1);
}

} // namespace kelzo
