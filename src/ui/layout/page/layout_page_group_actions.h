#pragma once

// The destructive operations the property panel asks the layout page for,
// each after its own question: delete one component, delete a button group
// with its members on the shown page, ungroup, and put a group's members
// back in their first arrangement. Each is one edit of the open document.
#include "core/layout/model/button_group.h"
#include "core/layout/model/operation_page.h"

#include <QCoro/QCoroTask>
#include <QString>

class QDialog;
class QWidget;

namespace kelzo::layout {

class LayoutPageEditor;

class LayoutPageGroupActions
{
public:
    enum class ActionTone { plain, red, orange };
    struct Question
    {
        QString name;
        QString title;
        QString content;
        QString action;
        ActionTone tone = ActionTone::plain;
    };

    static Question componentDeleteQuestion(const QString &componentId);
    static Question groupDeleteQuestion(const ButtonGroup &group);
    static Question ungroupQuestion(const ButtonGroup &group);
    static Question resetQuestion(const ButtonGroup &group);
    // "Cancel" and the action button ("okButton") in its tone; not yet shown.
    static QDialog *questionDialog(QWidget *parent, const Question &question);

    // The members' copies a reset puts in place, in the group's order; the
    // members not on the page are left out.
    static QList<ComponentPtr> resetLayoutCopies(const ButtonGroup &group, const OperationPage &page);

    explicit LayoutPageGroupActions(LayoutPageEditor &editor);

    // Each asks first; the answer counts only while the page still shows.
    QCoro::Task<> confirmAndDeleteComponent(QString componentId);
    QCoro::Task<> confirmDeleteGroup(QString groupId);
    QCoro::Task<> confirmUngroupGroup(QString groupId);
    QCoro::Task<> confirmResetGroup(QString groupId);
    // True when the user took the action; false also when the page went meanwhile.
    QCoro::Task<bool> ask(Question question);

    void deleteComponents(const QStringList &componentIds);
    void deleteGroup(const QString &groupId);
    void ungroupGroup(const QString &groupId);
    void resetGroupLayout(const QString &groupId);

private:
    // The group of that id while a page is shown and the editor on screen.
    std::optional<ButtonGroup> liveGroup(const QString &groupId) const;
    // Asks the group's question, then takes the action while the editor is still there.
    QCoro::Task<> confirmGroupAction(QString groupId, Question (*question)(const ButtonGroup &),
                                     void (LayoutPageGroupActions::*action)(const QString &));

    LayoutPageEditor &m_editor;
};

} // namespace kelzo::layout
