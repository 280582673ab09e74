#pragma once

// "Batch edit: <folder>": which of a folder's commands open in the batch
// editor, all of them at first.
#include "core/layout/model/layout_command.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QSet>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kelzo::layout {

class BatchEditChooserDialog : public QDialog
{
    Q_OBJECT
public:
    BatchEditChooserDialog(const QString &folderName, QList<LayoutCommand> commands, QWidget *parent = nullptr);

    // The chosen commands in the folder's order after "Edit selected…"; none
    // after "Cancel" or a dismissal.
    static QCoro::Task<std::optional<QList<LayoutCommand>>> ask(QWidget *context, const QString &folderName,
                                                                const QList<LayoutCommand> &commands);

    QList<LayoutCommand> chosen() const;
    void choose(const QString &commandId, bool on);
    void chooseAll(bool on);

private:
    void showChoice();

    QList<LayoutCommand> m_commands;
    QSet<QString> m_chosen;
    QLabel *m_count;
    QList<QCheckBox *> m_rows;
    QPushButton *m_edit;
};

} // namespace kelzo::layout
