#pragma once

// Adds and edits a web link: a home-list entry that opens a web address.
#include "ui/devices/add_edit/entry_page.h"

class QPushButton;

namespace kelzo {

class AppContext;

class AddEditPageWebLink : public EntryPage
{
    Q_OBJECT
public:
    AddEditPageWebLink(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    FormField *urlField() const { return m_url; }
    QPushButton *helpButton() const { return m_help; }

protected:
    bool validateMore() override;
    void applyMore() override;

private:
    FormField *m_url;
    QPushButton *m_help;
};

} // namespace kelzo
