#pragma once

// The questions of the layout device page: what to do with unsaved layout
// edits before an action would lose them, how to start a layout that was
// never stored or a new page, a page's new name and whether to delete it.
#include "core/layout/model/operation_page.h"

#include "ui/widgets/standard_dialog_buttons.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QList>
#include <optional>

class QPushButton;

namespace kelzo::layout {

enum class UnsavedLayoutChoice { save, discard, cancel };

// The caller's title and message with "Cancel", "Discard" and "Save"; a
// dismissal without a button closes it as rejected.
class UnsavedLayoutDialog : public QDialog
{
    Q_OBJECT
public:
    UnsavedLayoutDialog(const QString &message, const QString &title, QWidget *parent = nullptr);
    std::optional<UnsavedLayoutChoice> choice() const { return m_choice; }
    QPushButton *button(UnsavedLayoutChoice choice) const;

private:
    std::optional<UnsavedLayoutChoice> m_choice;
    QPushButton *m_cancel;
    QPushButton *m_discard;
    QPushButton *m_save;
};

// None when the dialog was dismissed without a button.
QCoro::Task<std::optional<UnsavedLayoutChoice>> showUnsavedLayoutDialog(QWidget *context, QString message,
                                                                        QString title);

enum class OutsideChangeChoice { keepMine, takeTheirs, cancel };

// Saving over a layout that was stored from elsewhere while it was being
// edited: "Cancel", "Take theirs" (the edits go, the stored layout shows)
// and "Keep mine" (the edits are written over it).
class OutsideChangeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OutsideChangeDialog(QWidget *parent = nullptr);
    std::optional<OutsideChangeChoice> choice() const { return m_choice; }
    QPushButton *button(OutsideChangeChoice choice) const;

private:
    std::optional<OutsideChangeChoice> m_choice;
    QHash<int, QPushButton *> m_buttons;
};

// None when the dialog was dismissed without a button.
QCoro::Task<std::optional<OutsideChangeChoice>> showOutsideChangeDialog(QWidget *context);

enum class PageTemplateChoice { blank, pageTemplate, kit };

// How a new page starts: "Blank page", "Start from a template" or "Start
// from a kit", each a row with an icon, a title and a subtitle, and
// "Cancel" (none). The template and kit rows are enabled only when the
// caller offers them; otherwise they stay greyed with a line saying why.
class PageTemplateChooser : public QDialog
{
    Q_OBJECT
public:
    PageTemplateChooser(const QString &message, const QString &title,
                        const QList<PageTemplateChoice> &offered = {PageTemplateChoice::blank},
                        QWidget *parent = nullptr);
    QPushButton *choiceButton(PageTemplateChoice choice) const;
    QPushButton *blankButton() const { return choiceButton(PageTemplateChoice::blank); }
    std::optional<PageTemplateChoice> choice() const { return m_choice; }

private:
    QPushButton *addChoice(PageTemplateChoice choice, const QString &icon, const QString &title,
                           const QString &subtitle);

    std::optional<PageTemplateChoice> m_choice;
    QHash<int, QPushButton *> m_buttons;
};

QCoro::Task<std::optional<PageTemplateChoice>> showPageTemplateChooser(
    QWidget *context, QString message, QString title, QList<PageTemplateChoice> offered = {PageTemplateChoice::blank});

// Fills a page just inserted from the page-template catalog; the id of the
// template applied, or none when the user left the catalog and the page
// stays blank.
using FillPageFromTemplate = std::function<QCoro::Task<std::optional<QString>>(PagePtr)>;
using SeedPageFromKit = std::function<QCoro::Task<>(PagePtr)>;

// Asks how the new page starts ("Add page") and, unless cancelled, inserts
// it blank through `insertBlank`; "Start from a template" is offered when
// `fillFromTemplate` is given and then runs on the inserted page, and the kit
// choice when `seedFromKit` is given, which then seeds the inserted page. The
// page inserted, or none.
QCoro::Task<PagePtr> insertPageWithTemplateChooser(QWidget *context, std::function<PagePtr()> insertBlank,
                                                   FillPageFromTemplate fillFromTemplate = {},
                                                   SeedPageFromKit seedFromKit = {});

// "Delete page" with the page's name and control count, "Cancel" and
// "Delete"; true only for Delete.
QCoro::Task<bool> showPageDeleteConfirmDialog(QWidget *context, int componentCount, QString pageName);

// A question with the title, the text (object name "messageText"), the
// declining button ("Cancel" unless given) and the caller's accepting button,
// named `name`; run it with execAsync. A destructive question leaves Enter
// on the declining button (DialogTone).
QDialog *layoutQuestionDialog(QWidget *parent, const QString &name, const QString &title, const QString &text,
                              const QString &acceptText, const QString &rejectText = QStringLiteral("Cancel"),
                              DialogTone tone = DialogTone::plain);

// "Rename Page" with the name prefilled; the text given, or none on Cancel.
QCoro::Task<std::optional<QString>> showPageRenameDialog(QWidget *context, QString name);

} // namespace kelzo::layout
