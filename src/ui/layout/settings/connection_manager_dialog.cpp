/*
 * Shows the connections of two pools as cards and lets the user close them or give one a macro id.
 * A pool's `changed` signal, the closing buttons and an accepted macro dialog all end in
 * `rebuild`, which throws the rows away and makes them anew from the pools' statuses. Both pools
 * are held through guarded pointers, so they are tested before use and may go before the dialog
 * does. The macro dialog only collects an answer; the manager dialog writes it into the pool.
 */
#include "ui/layout/settings/connection_manager_dialog.h"

#include "ui/base/theme.h"
#include "ui/layout/settings/settings_dialog_frame.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace kelzo::layout {

// Fractions of a second are cut, not rounded, and a negative span counts as zero, so a clock
// behind the last activity reads "0s". 59999 ms stays "59s"; 307999 ms is 307 s, which gives 5
// minutes and a rest of 7, "5m 7s".
QString formatIdleDuration(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return QString::number(seconds) + QLatin1Char('s');
    return QStringLiteral("%1m %2s").arg(minutes).arg(seconds % 60);
}

QString connectionSubtitle(const ConnectionStatus &status, qint64 nowMs)
{
    // The difference only means something when both times count from the same origin. The dialog's
    // default clock gives milliseconds since the epoch.
    QString text = status.isConnected
                       ? QStringLiteral("Connected • Idle: ") + formatIdleDuration(nowMs - status.lastActivityMs)
                       : QStringLiteral("Disconnected");
    // Added in both states, so a disconnected row still shows its macro.
    if (status.reauthMacroId)
        text += QStringLiteral(" • Reauth: ") + *status.reauthMacroId;
    return text;
}

ReauthMacroDialog::ReauthMacroDialog(const std::optional<QString> &current, QWidget *parent)
    : QDialog(parent)
{
    QVBoxLayout *column = addSettingsColumn(this, QStringLiteral("reauthMacroDialog"), QMargins(24, 20, 24, 16), 12);
    addSettingsHeading(this, column, QStringLiteral("Reauth macro"));
    m_field = new QLineEdit(current.value_or(QString()), this);
    m_field->setObjectName(QStringLiteral("macroIdField"));
    m_field->setPlaceholderText(QStringLiteral("Macro ID (optional)"));
    m_field->setMinimumWidth(280);
    column->addWidget(m_field);
    const CancelAcceptRow buttons = addCancelAcceptRow(this, column, QStringLiteral("Save"), QStringLiteral("saveButton"));
    // Clear stands apart, at the row's start.
    m_clear = addSettingsButton(this, buttons.row, QStringLiteral("Clear"), QStringLiteral("clearButton"), 0);
    m_cancel = buttons.cancel;
    m_save = buttons.accept;
    // Clear accepts just as Save does, so the opener has one signal to handle. The flag must be
    // set before `accept`, because the handler of `accepted` calls `chosenId` during that call.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_cleared = true;
        accept();
    });
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in the field stores what was typed, as Save does.
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
}

std::optional<QString> ReauthMacroDialog::chosenId() const
{
    // Blanks alone give the same answer as Clear, and Clear wins over any text still in the field:
    // "  login " gives "login", but none once Clear was pressed.
    const QString id = m_field->text().trimmed();
    if (m_cleared || id.isEmpty())
        return std::nullopt;
    return id;
}

