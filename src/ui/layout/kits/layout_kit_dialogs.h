#pragma once

// The questions of the kit screens, each a small modal dialog over the
// context's window: a title, a text and its buttons in a row, the last one
// filled when asked.
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "core/layout/kits/layout_kit_provenance.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QStringList>
#include <optional>

class QWidget;

Q_DECLARE_METATYPE(kelzo::layout::LayoutKitSelectionSyncResult)

namespace kelzo::layout {

// The index of the button pressed, or -1 when the dialog was closed otherwise.
// The dialog's object name is `name`; its buttons are named "button0", "button1"…
QCoro::Task<int> askKitQuestion(QWidget *context, QString name, QString title, QString text, QStringList buttons,
                                bool lastFilled = true);

QCoro::Task<bool> askReplaceLocalKit(QWidget *context, QString title, QString id);
QCoro::Task<bool> askDeleteLocalKit(QWidget *context, QString title, QString id);
QCoro::Task<bool> askClearAllLocalKits(QWidget *context);
QCoro::Task<bool> askReplaceSelection(QWidget *context, QString mode, qsizetype ticked);
QCoro::Task<KitPlaceDecision> askExistingKitControls(QWidget *context, qint64 count);
// "Some commands stay selected" with the first 12 of them.
QCoro::Task<> tellCommandsStayed(QWidget *context, QStringList stillUsed);
QString commandsStayedText(const QStringList &stillUsed);

// The layout device page's line after a kit change.
QString kitChangeSummary(const LayoutKitSelectionSyncResult &result);

} // namespace kelzo::layout
