#pragma once

// Small pieces the Run step's cards are built from: texts, chips, buttons
// with an icon, the words of port and ledger states, and emptying a layout
// before a card is drawn again from the controller.
#include "core/tools/provisioning/port_ledger_entry.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "ui/base/theme.h"

#include <QString>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

enum class RunButtonKind { filled, tonal, outlined, text };

QLabel *runLabel(const QString &text, TextRole role, QWidget *parent, bool wrap = true);
QLabel *runChip(const QString &text, ChipTone tone, QWidget *parent);
// A filled button is drawn filled only while enabled.
QPushButton *runButton(const QString &text, const QString &icon, RunButtonKind kind, const QString &name,
                       QWidget *parent);
// Draws the button in the accent colour, with its icon (optional) in the
// accent's ink, while it is enabled, and as a plain disabled button otherwise.
void fillWhileEnabled(QPushButton *button, const QString &icon = QString());
// "Unknown", "Isolated", "Open", "Busy", "Error".
QString isolationWord(PortIsolationUiStatus status);
// "Seen", "Skipped", "Provisioned", "Verified", "Failed".
QString ledgerStatusWord(PortLedgerStatus status);
// "Isolate" and "Open port" aimed at one port (each makes it the focus port
// first), named prefix + "Isolate" and prefix + "OpenPort".
void addPortIsolationButtons(QLayout *row, AvBulkProvisionWizard &controller, int port, const QString &prefix,
                             QWidget *parent);
// Deletes every item of the layout, nested layouts and widgets included.
void clearLayoutItems(QLayout *layout);

} // namespace kelzo::provisioning
