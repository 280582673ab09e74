/*
 * Shows and edits how the MCP server listens, switches it on and off, and copies a ready client
 * configuration to the clipboard. load() fills the members and fields from the stored settings;
 * typed port and login reach the members through persistFormFields, while the address chips change
 * theirs at once. Switching, saving and resetting each set m_busy, store their values, restart the
 * server through the starter and finish in showOutcome, which frees the section and emits
 * operationEnded. These coroutines can outlive the widget, so they hold a QPointer to it, test it
 * after a wait before using members, and otherwise work on the AppContext.
 */
#include "ui/settings/mcp_settings_section.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/data/app_data.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_starter.h"
#include "core/common/json.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/base/popup_menu.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/number_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo {

namespace {

// Put at the head of the candidate addresses by load(), and left out of the copy choices where
// another address exists.
const QString kLoopback = QStringLiteral("127.0.0.1");

} // namespace

// Builds the whole card once and makes the connections. It reads no stored settings: load() has to
// run before the form holds values, and refresh() keeps the form hidden while m_loading is set.
McpSettingsSection::McpSettingsSection(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("mcpSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("AI assistant (MCP)"), this);
    setTextRole(title, TextRole::section);
    layout->addWidget(title);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("mcpCard"));
    setCard(card);
    auto *cardLayout = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    auto *robot = new QLabel(card);
    robot->setPixmap(materialIconPixmap(QStringLiteral("smart_toy"), 24, colorScheme().primary, devicePixelRatioF()));
    head->addWidget(robot);
    m_switch = new ToggleSwitch(QStringLiteral("MCP server"), card);
    m_switch->setObjectName(QStringLiteral("mcpSwitch"));
    head->addWidget(m_switch);
    m_status = new QLabel(card);
    m_status->setObjectName(QStringLiteral("mcpStatusChip"));
    head->addWidget(m_status);
    head->addStretch();
    m_help = new QToolButton(card);
    m_help->setObjectName(QStringLiteral("mcpHelpButton"));
    m_help->setIcon(materialIcon(QStringLiteral("help_outline")));
    m_help->setToolTip(QStringLiteral("How to connect"));
    m_help->setAutoRaise(true);
    head->addWidget(m_help);
    cardLayout->addLayout(head);
    auto *description = new QLabel(QStringLiteral("AI tools on this network can build and edit layouts here."), card);
    description->setWordWrap(true);
    setTextRole(description, TextRole::muted);
    cardLayout->addWidget(description);
    // The text is fixed; refresh() shows it while the server is switched on but not listening.
    m_detail = new QLabel(
        QStringLiteral("Marked on, but not reachable yet — check port/network, then toggle or Save & restart."), card);
    m_detail->setObjectName(QStringLiteral("mcpStatusDetail"));
    m_detail->setWordWrap(true);
    setTextRole(m_detail, TextRole::error);
    cardLayout->addWidget(m_detail);

    m_form = new QWidget(card);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    auto *fields = new QHBoxLayout;
    m_portField = new QLineEdit(m_form);
    m_portField->setObjectName(QStringLiteral("mcpPortField"));
    m_portField->setPlaceholderText(QStringLiteral("Port"));
    // Limits typing to at most five digits but not to the port range: 99999 and an empty field
    // both pass here, and the range is checked when the field is read.
    m_portField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_portField));
    m_portField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_portField->setMinimumWidth(96);
    m_portField->setMaximumWidth(120);
    m_userField = new QLineEdit(m_form);
    m_userField->setObjectName(QStringLiteral("mcpUserField"));
    m_userField->setPlaceholderText(QStringLiteral("Username"));
    m_passwordField = new QLineEdit(m_form);
    m_passwordField->setObjectName(QStringLiteral("mcpPasswordField"));
    m_passwordField->setPlaceholderText(QStringLiteral("Password"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_eye = new QToolButton(m_form);
    m_eye->setObjectName(QStringLiteral("mcpShowPasswordButton"));
    m_eye->setCheckable(true);
    m_eye->setIcon(materialIcon(QStringLiteral("visibility")));
    m_eye->setToolTip(QStringLiteral("Show password"));
    fields->addWidget(labelledField(QStringLiteral("Port"), m_portField, m_form));
    fields->addWidget(labelledField(QStringLiteral("Username"), m_userField, m_form), 2);
    fields->addWidget(labelledField(QStringLiteral("Password"), m_passwordField, m_form), 3);
    fields->addWidget(m_eye, 0, Qt::AlignBottom);
    form->addLayout(fields);
    // Where the password is kept, and why when it is not where one expects.
    m_secretsNote = new QLabel(m_form);
    m_secretsNote->setObjectName(QStringLiteral("secretsPlaceNote"));
    // The note comes from the secret store as ordinary text; plain format keeps Qt from reading
    // anything in it as markup.
    m_secretsNote->setTextFormat(Qt::PlainText);
    m_secretsNote->setWordWrap(true);
    setTextRole(m_secretsNote, TextRole::muted);
    form->addWidget(m_secretsNote);
    auto *bindCaption = new QLabel(QStringLiteral("Bind addresses"), m_form);
    bindCaption->setProperty("role", QStringLiteral("fieldLabel"));
    form->addWidget(bindCaption);
    m_chips = new QWidget(m_form);
    m_chips->setObjectName(QStringLiteral("mcpBindChips"));
    // One chip per address of this machine: a machine with many interfaces
    // (VPNs, bridges) wraps them into further rows instead of squeezing them.
    auto *chipRows = new FlowLayout(m_chips);
    chipRows->setSpacings(8, 8);
    chipRows->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_chips);
    m_bindAllWarning = new QLabel(QStringLiteral("Listening on all interfaces: every network this machine is on can "
                                                 "reach the server. Choose an address to limit it."),
                                  m_form);
    m_bindAllWarning->setObjectName(QStringLiteral("mcpBindAllWarning"));
    m_bindAllWarning->setWordWrap(true);
    setTextRole(m_bindAllWarning, TextRole::error);
    form->addWidget(m_bindAllWarning);
    auto *actions = new QHBoxLayout;
    // The doubled ampersand shows as one; a single one would be taken as the mark of a keyboard
    // shortcut.
    m_save = new QPushButton(QStringLiteral("Save && restart"), m_form);
    m_save->setObjectName(QStringLiteral("mcpSaveButton"));
    m_reset = new QPushButton(QStringLiteral("Reset credentials"), m_form);
    m_reset->setObjectName(QStringLiteral("mcpResetButton"));
    m_copy = new QToolButton(m_form);
    m_copy->setObjectName(QStringLiteral("mcpCopyButton"));
    m_copy->setIcon(materialIcon(QStringLiteral("content_copy")));
    m_copy->setText(QStringLiteral("Copy connection"));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Opened with popup(), not a nested event loop: the page keeps serving.
    m_copyMenu = new QMenu(m_copy);
    m_copyMenu->setObjectName(QStringLiteral("mcpCopyMenu"));
    actions->addWidget(m_save);
    actions->addWidget(m_copy);
    actions->addWidget(m_reset);
    actions->addStretch();
    form->addLayout(actions);
    cardLayout->addWidget(m_form);
    layout->addWidget(card);

    // toggled also fires when code changes the switch, so code in this class goes through
    // setSwitch, which blocks the signal.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        detachShown(this, onSwitchChanged(on), QStringLiteral("Switching the agent server"));
    });
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachShown(this, applyListenSettings(), QStringLiteral("Saving the agent server settings")); });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { detachShown(this, resetCredentials(), QStringLiteral("Resetting the agent credentials")); });
    connect(m_help, &QToolButton::clicked, this, [this] { showConnectHelp(); });
    // A second click on the button closes the menu again instead of opening it anew.
    connect(m_copy, &QToolButton::clicked, this, [this] {
        if (m_copyMenu->isVisible())
            m_copyMenu->close();
        else
            popupInWindow(m_copyMenu, m_copy);
    });
    // The menu follows the typed port and login.
    connect(m_portField, &QLineEdit::textChanged, this, [this] {
        // While the text is no port the addresses show the stored one, and
        // the field says what to write.
        readWholeNumberField(m_portField, 1, 65535);
        // The menu's labels contain the port, so they are rebuilt with each edit. The login is not
        // in the labels; it is read when an entry is chosen.
        rebuildCopyMenu();
    });
    // Changes how the field displays its text and leaves the text itself alone.
    connect(m_eye, &QToolButton::toggled, this, [this](bool shown) {
        m_passwordField->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_eye->setIcon(materialIcon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility")));
        m_eye->setToolTip(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
    refresh();
}

// The order of the tests matters: loading hides everything else, and the starter's real state
// comes before the switch. A server switched on whose port could not be bound is therefore "Not
// reachable", not "Listening".
QString McpSettingsSection::statusText() const
{
    const McpStarter &starter = m_context.mcpStarter();
    if (m_loading)
        return QStringLiteral("Loading…");
    if (starter.isListening())
        return QStringLiteral("Listening · port %1").arg(starter.listeningPort().value_or(m_port));
    if (m_enabled)
        return QStringLiteral("Not reachable");
    return QStringLiteral("Off");
}

// The addresses found on this machine plus the chosen ones that are no longer among them, so a
// stored address whose interface has gone still gets a chip and can be deselected. Sorting is by
// text, so an address beginning with 10 comes before one beginning with 9.
QStringList McpSettingsSection::chipHosts() const
{
    QStringList hosts = m_candidates;
    for (const QString &host : m_bindHosts)
        if (!hosts.contains(host))
            hosts.append(host);
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

// Derives status, visibility and enabled state from the members and the starter. It leaves the
// text in the fields alone, so calling it does not lose what the user has typed but not saved.
void McpSettingsSection::refresh()
{
    const QString status = statusText();
    ChipTone tone = ChipTone::neutral;
    // Follows the same order as statusText, so that the colour and the words agree; a change to
    // one needs the same change in the other.
    if (!m_loading && m_context.mcpStarter().isListening())
        tone = ChipTone::primary;
    else if (!m_loading && m_enabled)
        tone = ChipTone::error;
    m_status->setText(status);
    setChipTone(m_status, tone);
    // Compares with the displayed words, so rewording that status in statusText without doing it
    // here would keep the detail hidden.
    m_detail->setVisible(status == QStringLiteral("Not reachable"));
    m_form->setVisible(!m_loading);
    m_switch->setEnabled(!m_loading && !m_busy);
    // The casts give the list one element type, which the loop needs. The copy button is not in it
    // because rebuildCopyMenu sets its state, which also depends on there being an address to
    // offer.
    for (QWidget *widget : {static_cast<QWidget *>(m_portField), static_cast<QWidget *>(m_userField),
                            static_cast<QWidget *>(m_passwordField), static_cast<QWidget *>(m_chips),
                            static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_reset)})
        widget->setEnabled(!m_busy);
    m_bindAllWarning->setVisible(m_bindAll);
    m_secretsNote->setText(m_context.secrets().placeNote());
    rebuildCopyMenu();
}

// Addresses offered for the copied connection. With chosen addresses, those present on the machine
// come first and the vanished ones after them: for a chosen list of A (gone) and B (present) the
// result is B, A.
QStringList McpSettingsSection::copyHostChoices() const
{
    QStringList choices;
    if (!m_bindAll && !m_bindHosts.isEmpty()) {
        for (const QString &host : m_bindHosts)
            if (m_candidates.contains(host))
                choices.append(host);
        for (const QString &host : m_bindHosts)
            if (!m_candidates.contains(host))
                choices.append(host);
        return choices;
    }
    // Listening on all interfaces: the loopback address is dropped, as a client on another machine
    // cannot reach this one through it. If nothing else was found, the full list is returned so
    // that a client on this computer can still be set up.
    for (const QString &host : m_candidates)
        if (host != kLoopback)
            choices.append(host);
    return choices.isEmpty() ? m_candidates : choices;
}

// The typed port if it is valid, else the last accepted one: 8080 in the field gives 8080, while
// 0, 70000 or an empty field gives m_port.
int McpSettingsSection::effectivePort() const
{
    const std::optional<qint64> typed = typedWholeNumber(m_portField->text());
    return typed && *typed >= 1 && *typed <= 65535 ? int(*typed) : m_port;
}

QString McpSettingsSection::endpointUrlForHost(const QString &host) const
{
    return QStringLiteral("http://%1:%2/mcp").arg(host).arg(effectivePort());
}

// Builds the HTTP Basic value from the typed login. The user name is trimmed as in validateForm,
// the password is kept exactly as typed. User "a" with password "b" gives "a:b", which in Base64
// is "YTpi".
QString McpSettingsSection::basicAuthHeaderValue() const
{
    QString user = m_userField->text().trimmed();
    // An empty user field falls back to the deployment's default user, so the header does not
    // start with a bare colon.
    if (user.isEmpty())
        user = McpDefaultCredentials::fromDeployment(m_context.paths()).user;
    const QByteArray login = (user + u':' + m_passwordField->text()).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(login.toBase64());
}

// Uses the fields and not the saved members, so edits that have not been saved yet go into the
// snippet too.
QString McpSettingsSection::clientConfigSnippet(const QString &host) const
{
    Json server = Json::object();
    server["url"] = endpointUrlForHost(host);
    server["headers"] = Json{{"Authorization", basicAuthHeaderValue()}};
    Json servers = Json::object();
    servers["kelzo-control"] = std::move(server);
    Json config = Json::object();
    config["mcpServers"] = std::move(servers);
    return toJsonText(config, 2);
}

void McpSettingsSection::copyClientConfig(const QString &host)
{
    // The password leaves the secret store only here, on the user's request.
    QApplication::clipboard()->setText(clientConfigSnippet(host));
    snack(QStringLiteral("Connection copied — paste into your MCP client."));
}

// Builds the menu afresh. clear() deletes the actions the menu owns, and their connections go with
// them, so repeated calls do not pile up entries.
void McpSettingsSection::rebuildCopyMenu()
{
    QMenu *menu = m_copyMenu;
    menu->clear();
    const QStringList choices = copyHostChoices();
    for (const QString &host : choices) {
        // A chosen address this machine no longer has stays available but is marked, since the
        // settings still name it.
        const QString label = endpointUrlForHost(host) + (m_candidates.contains(host) ? QString() : QStringLiteral(" (gone)"));
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("copy:") + host);
        // Captures the address alone; the URL and login are put together at the click and so match
        // the fields at that moment.
        connect(action, &QAction::triggered, this, [this, host] { copyClientConfig(host); });
    }
    // Nothing can be copied while an operation runs, as the login or port may be about to change.
    m_copy->setEnabled(!m_busy && !choices.isEmpty());
}

void McpSettingsSection::showConnectHelp()
{
    const QString user = McpDefaultCredentials::fromDeployment(m_context.paths()).user;
    const QString text =
        QStringLiteral("Lets an AI assistant on the same network build and edit control layouts on this device "
                       "(templates, kits, grids, checks) without placing every control by hand.\n\n"
                       "• Turn MCP server on above.\n"
                       "• Set a username and password you trust (default user %1 with a random password made for "
                       "this installation — change it on shared networks).\n"
                       "• Click Save & restart after changing port, network, or password.\n"
                       "• Click Copy connection, pick the LAN address your client uses, paste into your MCP client as a "
                       "remote server, then reload.\n\n"
                       "Copy after Save & restart so the snippet matches what is running. The snippet includes your "
                       "password — keep it private. Allow this app through the firewall for that port.")
            .arg(user);
    // Shown with open(), which returns at once, so there is no nested event loop. The dialog
    // deletes itself on closing, and no member keeps a pointer to it.
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("mcpConnectHelp"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("How to connect"));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("How to connect"), dialog);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(dialog);
    scroll->setMaximumSize(420, 360);
    scroll->setWidgetResizable(true);
    auto *body = new QLabel(text, scroll);
    body->setObjectName(QStringLiteral("helpText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(body);
    layout->addWidget(scroll);
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
}

// Replaces all chips by new ones that match m_bindAll, m_bindHosts and the candidates. It needs
// the layout the constructor gave to m_chips.
void McpSettingsSection::rebuildChips()
{
    QLayout *row = m_chips->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // This can run from the clicked signal of one of these very chips, so the widget must
            // not be deleted on the spot. It is hidden because it lives on until the event loop
            // gets to it.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller; deleting the item does not delete the widget
        // it held.
        delete item;
    }
    auto addChip = [this, row](const QString &label, const QString &name, bool selected) {
        auto *chip = new SelectableChip(label, m_chips);
        chip->setObjectName(name);
        chip->setChecked(selected);
        row->addWidget(chip);
        return chip;
    };
    QPushButton *all = addChip(QStringLiteral("All interfaces"), QStringLiteral("chip:all"), m_bindAll);
    connect(all, &QPushButton::clicked, this, [this](bool) { chooseAllInterfaces(); });
    for (const QString &host : chipHosts()) {
        QString label = m_candidates.contains(host) ? host : host + QStringLiteral(" (gone)");
        if (host == kLoopback)
            label += QStringLiteral(" (this computer only)");
        // Address chips are checked just when single addresses are in force, so "All interfaces"
        // and an address do not appear selected together.
        QPushButton *chip = addChip(label, QStringLiteral("chip:") + host, !m_bindAll && m_bindHosts.contains(host));
        connect(chip, &QPushButton::clicked, this, [this, host](bool checked) { setAddressChosen(host, checked); });
    }
}

// Clears the single addresses, as the two choices exclude each other. Rebuilding also checks the
// chip again when the click had just unchecked it. Nothing is stored until a save or a switch-on.
void McpSettingsSection::chooseAllInterfaces()
{
    m_bindAll = true;
    m_bindHosts.clear();
    rebuildChips();
    refresh();
}

void McpSettingsSection::setAddressChosen(const QString &host, bool chosen)
{
    m_bindAll = false;
    // The test keeps an address from entering the list twice.
    if (chosen && !m_bindHosts.contains(host))
        m_bindHosts.append(host);
    if (!chosen)
        m_bindHosts.removeAll(host);
    // Keeps the rule that m_bindAll is set whenever no address is chosen: with one address
    // selected, clicking it off leads back to all interfaces, not to a server that listens
    // nowhere.
    if (m_bindHosts.isEmpty())
        m_bindAll = true;
    rebuildChips();
    refresh();
}

void McpSettingsSection::snack(const QString &text)
{
    showNSnackbar(this, text);
}

// m_busy does two jobs: refresh() disables the controls by it, and the three operations test it at
// their start, so two of them cannot run at once.
void McpSettingsSection::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Sets the switch without emitting toggled; otherwise showing a state would start onSwitchChanged
// and with it the server.
void McpSettingsSection::setSwitch(bool on)
{
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
}

// Reads the stored settings, starts the server if it should be running and is not, then fills the
// section. The start works on the context, so it goes through even if the section is closed
// meanwhile.
QCoro::Task<> McpSettingsSection::load()
{
    QPointer<McpSettingsSection> self(this);
    AppContext &context = m_context;
    // What waits in key files for a keyring that refused it moves in now:
    // the note below tells the user to unlock it and open this page again.
    QCoro::Task<> moving = context.secrets().moveKeyFilesIn();
    // QCoro tasks begin running when called, so the move of the key files is already under way. It
    // is awaited at the very end so that the form does not wait for it.
    const McpListenSettings settings = co_await McpListenSettings::load(context);
    QStringList addresses = listMcpBindCandidateAddresses();
    addresses.prepend(kLoopback);
    std::optional<QString> message;
    // A server that already listens is left alone, so opening the settings again does not
    // interrupt connected clients.
    if (settings.enabled && !context.mcpStarter().isListening()) {
        try {
            const std::optional<int> port = co_await context.mcpStarter().start(
                buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr), settings.listenConfig());
            // An empty result means that nothing was bound. A result with failures listed means
            // that some of the addresses were bound, and this gets a message of its own.
            if (!port)
                message = QStringLiteral("MCP is enabled but could not bind port %1. Fix the port/bind settings or "
                                         "free the port, then toggle or Save.")
                              .arg(settings.port);
            else if (!context.mcpStarter().lastBindFailures().isEmpty())
                message = QStringLiteral("MCP listening with partial bind failure: ") +
                          context.mcpStarter().lastBindFailures().join(QStringLiteral(", "));
        } catch (const std::exception &error) {
            // The exception ends here, so the form is still filled and the user can correct the
            // settings that caused it.
            message = QStringLiteral("MCP start failed: ") + errorText(error);
        }
    }
    if (!self)
        co_return;
    m_enabled = settings.enabled;
    m_port = settings.port;
    m_user = settings.user;
    m_password = settings.password;
    // An empty stored list stands for all interfaces, which is also how persistFormFields writes
    // that choice.
    m_bindAll = settings.bindHosts.isEmpty();
    m_bindHosts = settings.bindHosts;
    m_candidates = addresses;
    m_portField->setText(shownWholeNumber(m_port));
    m_userField->setText(m_user);
    m_passwordField->setText(m_password);
    // Has to precede refresh(), which hides the form and disables the switch as long as loading is
    // set.
    m_loading = false;
    setSwitch(m_enabled);
    rebuildChips();
    refresh();
    if (message)
        snack(*message);
    // Sent once the section can be used, without waiting for the key files.
    Q_EMIT operationEnded();
    co_await std::move(moving);
    // The move may have changed where the password is kept, so the note is read again.
    if (self)
        refresh();
}

// Taken before persistFormFields, which overwrites the port and login. Port and login are the last
// accepted ones; the bind choice is the one the chips show at this moment. The values follow the
// order of Snapshot's fields.
McpSettingsSection::Snapshot McpSettingsSection::snapshot() const
{
    return {m_port, m_user, m_password, m_bindAll, m_bindHosts};
}

// Returns the message for the first rule broken, or nothing when the form is valid. The three
// outputs may be partly written on an error, so they count just when nothing is returned.
std::optional<QString> McpSettingsSection::validateForm(int &port, QString &user, QString &password) const
{
    const std::optional<qint64> typed = readWholeNumberField(m_portField, 1, 65535);
    if (!typed)
        return QStringLiteral("Port must be an integer from 1 to 65535.");
    port = int(*typed);
    user = m_userField->text().trimmed();
    // Not trimmed, unlike the user name: spaces at either end can be part of a password.
    password = m_passwordField->text();
    if (user.isEmpty() || password.isEmpty())
        return QStringLiteral("Username and password cannot be empty.");
    // Basic authentication splits at the first colon: user "a:b" with password "c" would arrive as
    // user "a" with password "b:c".
    if (user.contains(u':'))
        return QStringLiteral("Username cannot contain a colon (HTTP Basic).");
    if (!m_bindAll && m_bindHosts.isEmpty())
        return QStringLiteral("Select All interfaces or at least one address.");
    return std::nullopt;
}

// Validates the form, takes it into the members and stores it. A returned text means that the form
// was refused and neither members nor store were changed.
QCoro::Task<std::optional<QString>> McpSettingsSection::persistFormFields()
{
    int port = 0;
    QString user;
    QString password;
    if (std::optional<QString> error = validateForm(port, user, password))
        co_return error;
    m_port = port;
    m_user = user;
    m_password = password;
    // Everything the saves need is copied or bound before the first co_await, because the section
    // may be destroyed during any of them.
    const QStringList hosts = m_bindAll ? QStringList() : m_bindHosts;
    AppContext &context = m_context;
    co_await McpListenSettings::savePort(context, port);
    co_await McpListenSettings::saveCredentials(context, user, password);
    co_await McpListenSettings::saveBindHosts(context, hosts);
    co_return std::nullopt;
}

// Stops the server and starts it with the members' values; the result is the bound port, or
// nothing if no bind succeeded. The old server is gone by then, so a caller that wants it back
// must restart it with the earlier values.
QCoro::Task<std::optional<int>> McpSettingsSection::restartWithCurrentConfig()
{
    AppContext &context = m_context;
    McpListenConfig config;
    config.port = m_port;
    config.user = m_user;
    config.password = m_password;
    // The configuration is complete before the stop is awaited, so the members are not read after
    // it.
    config.hosts = m_bindAll ? QStringList() : m_bindHosts;
    co_await context.mcpStarter().stop();
    co_return co_await context.mcpStarter().start(buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr),
                                                  config);
}

