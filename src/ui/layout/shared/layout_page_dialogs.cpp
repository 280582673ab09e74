/*
 * Builds modal questions about a layout and its pages and hands each answer back through a
 * coroutine. The dialog classes record the pressed button in m_choice before closing, so a show
 * function can read the choice once the dialog has ended; none means that nothing was chosen. The
 * delete and rename questions use plain dialogs and take their answer from the dialog result or
 * from the accepted signal. Most dialogs begin with dialogColumn and append their own rows below
 * it. insertPageWithTemplateChooser goes further: it asks first, then inserts the page, then lets
 * a caller's function fill it.
 */
#include "ui/layout/shared/layout_page_dialogs.h"

#include "core/layout/document/page_configuration.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/exec_for_answer.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Installs the dialog's layout, so call it once per dialog and before adding rows: Qt refuses a
// second layout on the same widget. The heading and the message are already in the returned
// column, and what callers add lands below them.
QVBoxLayout *dialogColumn(QDialog *dialog, const QString &title, const QString &message)
{
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *text = new QLabel(message, dialog);
    // PageTemplateChooser finds this label by its object name to restyle it, so a rename here has
    // to be made there too.
    text->setObjectName(QStringLiteral("messageText"));
    text->setWordWrap(true);
    // A wrapping label can be squeezed into a narrow, tall block; the minimum width keeps the
    // lines readable.
    text->setMinimumWidth(320);
    column->addWidget(text);
    return column;
}

// Gives the top-level window, so that a dialog belongs to the whole window and not to the small
// widget that asked. A null context gives a dialog without a parent.
QWidget *windowOf(QWidget *context)
{
    return context ? context->window() : nullptr;
}

} // namespace

UnsavedLayoutDialog::UnsavedLayoutDialog(const QString &message, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("unsavedLayoutDialog"));
    QVBoxLayout *column = dialogColumn(this, title, message);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_discard = new QPushButton(QStringLiteral("Discard"), this);
    m_discard->setObjectName(QStringLiteral("discardButton"));
    setButtonKind(m_discard, ButtonKind::destructive);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    setAccent(m_save);
    // The choice that loses nothing goes first and the destructive one second: Save before Discard
    // here, Cancel before Delete in the page deletion question.
    makeSafeChoiceDefault(m_save, m_discard);
    row->addWidget(m_cancel);
    row->addWidget(m_discard);
    row->addWidget(m_save);
    column->addLayout(row);
    // All three buttons accept, Cancel included, so pressing Cancel yields the value `cancel`,
    // while Escape or closing the window rejects and leaves m_choice empty. The choice is stored
    // before accept() because the code waiting for the dialog may read it as soon as the dialog
    // finishes.
    const auto answer = [this](UnsavedLayoutChoice choice) {
        m_choice = choice;
        accept();
    };
    connect(m_cancel, &QPushButton::clicked, this, [answer] { answer(UnsavedLayoutChoice::cancel); });
    connect(m_discard, &QPushButton::clicked, this, [answer] { answer(UnsavedLayoutChoice::discard); });
    connect(m_save, &QPushButton::clicked, this, [answer] { answer(UnsavedLayoutChoice::save); });
}

// Cancel leaves the switch and shares the final return, so the function returns a button for
// whatever value it is given.
QPushButton *UnsavedLayoutDialog::button(UnsavedLayoutChoice choice) const
{
    switch (choice) {
    case UnsavedLayoutChoice::save:
        return m_save;
    case UnsavedLayoutChoice::discard:
        return m_discard;
    case UnsavedLayoutChoice::cancel:
        break;
    }
    return m_cancel;
}

QCoro::Task<std::optional<UnsavedLayoutChoice>> showUnsavedLayoutDialog(QWidget *context, QString message,
                                                                        QString title)
{
    // The dialog is built during the call itself, and the member function pointer tells
    // execForAnswer where to read the answer from.
    return execForAnswer(new UnsavedLayoutDialog(message, title, windowOf(context)), &UnsavedLayoutDialog::choice);
}

OutsideChangeDialog::OutsideChangeDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("outsideChangeDialog"));
    QVBoxLayout *column =
        dialogColumn(this, QStringLiteral("Layout changed elsewhere"),
                     QStringLiteral("While you were editing, this layout was saved from elsewhere (an agent, a sync "
                                    "or an import). Keep mine writes your version over that change; Take theirs "
                                    "discards your unsaved edits and shows the layout as it is stored now."));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Creates one button, files it under its choice and wires its answer. The outer lambda may
    // capture by reference because it runs only inside the constructor; the click handler outlives
    // it and therefore copies `choice`. Buttons appear in the order of the calls.
    const auto add = [&](OutsideChangeChoice choice, const QString &text, const QString &name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        row->addWidget(button);
        m_buttons.insert(int(choice), button);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            accept();
        });
        return button;
    };
    add(OutsideChangeChoice::cancel, QStringLiteral("Cancel"), QStringLiteral("cancelButton"));
    setButtonKind(add(OutsideChangeChoice::takeTheirs, QStringLiteral("Take theirs"), QStringLiteral("takeTheirsButton")),
                  ButtonKind::destructive);
    // No default: Enter is no answer to which of the two goes.
    setAccent(add(OutsideChangeChoice::keepMine, QStringLiteral("Keep mine"), QStringLiteral("keepMineButton")));
    column->addLayout(row);
}

