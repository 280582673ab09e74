/*
 * Lists the HTTP connections of a manager as expandable cards and opens small dialogs to add,
 * inspect, authenticate or remove them. The manager holds the live state; `saveToLayout` passes
 * its metadata to the caller's callback for the layout. Adding, removing and changing credentials
 * or the macro keep one order: act on the manager, save, then `reload` the cards. No card outlives
 * a reload, so the handlers carry host and port by value and `m_expanded` remembers the open cards
 * by key. The manager is held through a guarded pointer and tested before it is used.
 */
#include "ui/layout/settings/http_sessions_dialog.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "ui/base/theme.h"
#include "ui/layout/settings/settings_dialog_frame.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QAbstractButton>
#include <QDebug>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkCookie>
#include <QPushButton>
#include <QToolButton>

namespace kelzo::layout {

namespace {

// A small question over the sessions dialog: its title, a column for the
// caller's contents and, added by the caller, the buttons.
QDialog *smallDialog(QWidget *parent, const QString &objectName, const QString &title, QVBoxLayout **column)
{
    // The dialog is only built here: the caller fills it, connects its signals and calls `open`.
    // It deletes itself on closing, so its pointer and those of its fields are good only within
    // handlers that run before that.
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *column = addSettingsColumn(dialog, objectName, QMargins(24, 20, 24, 16), 10);
    addSettingsHeading(dialog, *column, title);
    return dialog;
}

// A question whose answer cannot be taken back: Cancel is the default, the
// destructive button accepts.
QDialog *confirmDialog(QWidget *parent, const QString &objectName, const QString &title, const QString &text,
                       const QString &confirmText, const QString &confirmName)
{
    QVBoxLayout *column = nullptr;
    QDialog *dialog = smallDialog(parent, objectName, title, &column);
    auto *label = new QLabel(text, dialog);
    label->setWordWrap(true);
    label->setMinimumWidth(320);
    column->addWidget(label);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *cancel = addSettingsButton(dialog, row, QStringLiteral("Cancel"), QStringLiteral("cancelButton"));
    QPushButton *confirm = addSettingsButton(dialog, row, confirmText, confirmName);
    makeSafeChoiceDefault(cancel, confirm);
    column->addLayout(row);
    // Both buttons are wired here, so a caller needs only a handler for `accepted`; Cancel just
    // closes the question.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QLabel *chip(QWidget *parent, const QString &text, ChipTone tone, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    setChipTone(label, tone);
    return label;
}

} // namespace

// 50 characters pass unchanged; 51 become the first 50 and three dots, 53 in all.
QString shortCookieValue(const QString &value)
{
    return value.size() > 50 ? value.left(50) + QStringLiteral("...") : value;
}

HttpSessionsDialog::HttpSessionsDialog(HttpConnectionManager &manager, std::shared_ptr<const LayoutModel> layout,
                                       std::function<void(Json)> saveToLayout, QWidget *parent)
    : QDialog(parent)
    , m_manager(&manager)
    , m_layout(std::move(layout))
    , m_saveToLayout(std::move(saveToLayout))
{
    QVBoxLayout *column = addSettingsColumn(this, QStringLiteral("httpSessionsDialog"), QMargins(20, 16, 20, 16), 12);
    // The helper returns the closing button but not its row, so the row is fetched as the column's
    // last item. Nothing may be added to the column between these two steps.
    QToolButton *close = addSettingsTitleRow(this, column, QStringLiteral("HTTP Sessions"), false);
    // The add button stands between the title and the closing button.
    auto *titleRow = qobject_cast<QBoxLayout *>(column->itemAt(column->count() - 1)->layout());
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(materialIcon(QStringLiteral("add")));
    m_add->setToolTip(QStringLiteral("Add Connection"));
    m_add->setAccessibleName(m_add->toolTip());
    setButtonKind(m_add, ButtonKind::bare);
    // Inserting at the index of `close` moves that button one place on, which puts the new one
    // just before it.
    if (titleRow)
        titleRow->insertWidget(titleRow->indexOf(close), m_add);

    const SettingsList list = addSettingsList(this, column, QStringLiteral("sessionList"));
    m_listHost = list.host;
    m_list = list.rows;

    auto *footer = new QHBoxLayout;
    m_clearAll = addSettingsButton(this, footer, QStringLiteral("Clear All HTTP Sessions"),
                                 QStringLiteral("clearAllButton"));
    setButtonKind(m_clearAll, ButtonKind::destructive);
    footer->addStretch(1);
    m_done = addDoneButton(this, footer);
    column->addLayout(footer);

    connect(m_add, &QToolButton::clicked, this, &HttpSessionsDialog::openAdd);
    connect(m_clearAll, &QPushButton::clicked, this, &HttpSessionsDialog::confirmClearAll);
    // Changes made to the manager from elsewhere reach the list this way. A slot here that also
    // calls `reload` may build the list twice; the result is the same, as each run starts from the
    // manager's current state.
    connect(&manager, &HttpConnectionManager::changed, this, &HttpSessionsDialog::reload);
    // This ends only the manager's signals. A credential change still under way when the dialog
    // closes can call `reload` afterwards, as long as the object exists.
    connect(this, &QDialog::finished, this, [this] {
        if (m_manager)
            m_manager->disconnect(this);
    });
    reload();
    fitSettingsDialog(this, 600, 500, 0.85);
    resize(maximumSize());
}

// The property marks a card, not the name, because the empty state stands in the same layout and
// has a name too. The keys come in the order in which the cards are shown.
QStringList HttpSessionsDialog::cardKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *widget = m_list->itemAt(i)->widget(); widget && widget->property("sessionCard").toBool())
            keys << widget->objectName();
    return keys;
}

