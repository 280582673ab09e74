#pragma once

// The frame the hub page's member dialogs start from: modal, named and
// titled, with the title on top of the column it gives back.
#include <QString>

class QDialog;
class QVBoxLayout;

namespace kelzo::hub {

QVBoxLayout *hubDialogColumn(QDialog *dialog, const QString &objectName, const QString &title);

} // namespace kelzo::hub
