#pragma once

// The add and edit page of a device record: the product's picture beside a
// form with the display name, the address (for devices reached at one) and
// the login, the entry to the record's user-lock editor, and Test, Save,
// Delete and Reset App Data. Nothing is stored before Save.
#include "core/add_edit/form_lock.h"
#include "core/add_edit/record_actions.h"
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

class QBoxLayout;
class QPushButton;
class QToolButton;

namespace kelzo {

class AppContext;

class FormField;
class ImageCard;
class IpAddrHelper;

class AddEditPage : public PageScaffold
{
    Q_OBJECT
public:
    AddEditPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);

    const DeviceItem &record() const { return m_record; }
    EditMode mode() const { return m_mode; }
    bool lockOn() const;
    const FormLock &formLock() const { return m_lock; }

    FormField *nameField() const { return m_name; }
    FormField *ipField() const { return m_ip; }
    FormField *userField() const { return m_user; }
    FormField *passwordField() const { return m_password; }
    IpAddrHelper *ipHelper() const { return m_ipHelper; }
    QPushButton *userLockButton() const { return m_userLock; }
    QToolButton *deleteButton() const { return m_delete; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *helpButton() const { return m_help; }

    // The flows behind the buttons; each ends on its own when the page closes.
    QCoro::Task<> save();
    QCoro::Task<> enterSave();
    QCoro::Task<> test();
    QCoro::Task<> deleteRecord();
    QCoro::Task<> resetAppData();
    QCoro::Task<> editUserLock();

protected:
    enum class Kind { addressed, noAddress, layout };
    AddEditPage(AppContext &context, const QVariantMap &arguments, Kind kind, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

    AppContext &context() const { return m_context; }
    DeviceItem &editedRecord() { return m_record; }
    // Puts a section of the kind's own below the fields of the form.
    void addFormSection(QWidget *section);
    // Writes the kind's own choices into the record before Save stores it.
    virtual void applyKindFields() {}

private:
    AppContext &m_context;
    void buildForm();
    QWidget *buildFooter();
    void arrange();
    bool validate();
    void applyFields();
    void applyLock();
    QCoro::Task<> store(bool leave);
    QCoro::Task<> protectStoredLockPassword();
    void goHome();
    void showResult(const QString &message, bool ok);

    const Kind m_kind;
    const EditMode m_mode;
    const bool m_hasPass;
    ProductItem m_product;
    DeviceItem m_record;
    FormLock m_lock;
    bool m_busy = false;
    // Counts the Tests; a cancelled one is no longer the current one.
    quint64 m_testRun = 0;
    int m_landscape = -1;

    QBoxLayout *m_content = nullptr;
    ImageCard *m_card = nullptr;
    QWidget *m_formHost = nullptr;
    QBoxLayout *m_formLayout = nullptr;
    FormField *m_name = nullptr;
    FormField *m_ip = nullptr;
    FormField *m_user = nullptr;
    FormField *m_password = nullptr;
    IpAddrHelper *m_ipHelper = nullptr;
    QPushButton *m_userLock = nullptr;
    QToolButton *m_delete = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_help = nullptr;
};

// The same page for a model without an address of its own: no address field
// and no Test; the user lock as stored, without defaults.
class AddEditPageNoIp : public AddEditPage
{
    Q_OBJECT
public:
    AddEditPageNoIp(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
};

} // namespace kelzo
