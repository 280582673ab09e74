/*
 * Lets an administrator list, add, edit and delete the accounts of a switch. The list dialog
 * rebuilds its rows from the account list in the device settings; its coroutines open the details
 * dialog, wait for it, and pass the checked fields to the device. The details dialog validates and
 * collects but sends nothing itself. Either the list dialog or the device can go away while a
 * coroutine waits, so both are watched through QPointer and tested again after a wait. A refused
 * change is reported in a message bar.
 */
#include "ui/devices/kv719/accounts_dialogs.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"
#include "ui/app/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

// Checked against the whole list, the built-in "admin" included when the switch reports it.
constexpr int kMaxUsers = 7;
constexpr int kMinPassword = 5;

// What the user reads when the switches did not take an account change.
QString refusedText(const QString &what)
{
    // `what` completes the sentence, so it starts with a bare verb: "delete the account guest"
    // reads "The switch did not delete the account guest."
    return QStringLiteral("The switch did not ") + what +
           QStringLiteral(". Nothing was changed; check that the switch is reachable and that you are logged in as an "
                          "administrator, then try again.");
}

// Returns a reference and not a copy, so the list must not be kept across a co_await, during which
// the settings may change. The callers here finish with it before they wait.
const Json &accountList(const Device &device)
{
    return arrayAt(device.settings, {"1", key(kAccountPath), "data", "users"});
}

QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    setTextRole(label, TextRole::error);
    // Hidden until submit() finds a problem; nameError() and passwordError() take the hidden state
    // to mean that there is none.
    label->hide();
    return label;
}

} // namespace

