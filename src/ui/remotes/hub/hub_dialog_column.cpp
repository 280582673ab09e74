/*
 * Prepares a dialog passed in by the caller and returns its column layout, so that the caller adds
 * its own rows below the heading; Qt parenting makes the dialog own both the layout and the label.
 */
#include "ui/remotes/hub/hub_dialog_column.h"

#include "ui/base/theme.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::hub {

QVBoxLayout *hubDialogColumn(QDialog *dialog, const QString &objectName, const QString &title)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    return column;
}

} // namespace kelzo::hub
