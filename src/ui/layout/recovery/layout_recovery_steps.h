#pragma once

// Small steps the recovery checklist's sources share: tests on the layout's
// text and references, and the question and the picker it asks with.
#include "core/layout/model/layout_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <exception>
#include <optional>

class QWidget;

namespace kelzo::layout {

// Choices of a replacement id: the id and the label shown for it.
using RecoveryPickItems = QList<QPair<QString, QString>>;

inline bool hasRecoveryText(const std::optional<QString> &value) { return value && !value->isEmpty(); }
bool recoveryHasCommand(const LayoutModel &layout, const QString &id);
QString recoveryErrorText(const std::exception &error);
// A question with "Cancel" and the caller's confirm button; true only for it.
QCoro::Task<bool> askRecoveryConfirm(QWidget *context, QString title, QString message, QString confirm, bool destructive);
// The list to choose a replacement id from; the id tapped, or none.
QCoro::Task<std::optional<QString>> pickRecoveryId(QWidget *context, RecoveryPickItems items, QString prompt, QString title);
void sortRecoveryItems(RecoveryPickItems &items);
QString recoveryPickLabel(const QString &name, const QString &id);

} // namespace kelzo::layout