ConnectionManagerDialog::ConnectionManagerDialog(ConnectionManager &tcp, TelnetConnectionManager &telnet,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_tcp(&tcp)
    , m_telnet(&telnet)
    , m_now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    QVBoxLayout *column =
        addSettingsColumn(this, QStringLiteral("connectionManagerDialog"), QMargins(20, 16, 20, 16), 12);
    addSettingsTitleRow(this, column, QStringLiteral("TCP / Telnet Connections"), false);
    const SettingsList list = addSettingsList(this, column, QStringLiteral("connectionList"));
    m_listHost = list.host;
    m_list = list.rows;

    m_buttonRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_closeAll = addSettingsButton(this, m_buttonRow, QStringLiteral("Close all connections"),
                                 QStringLiteral("closeAllButton"));
    setButtonKind(m_closeAll, ButtonKind::destructive);
    m_done = addDoneButton(this, m_buttonRow);
    column->addLayout(m_buttonRow);

    // The explicit `rebuild` brings the list up to date without relying on a pool to announce the
    // change.
    connect(m_closeAll, &QPushButton::clicked, this, [this] {
        if (m_tcp)
            m_tcp->closeAll();
        if (m_telnet)
            m_telnet->closeAll();
        rebuild();
    });
    // The connections go with the dialog; they stop telling it when it closes.
    connect(&tcp, &ConnectionPool::changed, this, &ConnectionManagerDialog::rebuild);
    connect(&telnet, &ConnectionPool::changed, this, &ConnectionManagerDialog::rebuild);
    // `finished` follows accepting, rejecting and closing alike. `disconnect(this)` drops all
    // connections from that pool to this dialog, so a closed dialog that still exists builds no
    // more rows for it.
    connect(this, &QDialog::finished, this, [this] {
        if (m_tcp)
            m_tcp->disconnect(this);
        if (m_telnet)
            m_telnet->disconnect(this);
    });
    rebuild();
    fitSettingsDialog(this, 500, 450, 0.85);
    resize(maximumSize());
    // A hidden widget gets its resize event only when it is shown, so the direction is set here
    // from the width just given.
    placeButtons();
}

// Idle times are computed only while rows are built and no timer refreshes them, so a new clock
// needs new rows to take effect.
void ConnectionManagerDialog::setClock(std::function<qint64()> nowMs)
{
    m_now = std::move(nowMs);
    rebuild();
}

void ConnectionManagerDialog::rebuild()
{
    // `takeAt` hands the layout item to the caller but does not delete its widget, so the two are
    // disposed of separately.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A row's own button may be the one that asked for this.
            widget->setObjectName(QString());
            // Deletion waits for the event loop, and until then the old card is still a child of
            // `m_listHost`. Its name is already emptied, so `row` cannot return it in place of the
            // new card with the same key; hiding takes it off the screen at once.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A pool that no longer exists counts as empty, which also keeps the calls to `addSection`
    // below from dereferencing null.
    const bool tcpEmpty = !m_tcp || m_tcp->getConnectionStatuses().isEmpty();
    const bool telnetEmpty = !m_telnet || m_telnet->getConnectionStatuses().isEmpty();
    if (tcpEmpty && telnetEmpty) {
        // The label gets stretch 1 and with it the free height of the list, so its text stands in
        // the middle.
        auto *empty = new QLabel(QStringLiteral("No active TCP or Telnet connections"), m_listHost);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        setTextRole(empty, TextRole::secondary);
        m_list->addWidget(empty, 1);
        empty->show();
        return;
    }
    if (!tcpEmpty)
        addSection(QStringLiteral("TCP"), QStringLiteral("tcp:"), *m_tcp);
    if (!telnetEmpty)
        addSection(QStringLiteral("Telnet"), QStringLiteral("telnet:"), *m_telnet);
    // The stretch at the end takes the spare height; without it a few cards would be spread over
    // the whole list.
    m_list->addStretch(1);
    // Rows made while the dialog shows are shown now, not on a later turn.
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *widget = m_list->itemAt(i)->widget())
            widget->show();
}