// Puts a snapshot back into members, fields and store. It neither restarts the server nor
// refreshes the status; the callers do that.
QCoro::Task<> McpSettingsSection::restore(const Snapshot &snap)
{
    m_port = snap.port;
    m_user = snap.user;
    m_password = snap.password;
    m_bindAll = snap.bindAll;
    m_bindHosts = snap.hosts;
    m_portField->setText(shownWholeNumber(snap.port));
    m_userField->setText(snap.user);
    m_passwordField->setText(snap.password);
    // The chips are not tied to the members, so the restored choice appears only after a rebuild.
    rebuildChips();
    AppContext &context = m_context;
    const int port = snap.port;
    const QString user = snap.user;
    const QString password = snap.password;
    const QStringList hosts = snap.bindAll ? QStringList() : snap.hosts;
    co_await McpListenSettings::savePort(context, port);
    co_await McpListenSettings::saveCredentials(context, user, password);
    co_await McpListenSettings::saveBindHosts(context, hosts);
}

// Clears the stored switch and swallows any error. It takes the context as a parameter, so it also
// works when the section has gone.
QCoro::Task<> McpSettingsSection::turnOffQuietly(AppContext &context)
{
    // Already reporting a failure; a second one would say nothing new.
    try {
        co_await context.settings().setBool(McpListenSettings::kEnabledKey, false);
    } catch (const std::exception &) {
    }
}

