/*
 * Two modal questions of the layout page, each a dialog class with a coroutine that shows it and
 * waits: what to do with unsaved changes, and which template a new page starts from. Both dialogs
 * share the title and message column and add their own buttons below it. They answer differently:
 * the first through a stored choice, the second through the dialog's result code.
 */
#include "ui/layout/page/layout_page_dialogs.h"

#include "ui/app/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Builds the part both dialogs share and returns its column, so that the caller can add its own
// rows under the message.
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
    text->setObjectName(QStringLiteral("messageText"));
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    column->addWidget(text);
    return column;
}

// The dialog belongs to the whole window, not to the widget that asked; without a widget it has no
// parent.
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
    markCancelButton(m_cancel);
    m_discard = new QPushButton(QStringLiteral("Discard"), this);
    m_discard->setObjectName(QStringLiteral("discardButton"));
    setButtonKind(m_discard, ButtonKind::destructive);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    setAccent(m_save);
    m_save->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_discard);
    row->addWidget(m_save);
    column->addLayout(row);
    // All three buttons, Cancel included, end in accept, so the result code cannot tell them apart
    // and m_choice does. It is set first because accept emits finished, whose handler reads it.
    const auto answer = [this](UnsavedLayoutChoice choice) {
        m_choice = choice;
        accept();
    };
    connect(m_cancel, &QPushButton::clicked, this, [answer] { answer(UnsavedLayoutChoice::cancel); });
    connect(m_discard, &QPushButton::clicked, this, [answer] { answer(UnsavedLayoutChoice::discard); });
    connect(m_save, &QPushButton::clicked, this, [answer] { answer(UnsavedLayoutChoice::save); });
}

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

// Message and title are taken by value so that they live in the coroutine's frame, and the context
// widget is used only before the wait, so it may go while the dialog is open.
QCoro::Task<std::optional<UnsavedLayoutChoice>> showUnsavedLayoutDialog(QWidget *context, QString message,
                                                                        QString title)
{
    QPointer<UnsavedLayoutDialog> dialog = new UnsavedLayoutDialog(message, title, windowOf(context));
    // Read the answer before execAsync deletes the dialog.
    std::optional<UnsavedLayoutChoice> choice;
    // The handler writes into a local of the waiting coroutine. If the dialog is destroyed without
    // finishing, the choice stays empty and the caller gets no answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [&choice, dialog] {
        if (dialog)
            choice = dialog->choice();
    });
    co_await execAsync(dialog);
    co_return choice;
}

PageTemplateChooser::PageTemplateChooser(const QString &message, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pageTemplateChooser"));
    QVBoxLayout *column = dialogColumn(this, title, message);
    m_blank = new QPushButton(QStringLiteral("Blank page"), this);
    m_blank->setObjectName(QStringLiteral("blankPageChoice"));
    m_blank->setDefault(true);
    column->addWidget(m_blank);
    auto *detail = new QLabel(QStringLiteral("Empty canvas — add controls yourself"), this);
    setTextRole(detail, TextRole::secondary);
    column->addWidget(detail);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    row->addWidget(cancel);
    column->addLayout(row);
    connect(m_blank, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The result code is the whole answer, so nothing is read from the dialog after the wait. Cancel
// rejects the dialog, and anything but Accepted gives an empty choice.
QCoro::Task<std::optional<PageTemplateChoice>> showPageTemplateChooser(QWidget *context, QString message,
                                                                       QString title)
{
    const int result = co_await execAsync(new PageTemplateChooser(message, title, windowOf(context)));
    if (result == QDialog::Accepted)
        co_return PageTemplateChoice::blank;
    co_return std::nullopt;
}

} // namespace kelzo::layout