// The prefix keeps the pools apart: the same host and port may be in both, and their cards still
// get different names.
void ConnectionManagerDialog::addSection(const QString &title, const QString &prefix, ConnectionPool &pool)
{
    auto *heading = new QLabel(title, m_listHost);
    heading->setObjectName(prefix + QStringLiteral("heading"));
    setTextRole(heading, TextRole::section);
    m_list->addWidget(heading);
    const ColorScheme colors = colorScheme();
    // One reading of the clock serves the whole section, so its rows can be compared with each
    // other.
    const qint64 now = m_now();
    QPointer<ConnectionPool> poolRef(&pool);
    for (const auto &[key, status] : pool.getConnectionStatuses()) {
        auto *card = new QFrame(m_listHost);
        card->setObjectName(prefix + key);
        setCard(card);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(10);
        auto *icon = new QLabel(card);
        icon->setObjectName(QStringLiteral("statusIcon"));
        icon->setPixmap(status.isConnected ? materialIconPixmap(QStringLiteral("check_circle"), 24, colors.success)
                                           : materialIconPixmap(QStringLiteral("error"), 24, colors.error));
        icon->setAccessibleName(status.isConnected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = new QLabel(status.host + QLatin1Char(':') + QString::number(status.port), card);
        titleLabel->setObjectName(QStringLiteral("rowTitle"));
        setTextRole(titleLabel, TextRole::strong);
        auto *subtitle = new QLabel(connectionSubtitle(status, now), card);
        subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        subtitle->setWordWrap(true);
        setTextRole(subtitle, TextRole::secondary);
        // Room for two lines of text and 2 pixels more: with a line spacing of 16 that is 34
        // pixels. A longer wrapped subtitle is cut there.
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(titleLabel);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        // The click handlers run long after the loop has ended, so they capture these copies
        // instead of `status`.
        const QString host = status.host;
        const int port = status.port;
        const auto addButton = [&](const QString &iconName, const QString &tip, const QString &name) {
            auto *button = new QToolButton(card);
            button->setObjectName(name);
            button->setIcon(materialIcon(iconName));
            button->setToolTip(tip);
            button->setAccessibleName(tip);
            setButtonKind(button, ButtonKind::bare);
            row->addWidget(button);
            return button;
        };
        QToolButton *macro = addButton(QStringLiteral("refresh"), QStringLiteral("Set reauth macro"),
                                       QStringLiteral("reauthButton"));
        QToolButton *close = addButton(QStringLiteral("close"), QStringLiteral("Close connection"),
                                       QStringLiteral("closeConnectionButton"));
        connect(macro, &QToolButton::clicked, this, [this, poolRef, host, port] { editMacro(poolRef, host, port); });
        connect(close, &QToolButton::clicked, this, [this, poolRef, host, port] {
            if (poolRef)
                poolRef->closeConnection(host, port);
            rebuild();
        });
        m_list->addWidget(card);
    }
}

void ConnectionManagerDialog::editMacro(QPointer<ConnectionPool> pool, QString host, int port)
{
    if (!pool)
        return;
    auto *dialog = new ReauthMacroDialog(pool->getReauthMacroId(host, port), this);
    // The pool is tested again because it may go while the question is open. The answer is read
    // inside this handler, while the macro dialog still exists; it deletes itself after closing.
    connect(dialog, &QDialog::accepted, this, [this, dialog, pool, host, port] {
        if (pool)
            pool->setReauthMacroId(host, port, dialog->chosenId());
        rebuild();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `open` returns at once, so the answer arrives only through the `accepted` handler above.
    dialog->open();
}

// Only direct children are searched, so the labels and buttons inside a card are not found by
// their names. The result is null when nothing matches.
QWidget *ConnectionManagerDialog::row(const QString &name) const
{
    return m_listHost->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

// QLabel derives from QFrame, so the headings and the empty text pass the first cast as well; the
// second cast drops them and leaves the cards.
QStringList ConnectionManagerDialog::rowNames() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *widget = m_list->itemAt(i)->widget(); widget && qobject_cast<QFrame *>(widget)
                                                            && !qobject_cast<QLabel *>(widget))
            names << widget->objectName();
    return names;
}

void ConnectionManagerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeButtons();
}

// Side by side from 360 pixels on; at 359 the buttons stand one above the other.
void ConnectionManagerDialog::placeButtons()
{
    m_buttonRow->setDirection(width() >= 360 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace kelzo::layout
