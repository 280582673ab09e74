#pragma once

// Steps shared by every add and edit page: storing with its messages,
// deleting after a confirmation, and returning to the home list.
#include "core/add_edit/record_actions.h"

#include <QCoro/QCoroTask>
#include <optional>

class QToolButton;
class QWidget;

namespace kelzo {

class DeviceData;

// "Saving...", then the store; a refusal leaves the page open with why (the
// store's words), or "Failed to save the device.". True when stored and the
// page is still open.
QCoro::Task<bool> storeFromPage(DeviceData &store, QWidget *page, DeviceItem &record, EditMode mode);

// Asks the question, then deletes the stored record; a refusal leaves the page
// open with "Failed to delete the device.". True when deleted and the page is
// still open.
QCoro::Task<bool> deleteFromPage(DeviceData &store, QWidget *page, QString question, qint64 id);

class PageScaffold;

// The delete icon at the right of an edit page's title bar.
QToolButton *addDeleteButton(PageScaffold *page);

// Replaces every page above the home list by it.
void returnToHomeList(QWidget *page);

} // namespace kelzo