// A start can succeed on some addresses and fail on others; this reports the latter, and gives
// nothing when every bind worked.
std::optional<QString> McpSettingsSection::bindFailureNote() const
{
    const QStringList failures = m_context.mcpStarter().lastBindFailures();
    if (failures.isEmpty())
        return std::nullopt;
    return QStringLiteral("Could not bind: ") + failures.join(QStringLiteral(", "));
}

// Carries out a flip of the switch by the user. In this method a message means failure, and the
// section then ends up switched off.
QCoro::Task<> McpSettingsSection::onSwitchChanged(bool on)
{
    if (m_busy || m_loading) {
        // The click has already moved the switch, so it is set back to the state that still holds.
        setSwitch(m_enabled);
        co_return;
    }
    QPointer<McpSettingsSection> self(this);
    AppContext &context = m_context;
    // Set ahead of the work so that the status follows the switch; a failure takes it back at the
    // end.
    m_enabled = on;
    setBusy(true);
    std::optional<QString> message;
    bool failed = false;
    try {
        if (on) {
            // Must precede persistFormFields, or the values to go back to would already be
            // overwritten.
            const Snapshot snap = snapshot();
            if (std::optional<QString> error = co_await persistFormFields()) {
                message = error;
                // The form was refused and the server was not touched; the stored switch is
                // cleared so that the next load does not start it.
                co_await context.settings().setBool(McpListenSettings::kEnabledKey, false);
            } else {
                co_await context.settings().setBool(McpListenSettings::kEnabledKey, true);
                // A closed section stops here; the stored switch starts the
                // server the next time the settings are loaded.
                if (!self)
                    co_return;
                // Kept for the message: after the restart the section may be gone, and the member
                // with it.
                const int wanted = m_port;
                const std::optional<int> port = co_await restartWithCurrentConfig();
                if (!port) {
                    message = QStringLiteral("Could not bind port %1 — MCP server not started. It stays off until the "
                                             "port is free.")
                                  .arg(wanted);
                    co_await context.settings().setBool(McpListenSettings::kEnabledKey, false);
                    if (!self)
                        co_return;
                    // The port and login in the form return to those from before the switch, while
                    // the message names the port that failed.
                    co_await restore(snap);
                } else if (!self) {
                    co_return;
                } else if (std::optional<QString> note = bindFailureNote()) {
                    // Shown directly and not through message, because a message would mark the
                    // whole switch-on as failed below although the server is listening on some
                    // address.
                    snack(*note);
                }
            }
        } else {
            // The setting is cleared first, so a failure while stopping does not leave a stored
            // switch that starts the server again. What agents held is released after the server
            // has stopped.
            co_await context.settings().setBool(McpListenSettings::kEnabledKey, false);
            co_await context.mcpStarter().stop();
            co_await context.agent().releaseMcpOwnedResources();
        }
    } catch (const std::exception &error) {
        message = QStringLiteral("MCP toggle failed: ") + errorText(error);
        failed = true;
    }
    // C++ does not allow co_await inside a catch block, so the handler just notes the failure and
    // the cleanup follows here. It runs even when the section is closed, as it needs nothing but
    // the context.
    if (failed) {
        co_await turnOffQuietly(context);
        try {
            co_await context.mcpStarter().stop();
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;
    if (message)
        m_enabled = false;
    showOutcome(message);
}

// Saves the form and, if the server is switched on, restarts it. When the new settings cannot be
// bound it goes back to the snapshot and tries to start with that.
QCoro::Task<> McpSettingsSection::applyListenSettings()
{
    if (m_busy || m_loading)
        co_return;
    QPointer<McpSettingsSection> self(this);
    AppContext &context = m_context;
    setBusy(true);
    const Snapshot snap = snapshot();
    std::optional<QString> message;
    bool failed = false;
    try {
        std::optional<QString> error = co_await persistFormFields();
        if (!self)
            co_return;
        if (error) {
            message = error;
        } else if (!m_enabled) {
            message = QStringLiteral("MCP settings saved (server is off).");
        } else {
            // restore() below puts the earlier port into m_port, so the one that failed is kept
            // here for the message.
            const int wanted = m_port;
            const std::optional<int> port = co_await restartWithCurrentConfig();
            if (!self)
                co_return;
            if (!port) {
                // The restart has already stopped the running server, so going back takes both
                // steps: restoring the values and starting again. If 8080 was in use and 9090 is
                // taken, the server returns to 8080 and the message names 9090.
                co_await restore(snap);
                if (!self)
                    co_return;
                const std::optional<int> previous = co_await restartWithCurrentConfig();
                if (!self)
                    co_return;
                if (!previous) {
                    // Neither configuration could be bound, so the stored switch is cleared and
                    // the next load does not try again.
                    co_await context.settings().setBool(McpListenSettings::kEnabledKey, false);
                    if (!self)
                        co_return;
                    m_enabled = false;
                    message = QStringLiteral("Could not bind new or previous settings — MCP turned off.");
                } else {
                    message = QStringLiteral("Could not bind port %1 (in use or not allowed) — kept previous listen "
                                             "settings.")
                                  .arg(wanted);
                }
            } else if (std::optional<QString> note = bindFailureNote()) {
                message = QStringLiteral("MCP restarted on port %1. %2").arg(*port).arg(*note);
            } else {
                message = QStringLiteral("MCP restarted on port %1.").arg(*port);
            }
        }
    } catch (const std::exception &error) {
        message = QStringLiteral("MCP save failed: ") + errorText(error);
        failed = true;
    }
    if (self)
        co_await endOperation(std::move(message), failed);
}

// Ends a save or a reset: a failure that left the server down turns it off,
// then the section shows where things stand and what happened.
QCoro::Task<> McpSettingsSection::endOperation(std::optional<QString> message, bool failed)
{
    QPointer<McpSettingsSection> self(this);
    // A failure switches the server off just when it is no longer listening. If storing threw
    // before the restart, the old server still runs and the switch stays on.
    if (failed && m_enabled && !m_context.mcpStarter().isListening()) {
        co_await turnOffQuietly(m_context);
        if (!self)
            co_return;
        m_enabled = false;
    }
    showOutcome(message);
}

// The section shows where things stand and what happened, and is free again.
void McpSettingsSection::showOutcome(const std::optional<QString> &message)
{
    // The switch is set first, then setBusy(false) refreshes the status from the final m_enabled.
    // The signal comes last, when the section accepts the next operation.
    setSwitch(m_enabled);
    setBusy(false);
    if (message)
        snack(*message);
    Q_EMIT operationEnded();
}

// Replaces the login alone; a port typed but not saved stays in its field and is not stored.
QCoro::Task<> McpSettingsSection::resetCredentials()
{
    if (m_busy || m_loading)
        co_return;
    QPointer<McpSettingsSection> self(this);
    AppContext &context = m_context;
    setBusy(true);
    std::optional<QString> message;
    bool failed = false;
    try {
        // A fresh random password; it is shown only when the user asks to see it.
        co_await McpListenSettings::resetCredentialsToDefault(context);
        // The new password is made inside the reset, so it is read back from the store to reach
        // the members and the field.
        const McpListenSettings settings = co_await McpListenSettings::load(context);
        if (!self)
            co_return;
        m_user = settings.user;
        m_password = settings.password;
        m_userField->setText(m_user);
        m_passwordField->setText(m_password);
        const QString done = QStringLiteral("Credentials reset: user %1 with a new random password.").arg(m_user);
        if (!m_enabled) {
            message = done;
        } else {
            // A running server still accepts the old login until it is restarted with the new one.
            const std::optional<int> port = co_await restartWithCurrentConfig();
            if (port) {
                message = done;
            } else {
                // The new login is already stored and stays valid; just the server is switched
                // off, and the message says both.
                co_await context.settings().setBool(McpListenSettings::kEnabledKey, false);
                if (!self)
                    co_return;
                m_enabled = false;
                message = QStringLiteral("Credentials reset, but bind failed — MCP turned off.");
            }
        }
    } catch (const std::exception &error) {
        message = QStringLiteral("Credential reset failed: ") + errorText(error);
        failed = true;
    }
    if (self)
        co_await endOperation(std::move(message), failed);
}

} // namespace kelzo
