#pragma once

// Adds and edits a Dante controller entry: its name only; the record's data
// belongs to the Dante session and is kept as it is.
#include "ui/devices/add_edit/entry_page.h"

namespace kelzo {

class AppContext;

class AddEditPageRemoteDante : public EntryPage
{
    Q_OBJECT
public:
    AddEditPageRemoteDante(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
};

} // namespace kelzo