// The constructor registers all three choices; a key that was not registered would give a null
// pointer.
QPushButton *OutsideChangeDialog::button(OutsideChangeChoice choice) const
{
    return m_buttons.value(int(choice));
}

QCoro::Task<std::optional<OutsideChangeChoice>> showOutsideChangeDialog(QWidget *context)
{
    return execForAnswer(new OutsideChangeDialog(windowOf(context)), &OutsideChangeDialog::choice);
}

PageTemplateChooser::PageTemplateChooser(const QString &message, const QString &title,
                                         const QList<PageTemplateChoice> &offered, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pageTemplateChooser"));
    QVBoxLayout *column = dialogColumn(this, title, message);
    // The lookup works only after dialogColumn has created the label and made it a child of this
    // dialog.
    setTextRole(findChild<QLabel *>(QStringLiteral("messageText")), TextRole::secondary);
    column->addWidget(addChoice(PageTemplateChoice::blank, QStringLiteral("crop_landscape"), QStringLiteral("Blank page"),
                                QStringLiteral("Empty canvas — add controls yourself")));
    column->addWidget(addChoice(PageTemplateChoice::pageTemplate, QStringLiteral("dashboard"),
                                QStringLiteral("Start from a template"),
                                QStringLiteral("Place button groups sized for a screen — not tied to a device")));
    column->addWidget(addChoice(PageTemplateChoice::kit, QStringLiteral("inventory_2"), QStringLiteral("Start from a kit"),
                                QStringLiteral("Import a product command pack onto this page")));
    // Only the template and kit rows depend on `offered`. The blank row stays enabled even if the
    // list is empty, so there is always a way to start a page.
    const bool templates = offered.contains(PageTemplateChoice::pageTemplate);
    const bool kits = offered.contains(PageTemplateChoice::kit);
    choiceButton(PageTemplateChoice::pageTemplate)->setEnabled(templates);
    choiceButton(PageTemplateChoice::kit)->setEnabled(kits);
    if (!templates || !kits) {
        // Names just what is missing. With `offered` holding blank and kit, templates is false and
        // kits is true, so the line starts "Page templates are not available"; with blank alone it
        // names both.
        const QString missing = !templates && !kits ? QStringLiteral("Page templates and layout kits are")
                                : !templates        ? QStringLiteral("Page templates are")
                                                    : QStringLiteral("Layout kits are");
        auto *why = new QLabel(missing + QStringLiteral(" not available in this version. Start with a blank "
                                                        "page and add controls in edit mode."),
                               this);
        why->setObjectName(QStringLiteral("catalogsUnavailable"));
        why->setWordWrap(true);
        setTextRole(why, TextRole::hint);
        column->addWidget(why);
    }
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    row->addWidget(cancel);
    column->addLayout(row);
    // Cancel rejects here, unlike in the two dialogs above, so it cannot be told apart from a
    // dismissal: choice() stays empty for both.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter starts a blank page, the one choice that is never disabled.
    choiceButton(PageTemplateChoice::blank)->setDefault(true);
    choiceButton(PageTemplateChoice::blank)->setFocus();
}

// Builds one row as a push button without text of its own, with an icon and two labels laid out
// inside it. It also registers the button in m_buttons, so choiceButton finds a row only after
// this has run for it.
QPushButton *PageTemplateChooser::addChoice(PageTemplateChoice choice, const QString &icon, const QString &title,
                                            const QString &subtitle)
{
    auto *button = new QPushButton(this);
    // The object name follows the visible title, for example "choice_Blank page", so rewording a
    // title changes the name by which the row is looked up.
    button->setObjectName(QStringLiteral("choice_") + title);
    // The button has no text, so assistive tools get its name and description from here.
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    // The whole row takes the click and the keyboard focus; its labels only show.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto *glyph = new QLabel(button);
    glyph->setPixmap(materialIcon(icon).pixmap(28, 28));
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, button);
    setTextRole(heading, TextRole::strong);
    auto *detail = new QLabel(subtitle, button);
    detail->setWordWrap(true);
    setTextRole(detail, TextRole::secondary);
    texts->addWidget(heading);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    for (QLabel *label : {glyph, heading, detail})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button computes its size from its own text and icon and ignores a layout placed
    // inside it. The height is therefore taken from the row, and only after all labels are in it;
    // otherwise the contents would be cut off.
    button->setMinimumHeight(row->sizeHint().height());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(button, &QPushButton::clicked, this, [this, choice] {
        m_choice = choice;
        accept();
    });
    m_buttons.insert(int(choice), button);
    return button;
}

QPushButton *PageTemplateChooser::choiceButton(PageTemplateChoice choice) const
{
    return m_buttons.value(int(choice));
}