// Takes a key as `cardKeys` gives it and returns null when there is no such card. Only direct
// children count, so nothing inside a card can be taken for one.
QWidget *HttpSessionsDialog::card(const QString &key) const
{
    return m_listHost->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly);
}

// The whole card is searched, so a button's name has to be unique only within its card. Null when
// either the card or the button is missing.
QAbstractButton *HttpSessionsDialog::cardButton(const QString &key, const QString &name) const
{
    QWidget *widget = card(key);
    return widget ? widget->findChild<QAbstractButton *>(name) : nullptr;
}

void HttpSessionsDialog::reload()
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
        // The widget lives on as a child of `m_listHost` until the event loop deletes it. Without
        // its key as a name, `card` cannot find it in place of the new card for the same
        // connection.
        if (QWidget *widget = item->widget()) {
            // A card's own button may be the one that asked for this.
            widget->setObjectName(QString());
            widget->setProperty("sessionCard", false);
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A manager that is gone reads as one without connections, so the dialog falls back to the
    // empty state.
    const QMap<QString, HttpConnectionStatus> statuses =
        m_manager ? m_manager->getConnectionStatuses() : QMap<QString, HttpConnectionStatus>();
    // Without sessions there is nothing to clear, so the button is hidden rather than left to open
    // a pointless question.
    m_clearAll->setVisible(!statuses.isEmpty());
    if (statuses.isEmpty()) {
        auto *empty = new QWidget(m_listHost);
        empty->setObjectName(QStringLiteral("emptyState"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setAlignment(Qt::AlignCenter);
        auto *icon = new QLabel(empty);
        icon->setPixmap(materialIconPixmap(QStringLiteral("http"), 48, colorScheme().onSurfaceVariant));
        icon->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(QStringLiteral("No HTTP sessions configured"), empty);
        text->setAlignment(Qt::AlignCenter);
        setTextRole(text, TextRole::body);
        auto *hint = new QLabel(QStringLiteral("Add a connection to configure cookies and auth"), empty);
        hint->setAlignment(Qt::AlignCenter);
        setTextRole(hint, TextRole::small);
        emptyColumn->addWidget(icon);
        emptyColumn->addWidget(text);
        emptyColumn->addWidget(hint);
        m_list->addWidget(empty, 1);
        empty->show();
        return;
    }
    for (const HttpConnectionStatus &status : statuses)
        addCard(status);
    // Takes up the spare height, so that a few cards stay together at the top.
    m_list->addStretch(1);
    // Widgets created under a visible parent start hidden, and the layout would show them only
    // from the event loop. Showing them here makes the new list complete when `reload` returns.
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *widget = m_list->itemAt(i)->widget())
            widget->show();
}

// An id that matches no macro of the layout reads the same as no id at all. If several macros
// share the id, the first one gives the name.
QString HttpSessionsDialog::macroName(const std::optional<QString> &id) const
{
    if (!id || !m_layout)
        return QStringLiteral("Not set");
    for (const LayoutMacro &macro : m_layout->macros)
        if (macro.id == *id)
            return macro.name;
    return QStringLiteral("Not set");
}

void HttpSessionsDialog::addCard(const HttpConnectionStatus &status)
{
    // The key is both the card's object name and its entry in `m_expanded`, so a rebuilt card
    // finds its earlier state.
    const QString key = HttpConnectionManager::connectionKey(status.host, status.port);
    // Copied for the click handlers, which run when `status` no longer exists.
    const QString host = status.host;
    const int port = status.port;
    const ColorScheme colors = colorScheme();
    auto *card = new QFrame(m_listHost);
    card->setObjectName(key);
    card->setProperty("sessionCard", true);
    setCard(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *lock = new QLabel(card);
    lock->setObjectName(QStringLiteral("lockIcon"));
    lock->setPixmap(status.hasBasicAuth ? materialIconPixmap(QStringLiteral("lock"), 22, colors.success)
                                        : materialIconPixmap(QStringLiteral("lock_open"), 22, colors.outline));
    head->addWidget(lock);
    auto *title = new QLabel(host + QLatin1Char(':') + QString::number(port), card);
    title->setObjectName(QStringLiteral("cardTitle"));
    setTextRole(title, TextRole::strong);
    head->addWidget(title, 1);
    head->addWidget(chip(card, QStringLiteral("Cookies: %1").arg(status.cookieCount),
                         status.cookieCount > 0 ? ChipTone::primary : ChipTone::neutral, QStringLiteral("cookiesChip")));
    if (status.hasBasicAuth)
        head->addWidget(chip(card, QStringLiteral("Basic Auth"), ChipTone::primary, QStringLiteral("authChip")));
    // The chip goes by the manager's flag alone, while the details line below looks up the macro's
    // name. The two can differ when the id matches no macro in the layout.
    if (status.hasReauthMacro)
        head->addWidget(chip(card, QStringLiteral("Reauth"), ChipTone::neutral, QStringLiteral("reauthChip")));
    auto *expand = new QToolButton(card);
    expand->setObjectName(QStringLiteral("expand"));
    expand->setCheckable(true);
    // Brings back the state from before a reload, so a card the user opened does not fold up when
    // the manager changes.
    expand->setChecked(m_expanded.contains(key));
    expand->setIcon(materialIcon(expand->isChecked() ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    expand->setToolTip(QStringLiteral("Details"));
    expand->setAccessibleName(expand->toolTip());
    setButtonKind(expand, ButtonKind::bare);
    head->addWidget(expand);
    column->addLayout(head);

    auto *details = new QWidget(card);
    details->setObjectName(QStringLiteral("details"));
    auto *grid = new QVBoxLayout(details);
    grid->setContentsMargins(32, 0, 0, 0);
    grid->setSpacing(4);
    // Adds one line to the details and returns its row, so that `button` can append to it. The
    // label takes the stretch, which moves the buttons to the right edge.
    const auto line = [&](const QString &text, const QString &labelName) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(text, details);
        label->setObjectName(labelName);
        setTextRole(label, TextRole::body);
        row->addWidget(label, 1);
        grid->addLayout(row);
        return row;
    };
    const auto button = [&](QHBoxLayout *row, const QString &text, const QString &name) {
        auto *b = new QPushButton(text, details);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of them, Remove included.
        b->setAutoDefault(false);
        setButtonKind(b, ButtonKind::compact);
        row->addWidget(b);
        return b;
    };
    QHBoxLayout *cookies = line(QStringLiteral("Cookies: %1").arg(status.cookieCount), QStringLiteral("cookiesLine"));
    QPushButton *view = button(cookies, QStringLiteral("View"), QStringLiteral("viewCookies"));
    QPushButton *clear = button(cookies, QStringLiteral("Clear"), QStringLiteral("clearCookies"));
    QHBoxLayout *auth = line(QStringLiteral("Basic Auth: ") + (status.hasBasicAuth ? QStringLiteral("Configured")
                                                                                    : QStringLiteral("Not set")),
                             QStringLiteral("authLine"));
    QPushButton *editAuth = button(auth, QStringLiteral("Edit"), QStringLiteral("editAuth"));
    QHBoxLayout *reauth = line(QStringLiteral("Reauth Macro: ") + macroName(status.reauthMacroId),
                               QStringLiteral("reauthLine"));
    QPushButton *editReauth = button(reauth, QStringLiteral("Edit"), QStringLiteral("editReauth"));
    auto *removeRow = new QHBoxLayout;
    removeRow->addStretch(1);
    grid->addLayout(removeRow);
    QPushButton *remove = button(removeRow, QStringLiteral("Remove"), QStringLiteral("remove"));
    setButtonKind(remove, ButtonKind::destructive);
    // Set directly because the `toggled` handler is connected only below and so did not see the
    // `setChecked` above.
    details->setVisible(expand->isChecked());
    column->addWidget(details);

    // The captured pointers hold for as long as this can run: `expand` is the sender, and
    // `details` belongs to the same card.
    connect(expand, &QToolButton::toggled, this, [this, key, expand, details](bool on) {
        if (on)
            m_expanded.insert(key);
        else
            m_expanded.remove(key);
        expand->setIcon(materialIcon(on ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
        details->setVisible(on);
    });
    connect(view, &QPushButton::clicked, this, [this, host, port] { openCookies(host, port); });
    // Acts at once, without a question, and does not call `saveToLayout`, unlike the other changes
    // made from a card.
    connect(clear, &QPushButton::clicked, this, [this, host, port] {
        if (!m_manager)
            return;
        m_manager->clearCookies(host, port);
        reload();
        showNSnackbar(parentWidget() ? parentWidget() : this,
                      QStringLiteral("Cookies cleared for ") + host + QLatin1Char(':') + QString::number(port));
    });
    connect(editAuth, &QPushButton::clicked, this, [this, host, port] { openBasicAuth(host, port); });
    connect(editReauth, &QPushButton::clicked, this, [this, host, port] { openReauth(host, port); });
    connect(remove, &QPushButton::clicked, this, [this, host, port] { confirmRemove(host, port); });
    m_list->addWidget(card);
}

// True means that nothing failed, which includes having no layout, callback or manager to write
// with. False follows an exception, after the user was told. The manager keeps its change in both
// cases; the callers go on to `reload`, so the cards show the manager's state even when the layout
// did not take it.
bool HttpSessionsDialog::saveToLayout()
{
    if (!m_layout || !m_saveToLayout || !m_manager)
        return true;
    // Called from the dialog's slots: a layout that refuses the write (one no
    // reader accepts) must not end the program.
    try {
        m_saveToLayout(m_manager->toMetadata());
        return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("HTTP Sessions: the configuration was not written into the layout: ")
                                    + errorText(error);
        showAdvice(parentWidget() ? parentWidget() : this,
                   QStringLiteral("The HTTP sessions were not saved into the layout: %1 Repair the layout with "
                                  "\"Layout recovery…\" in the menu, then make the change again.")
                       .arg(errorText(error)));
        return false;
    }
}

void HttpSessionsDialog::openAdd()
{
    QVBoxLayout *column = nullptr;
    QDialog *dialog = smallDialog(this, QStringLiteral("addConnectionDialog"), QStringLiteral("Add HTTP Connection"),
                                  &column);
    auto *form = new QFormLayout;
    auto *host = new QLineEdit(dialog);
    host->setObjectName(QStringLiteral("hostField"));
    host->setPlaceholderText(QStringLiteral("Example: 192.168.1.100"));
    host->setMinimumWidth(260);
    auto *port = new QLineEdit(QStringLiteral("80"), dialog);
    port->setObjectName(QStringLiteral("portField"));
    // Only a hint for on-screen keyboards; it does not stop other input, so the number is checked
    // when Add is clicked.
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    port->setToolTip(QStringLiteral("Prefilled with 80; change if needed"));
    form->addRow(QStringLiteral("Host"), host);
    form->addRow(QString(), refusalNote(host, dialog));
    form->addRow(QStringLiteral("Port"), port);
    form->addRow(QString(), refusalNote(port, dialog));
    column->addLayout(form);
    auto *hint = new QLabel(QStringLiteral("Prefilled with 80; change if needed"), dialog);
    setTextRole(hint, TextRole::hint);
    column->addWidget(hint);
    const CancelAcceptRow buttons =
        addCancelAcceptRow(dialog, column, QStringLiteral("Add"), QStringLiteral("addButton"));
    // A port that is no port, or a host left empty, keeps the dialog open
    // and says what to write.
    connect(buttons.accept, &QPushButton::clicked, dialog, [this, dialog, host, port] {
        // Both fields are read before the return below, so one click with an empty host and a bad
        // port has both judged.
        const QString name = host->text().trimmed();
        markRefused(host, name.isEmpty() ? QStringLiteral("Write the host, such as 192.168.1.100") : QString());
        // Port 0 and port 65536 lie just outside the bounds and give no number.
        const std::optional<qint64> number = readWholeNumberField(port, 1, 65535);
        // The second look is asked for last, so it is reached only when the host and the port are
        // both usable.
        if (name.isEmpty() || !number || holdsForASecondLook({port}, QStringLiteral("Add")))
            return;
        dialog->accept();
        if (!m_manager)
            return;
        // The bounds above let no number over 65535 through, so the cast to int loses nothing.
        m_manager->getOrCreateConnection(name, int(*number));
        saveToLayout();
        reload();
    });
    dialog->open();
}

void HttpSessionsDialog::openCookies(const QString &host, int port)
{
    // Nothing opens over a sessions dialog that is not on the screen.
    if (!m_manager || !isVisible())
        return;
    // The list is a snapshot: cookies that arrive or go while it is open do not change it.
    const QList<QNetworkCookie> cookies = m_manager->getCookies(host, port);
    QVBoxLayout *column = nullptr;
    QDialog *dialog = smallDialog(this, QStringLiteral("cookiesDialog"),
                                  QStringLiteral("Cookies for ") + host + QLatin1Char(':') + QString::number(port),
                                  &column);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("cookieList"));
    if (cookies.isEmpty())
        list->addItem(QStringLiteral("No cookies"));
    for (const QNetworkCookie &cookie : cookies) {
        // Each cookie is one item of two or three lines: the name, the shortened value and, for a
        // cookie that is not a session cookie, its expiry. A session cookie has no expiration date
        // to show.
        QString text = QString::fromUtf8(cookie.name()) + QLatin1Char('\n')
                       + shortCookieValue(QString::fromUtf8(cookie.value()));
        if (!cookie.isSessionCookie())
            text += QStringLiteral("\nExpires: ") + cookie.expirationDate().toString(Qt::ISODate);
        list->addItem(text);
    }
    column->addWidget(list, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *done = addSettingsButton(dialog, row, QStringLiteral("Done"), QStringLiteral("doneButton"));
    done->setDefault(true);
    column->addLayout(row);
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->resize(400, 300);
    dialog->open();
}

void HttpSessionsDialog::openBasicAuth(const QString &host, int port)
{
    if (!m_manager)
        return;
    const std::optional<HttpConnectionConfig> config = m_manager->getConfig(host, port);
    QVBoxLayout *column = nullptr;
    QDialog *dialog = smallDialog(this, QStringLiteral("basicAuthDialog"),
                                  QStringLiteral("Basic Auth for ") + host + QLatin1Char(':') + QString::number(port),
                                  &column);
    auto *form = new QFormLayout;
    // The fields start from the stored configuration, or empty when there is none.
    auto *user = new QLineEdit(config ? config->basicAuthUsername.value_or(QString()) : QString(), dialog);
    user->setObjectName(QStringLiteral("usernameField"));
    user->setMinimumWidth(260);
    auto *password = new QLineEdit(config ? config->basicAuthPassword.value_or(QString()) : QString(), dialog);
    password->setObjectName(QStringLiteral("passwordField"));
    // The stored password is in the field, only masked, so Save after a change of the username
    // alone passes on the same password.
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Username"), user);
    form->addRow(QStringLiteral("Password"), password);
    column->addLayout(form);
    const CancelAcceptRow buttons =
        addCancelAcceptRow(dialog, column, QStringLiteral("Save"), QStringLiteral("saveButton"));
    QPushButton *clear =
        addSettingsButton(dialog, buttons.row, QStringLiteral("Clear"), QStringLiteral("clearButton"), 0);
    // Closes with Rejected although something was changed: with Accepted the handler below would
    // run as well and store the fields' text right after the clearing.
    connect(clear, &QPushButton::clicked, dialog, [this, dialog, host, port] {
        detach(applyBasicAuth(host, port, std::nullopt, std::nullopt), QStringLiteral("Clearing HTTP credentials"));
        dialog->done(QDialog::Rejected);
    });
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    // A blank username clears the credentials, whatever the password field holds. The username is
    // trimmed but the password is not, since spaces can be part of it. Both are read here, while
    // the dialog still exists; the task gets copies.
    connect(dialog, &QDialog::accepted, this, [this, host, port, user, password] {
        const QString name = user->text().trimmed();
        if (name.isEmpty())
            detach(applyBasicAuth(host, port, std::nullopt, std::nullopt), QStringLiteral("Clearing HTTP credentials"));
        else
            detach(applyBasicAuth(host, port, name, password->text()), QStringLiteral("Storing HTTP credentials"));
    });
    dialog->open();
}

// Sets the credentials, or clears them when both are none, then saves and redraws. The parameters
// are values because the coroutine goes on after its caller has returned, when references to the
// caller's variables would dangle.
QCoro::Task<> HttpSessionsDialog::applyBasicAuth(QString host, int port, std::optional<QString> user,
                                                 std::optional<QString> password)
{
    // The dialog may be destroyed during the wait, so a guarded pointer on the coroutine's own
    // frame tells whether `this` still exists. The manager is copied for the same reason.
    const QPointer<HttpSessionsDialog> self(this);
    const QPointer<HttpConnectionManager> manager = m_manager;
    if (!manager)
        co_return;
    // The layout's copy is written only once the password is in the secret
    // store: writing it makes the page load the configurations again, and
    // the password is read back from there.
    const bool stored = co_await manager->setBasicAuth(host, port, std::move(user), std::move(password));
    // After the wait no member may be touched before this test.
    if (!self)
        co_return;
    saveToLayout();
    reload();
    // A failed store has not stopped the saving and the reload above; it only adds this message.
    if (!stored)
        showNSnackbar(parentWidget() ? parentWidget() : this,
                      QStringLiteral("The password could not be stored; it is kept until the application closes"));
}

void HttpSessionsDialog::openReauth(const QString &host, int port)
{
    if (!m_manager)
        return;
    const std::optional<QString> current = m_manager->getReauthMacroId(host, port);
    QVBoxLayout *column = nullptr;
    QDialog *dialog = smallDialog(this, QStringLiteral("reauthDialog"),
                                  QStringLiteral("Reauth Macro for ") + host + QLatin1Char(':') + QString::number(port),
                                  &column);
    auto *intro = new QLabel(QStringLiteral("Select a macro to run when authentication fails (401/403):"), dialog);
    intro->setWordWrap(true);
    column->addWidget(intro);
    // Stays null when the layout has no macros; the handler for Save tests for that.
    QComboBox *choice = nullptr;
    if (m_layout && !m_layout->macros.isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("Reauth Macro"), dialog);
        setTextRole(caption, TextRole::fieldCaption);
        column->addWidget(caption);
        choice = new QComboBox(dialog);
        choice->setObjectName(QStringLiteral("macroChoice"));
        // "None" is the first item and carries an empty id, which the handler below turns into no
        // macro.
        choice->addItem(QStringLiteral("None"), QString());
        for (const LayoutMacro &macro : m_layout->macros)
            choice->addItem(macro.name, macro.id);
        // `findData` gives -1 for an id that is not in the list, and the next line turns that into
        // 0, "None". With macros a and b and b registered, the items are None, a, b and the index
        // is 2.
        const int index = current ? choice->findData(*current) : 0;
        choice->setCurrentIndex(std::max(0, index));
        column->addWidget(choice);
    } else {
        auto *none = new QLabel(QStringLiteral("No macros available. Create a macro in the layout first."), dialog);
        none->setObjectName(QStringLiteral("noMacrosText"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
    auto *note = new QLabel(QStringLiteral("The macro should contain HTTP commands that perform login/authentication. "
                                           "Cookies from successful requests will be stored for this connection."),
                            dialog);
    note->setWordWrap(true);
    note->setMinimumWidth(320);
    setTextRole(note, TextRole::small);
    column->addWidget(note);
    const CancelAcceptRow buttons =
        addCancelAcceptRow(dialog, column, QStringLiteral("Save"), QStringLiteral("saveButton"));
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, this, [this, host, port, choice] {
        if (!m_manager)
            return;
        // Without a choice the id is empty, just as for "None", so Save clears the registered
        // macro in both cases.
        const QString id = choice ? choice->currentData().toString() : QString();
        m_manager->setReauthMacroId(host, port, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        saveToLayout();
        reload();
    });
    dialog->open();
}

void HttpSessionsDialog::confirmRemove(const QString &host, int port)
{
    QDialog *dialog =
        confirmDialog(this, QStringLiteral("removeDialog"), QStringLiteral("Remove Connection"),
                      QStringLiteral("Remove all data for ") + host + QLatin1Char(':') + QString::number(port)
                          + QStringLiteral("? This will clear cookies, auth, and reauth configuration."),
                      QStringLiteral("Remove"), QStringLiteral("removeButton"));
    // The manager is tested when the answer comes, not when the question opens, because it may go
    // in between.
    connect(dialog, &QDialog::accepted, this, [this, host, port] {
        if (!m_manager)
            return;
        m_manager->removeConnection(host, port);
        // Saving after the removal takes the connection out of the layout's copy too; without this
        // step the old entry would stay there.
        saveToLayout();
        reload();
    });
    dialog->open();
}

// Asks once for all connections, then empties the manager. The save that follows writes the
// emptied state into the layout, and `reload` ends in the empty state with the clearing button
// hidden.
void HttpSessionsDialog::confirmClearAll()
{
    QDialog *dialog = confirmDialog(
        this, QStringLiteral("clearAllDialog"), QStringLiteral("Clear All HTTP Sessions"),
        QStringLiteral("Remove all HTTP session data? This will clear all cookies, auth, and reauth configurations."),
        QStringLiteral("Clear All"), QStringLiteral("clearAllButton"));
    connect(dialog, &QDialog::accepted, this, [this] {
        if (!m_manager)
            return;
        m_manager->closeAll();
        saveToLayout();
        reload();
    });
    dialog->open();
}

} // namespace kelzo::layout
