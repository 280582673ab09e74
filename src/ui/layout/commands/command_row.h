#pragma once

// One command of the commands tab's list: its leading icon or selection box,
// its name, the one-line summary (Summary and Details layouts), the row
// buttons, and in the Details layout its detail block when open.
#include "core/layout/model/layout_command.h"
#include "ui/layout/commands/command_list_model.h"

#include <QFrame>
#include <QToolButton>

class QCheckBox;

namespace kelzo::layout {

class CommandRow : public QFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        LayoutCommand command;
        bool deviceCommand = false;
        // "folderId "x" has no matching folder in this layout." and the like.
        QString note;
        CommandListViewMode mode = CommandListViewMode::compact;
        bool selectionMode = false;
        bool selected = false;
        bool detailsOpen = false;
    };

    CommandRow(Inputs inputs, QWidget *parent = nullptr);

    const QString &commandId() const { return m_inputs.command.id; }
    QCheckBox *selectBox() const { return m_select; }
    QWidget *detailBlock() const { return m_details; }

Q_SIGNALS:
    // A tap on the row (or Space and Enter while it has the focus).
    void tapped(const QString &commandId);
    void selectionToggled(const QString &commandId, bool selected);
    // Up (-1) or Down (+1) while it has the focus.
    void moveFocus(int step);
    // The row buttons: the "More" and move-to-folder menus open at their button.
    void moreMenuRequested(const QString &commandId, QToolButton *anchor);
    void moveMenuRequested(const QString &commandId, QToolButton *anchor);
    void editRequested(const QString &commandId);
    void deleteRequested(const QString &commandId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildDetails();

    Inputs m_inputs;
    QCheckBox *m_select = nullptr;
    QWidget *m_details = nullptr;
};

} // namespace kelzo::layout
