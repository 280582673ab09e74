#pragma once

// The frame of the small add and edit pages of entries without login or
// address (web links, Dante controllers): title, delete in edit mode, a
// scrolling form that starts with the display name, and a footer with Save.
#include "core/add_edit/record_actions.h"
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class AppContext;

class FormField;

class EntryPage : public PageScaffold
{
    Q_OBJECT
public:
    const DeviceItem &record() const { return m_record; }
    FormField *nameField() const { return m_name; }
    QToolButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }

    QCoro::Task<> save();
    QCoro::Task<> deleteRecord();

protected:
    EntryPage(AppContext &context, const QVariantMap &arguments, const QString &deleteQuestion, QWidget *parent);

    AppContext &context() const { return m_context; }

    QVBoxLayout *form() const { return m_form; }
    QHBoxLayout *footer() const { return m_footer; }
    DeviceItem &editedRecord() { return m_record; }
    // The page's own fields after the display name: their check, and their
    // values written into the record.
    virtual bool validateMore() { return true; }
    virtual void applyMore() {}

private:
    AppContext &m_context;
    const EditMode m_mode;
    const QString m_deleteQuestion;
    ProductItem m_product;
    DeviceItem m_record;
    bool m_busy = false;
    FormField *m_name;
    QVBoxLayout *m_form;
    QHBoxLayout *m_footer;
    QToolButton *m_delete = nullptr;
    QPushButton *m_save;
};

} // namespace kelzo
