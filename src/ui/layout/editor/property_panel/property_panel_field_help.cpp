/*
 * Keeps a help title and body in a small icon button and shows them in a dialog on click. The
 * click handler goes through the static show(), so other code can open the same dialog without
 * having a button. The dialog is window-modal but does not block the caller: show() returns while
 * it is still open.
 */
#include "ui/layout/editor/property_panel/property_panel_field_help.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::layout {

PropertyPanelFieldHelp::PropertyPanelFieldHelp(QString helpTitle, QString helpBody, QWidget *parent)
    : QToolButton(parent), m_title(std::move(helpTitle)), m_body(std::move(helpBody))
{
    setObjectName(QStringLiteral("fieldHelp"));
    setIcon(materialIcon(QStringLiteral("help_outline"), colorScheme().secondary, 18));
    setIconSize(QSize(18, 18));
    setMinimumSize(28, 28);
    setToolTip(QStringLiteral("Help"));
    // The button has only an icon, so the title is what tells one help button from another for a
    // screen reader.
    setAccessibleName(QStringLiteral("Help: ") + m_title);
    setButtonKind(this, ButtonKind::bare);
    // show() takes the body before the title, the reverse of the constructor; both are strings, so
    // a swap would still compile.
    connect(this, &QToolButton::clicked, this, [this] { show(this, m_body, m_title); });
}

QDialog *PropertyPanelFieldHelp::show(QWidget *context, const QString &helpBody, const QString &helpTitle)
{
    // Without a context the dialog has no parent and opens as a window of its own.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("fieldHelpDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(helpTitle);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(helpTitle);
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);
    auto *scroll = new QScrollArea;
    // Lets the label follow the width of the scroll area, so that long text wraps and scrolls
    // downwards.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumSize(420, 360);
    scroll->setMinimumWidth(320);
    auto *body = new QLabel(helpBody);
    body->setObjectName(QStringLiteral("helpBody"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(body);
    column->addWidget(scroll);
    const DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Close"), QString());
    buttons.accept->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    // open() returns at once, so the returned pointer is valid only until the user closes the
    // dialog.
    dialog->open();
    return dialog;
}

} // namespace kelzo::layout
