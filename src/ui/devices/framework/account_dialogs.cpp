/*
 * Lists a device's accounts as rows of buttons and runs add, edit and delete as coroutines, with a
 * second dialog as the form for one account. The form checks its fields on submit and closes as
 * accepted only when none has an error; the caller then reads the account and the password back
 * from it. The list hands them to the device's AccountManagement through runMatrixAction() and
 * draws its rows again. Rows are also rebuilt whenever the device announces a change, so a pointer
 * to a row widget must not be kept across a draw. The list, the form or the device may go while a
 * coroutine waits, so guarded pointers are tested after each wait.
 */
#include "ui/devices/framework/account_dialogs.h"

#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// The label starts hidden, and hidden is the state that the form's error getters read as "no
// error".
QLabel *errorLabel(QWidget *parent)
{
    // An error may quote what the device answered.
    auto *label = plainLabel(new QLabel(parent));
    setTextRole(label, TextRole::error);
    label->hide();
    return label;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::muted);
    return label;
}

// An empty text hides the label again, so one call serves both to report a problem and to clear
// the one from an earlier attempt.
void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

UserDetailsDialog::UserDetailsDialog(Mode mode, const DeviceAccount &account, QStringList taken, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_taken(std::move(taken))
{
    setObjectName(QStringLiteral("userDetailsDialog"));
    setWindowTitle(QStringLiteral("Enter user details"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Enter user details"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    layout->addWidget(fieldLabel(QStringLiteral("Name"), this));
    m_name = new QLineEdit(mode == Mode::edit ? account.name : QString(), this);
    m_name->setObjectName(QStringLiteral("nameField"));
    // An account keeps its name; only its password and privilege change.
    m_name->setReadOnly(mode == Mode::edit);
    m_name->setEnabled(mode == Mode::add);
    layout->addWidget(m_name);
    m_nameError = errorLabel(this);
    layout->addWidget(m_nameError);
    layout->addSpacing(12);
    layout->addWidget(fieldLabel(QStringLiteral("Password"), this));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    m_passwordError = errorLabel(this);
    layout->addWidget(m_passwordError);
    layout->addSpacing(12);
    layout->addWidget(fieldLabel(QStringLiteral("Privilege"), this));
    m_priv = new QComboBox(this);
    m_priv->setObjectName(QStringLiteral("privilegeChoice"));
    m_priv->setAccessibleName(QStringLiteral("Privilege"));
    // The item data is the privilege number that submit() returns. findData() below gives -1 for a
    // number not listed here, so an edited account with privilege 7, for example, opens with
    // nothing chosen and submit() asks for a choice.
    m_priv->addItem(QStringLiteral("User"), 1);
    m_priv->addItem(QStringLiteral("Admin"), 15);
    // A new account may only operate the device until someone gives it more.
    m_priv->setCurrentIndex(m_priv->findData(mode == Mode::edit ? account.privilege : 1));
    layout->addWidget(m_priv);
    m_privError = errorLabel(this);
    layout->addWidget(m_privError);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // A focused Cancel takes Enter: Enter presses Submit only from the fields.
    markCancelButton(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *submitButton = new QPushButton(QStringLiteral("Submit"), this);
    submitButton->setObjectName(QStringLiteral("submitButton"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(submitButton);
    layout->addLayout(buttons);
    resize(360, 320);
}

// The error getters ask isHidden(), not isVisible(): a child of a dialog that is not on screen is
// never visible, but it counts as hidden only when it was hidden itself. So the result is right
// even when submit() runs before the dialog is shown.
QString UserDetailsDialog::nameError() const
{
    return m_nameError->isHidden() ? QString() : m_nameError->text();
}

QString UserDetailsDialog::passwordError() const
{
    return m_passwordError->isHidden() ? QString() : m_passwordError->text();
}

QString UserDetailsDialog::privilegeError() const
{
    return m_privError->isHidden() ? QString() : m_privError->text();
}

// Checks all three fields in one pass, so that every problem shows at once and not one per
// attempt. On a refusal the stored account and password stay as they were and the dialog stays
// open.
bool UserDetailsDialog::submit()
{
    const QString name = m_name->text();
    QString nameProblem;
    // The name is compared exactly as typed, with case: when "guest" is taken, "Guest" passes. In
    // edit mode the taken names are not looked at, since the account's own name is bound to exist.
    if (name.isEmpty())
        nameProblem = QStringLiteral("Please enter a name");
    else if (m_mode == Mode::add && m_taken.contains(name))
        nameProblem = QStringLiteral("User already exists");
    showError(m_nameError, nameProblem);
    QString passwordProblem;
    // Empty is tested apart from the length, so an empty password is refused even with a minimum
    // of 0. With a minimum of 4, "abc" gives "Length >= 4" and "abcd" passes.
    if (m_password->text().isEmpty())
        passwordProblem = QStringLiteral("Please enter a password");
    else if (m_password->text().size() < m_minimumPassword)
        passwordProblem = QStringLiteral("Length >= %1").arg(m_minimumPassword);
    showError(m_passwordError, passwordProblem);
    showError(m_privError, m_priv->currentIndex() < 0 ? QStringLiteral("Please choose a privilege") : QString());
    // The labels set above are the only record of the outcome, so this test must come after all
    // three showError() calls.
    if (!nameError().isEmpty() || !passwordError().isEmpty() || !privilegeError().isEmpty())
        return false;
    // Both results are stored before accept(), because whoever waits for the dialog reads them
    // once it has closed.
    m_account = {name, m_priv->currentData().toInt()};
    m_typedPassword = m_password->text();
    accept();
    return true;
}

// The device must not be null here, as the initialiser list already calls holdPolling() on it.
// Later it may go away while the dialog is open, which the QPointer in m_device notices.
ManageUsersDialog::ManageUsersDialog(MatrixDevice *device, QWidget *parent)
    : QDialog(parent), m_device(device), m_pollHold(device->holdPolling())
{
    setObjectName(QStringLiteral("manageUsersDialog"));
    setWindowTitle(QStringLiteral("Manage Users"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Manage Users"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget(scroll);
    m_rowsHolder = new QVBoxLayout(holder);
    // Without the top alignment a few rows would spread over the full height of the scroll area.
    m_rowsHolder->setAlignment(Qt::AlignTop);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("backButton"));
    // A QPushButton inside a QDialog is an auto-default button, which Enter can press. It is
    // switched off for each button of this dialog, so Enter does not close the list or start an
    // action on an account.
    back->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(back);
    buttons->addStretch();
    m_add = new QPushButton(QStringLiteral("Add a new user"), this);
    m_add->setObjectName(QStringLiteral("addUserButton"));
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this,
            [this] { detachShown(this, addUser(), QStringLiteral("Adding the account")); });
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    connect(device, &DeviceObject::changed, this, &ManageUsersDialog::draw);
    // The poll goes on as soon as the dialog is closed, not once it is deleted.
    connect(this, &QDialog::finished, this, [this] { m_pollHold.release(); });
    // The signal reports later changes only, so the first set of rows has to be drawn here.
    draw();
    resize(400, 440);
}

// Looked up at each use and not kept, because the device can go between two uses. Callers have to
// allow for null.
AccountManagement *ManageUsersDialog::accounts() const
{
    return m_device ? capability<AccountManagement>(m_device.data()) : nullptr;
}

// Replaces the whole set of rows. The old container is hidden at once but deleted later, since a
// draw can run inside the click of one of its own buttons, and deleting that button during its
// signal would crash.
void ManageUsersDialog::draw()
{
    if (m_rows) {
        m_rows->hide();
        m_rows->deleteLater();
    }
    // Created without a parent: addWidget() gives it to the holder. The explicit show() makes the
    // rows visible without waiting for the layout to do so on a later turn of the event loop.
    m_rows = new QWidget;
    m_rowsHolder->addWidget(m_rows);
    m_rows->show();
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    AccountManagement *management = accounts();
    if (!management)
        return;
    const QString loggedIn = management->loginUser();
    const QColor errorColour = colorScheme().error;
    for (const DeviceAccount &account : management->accounts()) {
        // Logged in as "ops", the rows of "admin" and "ops" get disabled buttons while "guest" can
        // be changed. Both comparisons respect case.
        const bool locked = account.name == QLatin1String("admin") || account.name == loggedIn;
        auto *row = new QHBoxLayout;
        auto *name = plainLabel(new QLabel(account.name, m_rows));
        name->setObjectName(QStringLiteral("userName"));
        row->addWidget(name, 1);
        auto *edit = new QPushButton(materialIcon(QStringLiteral("edit")), QString(), m_rows);
        // editButton() and deleteButton() find the buttons by these names, so the prefixes must
        // match the ones used there.
        edit->setObjectName(QStringLiteral("edit_") + account.name);
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setEnabled(!locked);
        edit->setAutoDefault(false);
        // The account is captured by value: the loop's reference ends with the loop, while the
        // click comes much later. The form therefore opens with the values as they were drawn.
        connect(edit, &QPushButton::clicked, this,
                [this, account] { detachShown(this, editUser(account), QStringLiteral("Changing the account")); });
        row->addWidget(edit);
        auto *remove = new QPushButton(materialIcon(QStringLiteral("delete"), locked ? Qt::gray : errorColour), QString(), m_rows);
        remove->setObjectName(QStringLiteral("delete_") + account.name);
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setEnabled(!locked);
        remove->setAutoDefault(false);
        const QString user = account.name;
        connect(remove, &QPushButton::clicked, this,
                [this, user] { detachShown(this, deleteUser(user), QStringLiteral("Deleting the account")); });
        row->addWidget(remove);
        rows->addLayout(row);
    }
}

QStringList ManageUsersDialog::userNames() const
{
    QStringList names;
    if (AccountManagement *management = accounts())
        for (const DeviceAccount &account : management->accounts())
            names << account.name;
    return names;
}

// Searches the current container only. Right after a draw the old buttons may still exist under
// the same names, and a search from the dialog could return one of those.
QPushButton *ManageUsersDialog::editButton(const QString &user) const
{
    return m_rows ? m_rows->findChild<QPushButton *>(QStringLiteral("edit_") + user) : nullptr;
}

QPushButton *ManageUsersDialog::deleteButton(const QString &user) const
{
    return m_rows ? m_rows->findChild<QPushButton *>(QStringLiteral("delete_") + user) : nullptr;
}

// Adds one account: checks the limit, waits for the form, sends the result and draws again. It
// ends quietly when the form is cancelled.
QCoro::Task<void> ManageUsersDialog::addUser()
{
    QPointer<ManageUsersDialog> self(this);
    AccountManagement *management = accounts();
    if (!management)
        co_return;
    // Tested before the form opens, so nobody fills it in for nothing: with a limit of 8, the
    // eighth account can be added and the ninth attempt gets the message.
    if (management->accounts().size() >= management->accountLimit()) {
        showNSnackbar(this, QStringLiteral("Maximum number of users reached"));
        co_return;
    }
    m_details = new UserDetailsDialog(UserDetailsDialog::Mode::add, {}, userNames(), this);
    m_details->setMinimumPasswordLength(accounts()->minimumPasswordLength());
    const int answer = co_await execAsync(m_details);
    // The order matters: self comes first because m_details and accounts() belong to this dialog
    // and may not be touched once it is gone. The form and the device are tested anew since either
    // may have vanished during the wait.
    if (!self || answer != QDialog::Accepted || !m_details || !accounts())
        co_return;
    // These copies live in the coroutine's frame and so last through the next wait, whatever
    // becomes of the form.
    const DeviceAccount account = m_details->account();
    const QString password = m_details->password();
    co_await runMatrixAction(self.data(), QStringLiteral("The account %1 was not added").arg(account.name),
                             accounts()->addAccount(account.name, password, account.privilege));
    if (self)
        draw();
}

// The account comes by value because a coroutine keeps only a copy safely; a reference could
// dangle after the first wait, when the rows and their captured accounts may have been replaced.
QCoro::Task<void> ManageUsersDialog::editUser(DeviceAccount account)
{
    QPointer<ManageUsersDialog> self(this);
    if (!accounts())
        co_return;
    m_details = new UserDetailsDialog(UserDetailsDialog::Mode::edit, account, {}, this);
    m_details->setMinimumPasswordLength(accounts()->minimumPasswordLength());
    const int answer = co_await execAsync(m_details);
    if (!self || answer != QDialog::Accepted || !m_details || !accounts())
        co_return;
    const DeviceAccount changed = m_details->account();
    const QString password = m_details->password();
    // The name comes from the original account, and only the password and privilege from the form.
    // The form never shows the old password and refuses an empty one, so each edit sends a newly
    // typed password.
    co_await runMatrixAction(self.data(), QStringLiteral("The account %1 was not changed").arg(account.name),
                             accounts()->editAccount(account.name, password, changed.privilege));
    if (self)
        draw();
}

// Needs no form, so the request goes out at once with the name captured when the row was drawn.
QCoro::Task<void> ManageUsersDialog::deleteUser(QString user)
{
    QPointer<ManageUsersDialog> self(this);
    if (!accounts())
        co_return;
    co_await runMatrixAction(self.data(), QStringLiteral("The account %1 was not deleted").arg(user),
                             accounts()->deleteAccount(user));
    if (self)
        draw();
}

} // namespace kelzo