// Works in two modes. "add" starts with an empty, editable name and the Admin privilege; "edit"
// shows the given name, locked, and the privilege the account has. The password starts empty in
// both, so an edit needs one typed in too.
UserDetailsDialog::UserDetailsDialog(const QString &mode, const QString &name, const QString &priv, Device *device,
                                     QWidget *parent)
    : QDialog(parent), m_mode(mode), m_device(device)
{
    setObjectName(QStringLiteral("userDetailsDialog"));
    setWindowTitle(QStringLiteral("Enter user details"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Enter user details"), this);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    m_name = new QLineEdit(mode == QLatin1String("edit") ? name : QString(), this);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setEnabled(mode == QLatin1String("add"));
    layout->addWidget(m_name);
    m_nameError = errorLabel(this);
    layout->addWidget(m_nameError);
    m_password = new QLineEdit(this);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    m_passwordError = errorLabel(this);
    layout->addWidget(m_passwordError);
    m_priv = new QComboBox(this);
    m_priv->setAccessibleName(QStringLiteral("Privilege"));
    m_priv->addItem(QStringLiteral("User"), QStringLiteral("1"));
    m_priv->addItem(QStringLiteral("Admin"), QStringLiteral("15"));
    // The item data are strings, so `priv` must be the number as text: "15" finds Admin, and "7"
    // finds nothing and gives -1.
    const int start = m_priv->findData(mode == QLatin1String("edit") ? priv : QStringLiteral("15"));
    m_priv->setCurrentIndex(start); // a privilege outside the two choices shows none
    layout->addWidget(m_priv);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *submitButton = new QPushButton(QStringLiteral("Submit"), this);
    submitButton->setObjectName(QStringLiteral("submitButton"));
    // Enter in any field submits the account; Escape and Cancel discard it.
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(submitButton);
    layout->addLayout(buttons);
    resize(340, 260);
}

QString UserDetailsDialog::nameError() const
{
    // isHidden() tells whether the label itself was hidden, so the answer is also right while the
    // dialog is not on screen; isVisible() would be false then.
    return m_nameError->isHidden() ? QString() : m_nameError->text();
}

QString UserDetailsDialog::passwordError() const
{
    return m_passwordError->isHidden() ? QString() : m_passwordError->text();
}

// Checks both fields before it decides, so the user sees both problems at once. Returns true after
// closing the dialog as accepted; on false it stays open with what was typed.
bool UserDetailsDialog::submit()
{
    QString nameProblem;
    const QString name = m_name->text();
    if (name.isEmpty()) {
        nameProblem = QStringLiteral("Please enter a name");
    } else if (m_mode == QLatin1String("add") && m_device) {
        // Matters for a new account alone, as an edited one is in the list already. The comparison
        // is exact, so "Guest" and "guest" count as different names.
        for (const Json &entry : accountList(*m_device))
            if (memberText(entry, "user") == name)
                nameProblem = QStringLiteral("User already exists");
    }
    QString passwordProblem;
    // Empty is tested first to give it its own message; "abcd" with 4 characters is too short, and
    // "abcde" passes.
    if (m_password->text().isEmpty())
        passwordProblem = QStringLiteral("Please enter a password");
    else if (m_password->text().size() < kMinPassword)
        passwordProblem = QStringLiteral("Length >= 5");
    // Both labels are set on every attempt, which also clears a message whose problem has been
    // solved.
    m_nameError->setText(nameProblem);
    m_nameError->setVisible(!nameProblem.isEmpty());
    m_passwordError->setText(passwordProblem);
    m_passwordError->setVisible(!passwordProblem.isEmpty());
    // Without a selected privilege there would be no value to send, so that blocks the submit as
    // well.
    if (!nameProblem.isEmpty() || !passwordProblem.isEmpty() || m_priv->currentIndex() < 0)
        return false;
    // Filled before accept(), since the waiting coroutine reads it once the dialog closes. A
    // dialog that was cancelled leaves it empty, which the callers take as nothing to send.
    m_result = {{QStringLiteral("user"), name},
                {QStringLiteral("password"), m_password->text()},
                {QStringLiteral("confirmPassword"), QString()},
                {QStringLiteral("priv"), m_priv->currentData().toString()}};
    accept();
    return true;
}

// The device must exist here, as the initialiser already calls it; the later uses test for null.
// The poll hold is a member, so it is kept as long as the dialog exists.
ManageUsersAlertDialog::ManageUsersAlertDialog(Device *device, QWidget *parent)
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
    m_rowsHolder->setAlignment(Qt::AlignTop);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("Back"), this);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(back);
    buttons->addStretch();
    m_add = new QPushButton(QStringLiteral("Add a new user"), this);
    m_add->setObjectName(QStringLiteral("addUserButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { detachShown(this, addUser(), QStringLiteral("Adding the account")); });
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    // Redraws when the device announces a refresh, so changes from elsewhere reach the list as
    // well.
    connect(device, &DeviceObject::refreshChanged, this, &ManageUsersAlertDialog::draw);
    draw();
    resize(380, 420);
}

ManageUsersAlertDialog::~ManageUsersAlertDialog() = default;

// Throws the old rows away and builds new ones, so the buttons match the accounts as they are now.
// Without a device the list is left empty.
void ManageUsersAlertDialog::draw()
{
    if (m_rows) {
        // The old rows vanish at once but are deleted later, from the event loop, because a redraw
        // can follow from a click on one of their own buttons.
        m_rows->hide();
        m_rows->deleteLater();
    }
    m_rows = new QWidget;
    m_rowsHolder->addWidget(m_rows);
    m_rows->show();
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    if (!m_device)
        return;
    const QString loggedIn = m_device->item.username.value_or(QString());
    const QColor errorColour = colorScheme().error;
    for (const Json &entry : accountList(*m_device)) {
        const QString user = memberText(entry, "user");
        // Turned into text because the details dialog looks the privilege up among string item
        // data.
        const QString priv = QString::number(memberInt(entry, "priv"));
        // The "admin" account and the one in use can be neither edited nor deleted here, so the
        // user cannot remove the login this session works with. With no stored user name, the
        // first test still locks "admin".
        const bool locked = user == QLatin1String("admin") || user == loggedIn;
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(user, m_rows);
        name->setObjectName(QStringLiteral("userName"));
        row->addWidget(name, 1);
        auto *edit = new QPushButton(materialIcon(QStringLiteral("edit")), QString(), m_rows);
        // The user name is part of the object name, which is how editButton() and deleteButton()
        // find the row.
        edit->setObjectName(QStringLiteral("edit_") + user);
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setEnabled(!locked);
        // Captures copies of the name and privilege, because the list entry may have been replaced
        // by the time of the click.
        connect(edit, &QPushButton::clicked, this, [this, user, priv] { detachShown(this, editUser(user, priv), QStringLiteral("Changing the account")); });
        row->addWidget(edit);
        auto *remove = new QPushButton(materialIcon(QStringLiteral("delete"), errorColour), QString(), m_rows);
        remove->setObjectName(QStringLiteral("delete_") + user);
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setEnabled(!locked);
        connect(remove, &QPushButton::clicked, this, [this, user] { detachShown(this, deleteUser(user), QStringLiteral("Deleting the account")); });
        row->addWidget(remove);
        rows->addLayout(row);
    }
}

QStringList ManageUsersAlertDialog::userNames() const
{
    QStringList names;
    if (m_device)
        for (const Json &entry : accountList(*m_device))
            names << memberText(entry, "user");
    return names;
}

QPushButton *ManageUsersAlertDialog::editButton(const QString &user) const
{
    // Searches the current rows alone, so a button of old rows still waiting for deletion is not
    // returned. An unknown user gives null.
    return m_rows ? m_rows->findChild<QPushButton *>(QStringLiteral("edit_") + user) : nullptr;
}

QPushButton *ManageUsersAlertDialog::deleteButton(const QString &user) const
{
    return m_rows ? m_rows->findChild<QPushButton *>(QStringLiteral("delete_") + user) : nullptr;
}

// The name is taken by value, as a coroutine may outlive the caller's string; the same holds for
// the arguments of editUser().
QCoro::Task<void> ManageUsersAlertDialog::deleteUser(QString user)
{
    QPointer<ManageUsersAlertDialog> self(this);
    QPointer<Device> device = m_device;
    if (!device)
        co_return;
    const bool taken = co_await device->manageAccount(QStringLiteral("delete"), user);
    // `this` may be used after the wait only when `self` is still set.
    if (self && !taken)
        showNSnackbar(this, refusedText(QStringLiteral("delete the account ") + user));
    // Tested apart from the dialog, so the device is told to refresh even if the user has closed
    // the list meanwhile, and after a refusal too.
    if (device)
        device->bumpRefresh();
    if (self)
        draw();
}

// Asks for the new password and privilege, then sends them. It redraws after a cancel as well, as
// the account list may have changed while the details were open.
QCoro::Task<void> ManageUsersAlertDialog::editUser(QString user, QString priv)
{
    QPointer<ManageUsersAlertDialog> self(this);
    QPointer<Device> device = m_device;
    if (!device)
        co_return;
    m_details = new UserDetailsDialog(QStringLiteral("edit"), user, priv, device, this);
    const int answer = co_await execAsync(m_details);
    // The details dialog can stay open for long, so both ends are tested before anything is sent.
    if (!self || !device)
        co_return;
    if (answer == QDialog::Accepted) {
        // The details dialog may itself be gone by now; an empty map then skips the change.
        const QMap<QString, QString> result = m_details ? m_details->result() : QMap<QString, QString>();
        if (!result.isEmpty()) {
            // Uses the name the row was built with, not the one in the result, as an edit cannot
            // rename an account.
            const bool taken = co_await device->manageAccount(QStringLiteral("edit"), user,
                                                              result.value(QStringLiteral("password")),
                                                              result.value(QStringLiteral("priv")));
            if (self && !taken)
                showNSnackbar(this, refusedText(QStringLiteral("change the account ") + user));
        }
    }
    if (self)
        draw();
}

QCoro::Task<void> ManageUsersAlertDialog::addUser()
{
    QPointer<ManageUsersAlertDialog> self(this);
    QPointer<Device> device = m_device;
    if (!device)
        co_return;
    // Refused before the details dialog opens, so nobody fills in a form for nothing: with 6
    // accounts a seventh can be added, with 7 the message appears.
    if (accountList(*device).size() >= kMaxUsers) {
        showNSnackbar(this, QStringLiteral("Maximum number of users reached"));
        co_return;
    }
    m_details = new UserDetailsDialog(QStringLiteral("add"), QString(), QString(), device, this);
    const int answer = co_await execAsync(m_details);
    if (!self || !device)
        co_return;
    if (answer == QDialog::Accepted) {
        const QMap<QString, QString> result = m_details ? m_details->result() : QMap<QString, QString>();
        if (!result.isEmpty()) {
            // Here the name comes from the result, since the user has just typed it; submit() has
            // made sure it is not empty and was not in the list.
            const QString user = result.value(QStringLiteral("user"));
            const bool taken = co_await device->manageAccount(QStringLiteral("add"), user,
                                                              result.value(QStringLiteral("password")),
                                                              result.value(QStringLiteral("priv")));
            if (self && !taken)
                showNSnackbar(this, refusedText(QStringLiteral("add the account ") + user));
        }
    }
    if (self)
        draw();
}

} // namespace kelzo::kv719