QCoro::Task<std::optional<PageTemplateChoice>> showPageTemplateChooser(QWidget *context, QString message,
                                                                       QString title, QList<PageTemplateChoice> offered)
{
    return execForAnswer(new PageTemplateChooser(message, title, offered, windowOf(context)), &PageTemplateChooser::choice);
}

QCoro::Task<PagePtr> insertPageWithTemplateChooser(QWidget *context, std::function<PagePtr()> insertBlank,
                                                   FillPageFromTemplate fillFromTemplate, SeedPageFromKit seedFromKit)
{
    // The context may be destroyed while the chooser is open; the guarded pointer turns null then.
    const QPointer<QWidget> self(context);
    // The offer mirrors the functions given: with only fillFromTemplate set, the list is blank and
    // pageTemplate, and the kit row is greyed.
    QList<PageTemplateChoice> offered{PageTemplateChoice::blank};
    if (fillFromTemplate)
        offered << PageTemplateChoice::pageTemplate;
    if (seedFromKit)
        offered << PageTemplateChoice::kit;
    const std::optional<PageTemplateChoice> choice =
        co_await showPageTemplateChooser(context, QStringLiteral("Start blank, use a page template, or seed from a layout kit."),
                                         QStringLiteral("Add page"), offered);
    // Nothing has been inserted yet, so leaving here changes no layout. A null context also ends
    // here, whatever was chosen.
    if (!choice || !self)
        co_return PagePtr();
    // Every choice starts with the same blank insertion, and a null page skips the filling and is
    // returned as it is. The result of fillFromTemplate is not used: the inserted page is returned
    // even if no template was applied.
    PagePtr page = insertBlank();
    if (page && *choice == PageTemplateChoice::pageTemplate && fillFromTemplate)
        co_await fillFromTemplate(page);
    else if (page && *choice == PageTemplateChoice::kit && seedFromKit)
        co_await seedFromKit(page);
    co_return page;
}

QCoro::Task<bool> showPageDeleteConfirmDialog(QWidget *context, int componentCount, QString pageName)
{
    QPointer<QDialog> dialog = new QDialog(windowOf(context));
    dialog->setObjectName(QStringLiteral("pageDeleteDialog"));
    // Note the argument order: the text takes the name first and the count second, the reverse of
    // this function's parameters.
    QVBoxLayout *column = dialogColumn(dialog, QStringLiteral("Delete page"), pageDeleteConfirmBody(pageName, componentCount));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *remove = new QPushButton(QStringLiteral("Delete"), dialog);
    remove->setObjectName(QStringLiteral("deleteButton"));
    makeSafeChoiceDefault(cancel, remove);
    row->addWidget(cancel);
    row->addWidget(remove);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    // co_await binds tighter than ==, so the comparison is made on the finished dialog's result.
    // Escape and closing the window reject and so count as false.
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

// Lays out its own column, since a field caption stands where the other dialogs have a message.
// The margins and spacing repeat those of dialogColumn and must be changed together with them to
// keep the dialogs alike.
QCoro::Task<std::optional<QString>> showPageRenameDialog(QWidget *context, QString name)
{
    QPointer<QDialog> dialog = new QDialog(windowOf(context));
    dialog->setObjectName(QStringLiteral("pageRenameDialog"));
    dialog->setWindowTitle(QStringLiteral("Rename Page"));
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(QStringLiteral("Rename Page"), dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *caption = new QLabel(QStringLiteral("Page name"), dialog);
    setTextRole(caption, TextRole::fieldCaption);
    column->addWidget(caption);
    auto *field = new QLineEdit(name, dialog);
    field->setObjectName(QStringLiteral("pageNameField"));
    field->setMinimumWidth(320);
    caption->setBuddy(field);
    // With the old name selected, typing replaces it at once.
    field->selectAll();
    column->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    auto *rename = new QPushButton(QStringLiteral("Rename"), dialog);
    rename->setObjectName(QStringLiteral("renameButton"));
    setAccent(rename);
    rename->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(rename);
    column->addLayout(row);
    // Lives in the coroutine's frame, which survives the suspension, so the handler below can
    // write to it by reference. It stays empty unless the dialog is accepted.
    std::optional<QString> result;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(rename, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // The text is read while the dialog and its field still exist, so nothing after the wait has
    // to touch them. It is passed on as typed: an empty or unchanged name is returned as a value
    // too, and the caller has to decide what to do with it.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&result, field] { result = field->text(); });
    field->setFocus();
    co_await execAsync(dialog);
    co_return result;
}

// Only builds the question; the caller shows it. `parent` is used as given, without windowOf, and
// with a null parent no widget owns the returned dialog.
QDialog *layoutQuestionDialog(QWidget *parent, const QString &name, const QString &title, const QString &text,
                              const QString &acceptText, const QString &rejectText, DialogTone tone)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(name);
    QVBoxLayout *column = dialogColumn(dialog, title, text);
    // The reject button already rejects: a second connection would finish the dialog twice.
    const DialogButtons buttons = addDialogButtons(dialog, column, acceptText, rejectText, tone);
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

} // namespace kelzo::layout
