/*
 * Builds the page that sends this computer's device configuration to another one on the local
 * network, looks for recipients in the background and works out this computer's own address. User
 * input lands in member fields or stays in the edit fields, and the redraw methods turn that state
 * back into widget text and visibility. Sending, scanning, address lookup and device picking are
 * coroutines on the UI thread that share those members, so after each wait they check that the
 * page still exists and is not closing before they touch it. The sender and receiver columns share
 * one port field, and editing it also updates the help text and the receiver side. The widgets
 * must be built before the timers and coroutines start, because those redraw at once.
 */
#include "ui/settings/local_sync_page.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/portable/portable_layout.h"
#include "core/sync/sync_discovery.h"
#include "core/sync/sync_receive_server.h"
#include "ui/base/theme.h"
#include "ui/settings/local_sync_confirm_dialog.h"
#include "ui/settings/sync_result_text.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/number_field.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoro/QCoroTimer>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kelzo {

namespace {

// Serves both as the period of the scan timer and as the first argument of scanForRecipients, so
// changing it alters the two together.
constexpr std::chrono::milliseconds kScanInterval{1500};
constexpr int kScanPulses = 5;
constexpr std::chrono::milliseconds kOwnershipInterval{2000};
// Compared with the page's width less the scroll bar. From 752 pixels on, the two columns stand
// side by side; at 751 they are stacked.
constexpr int kWideLayout = 752;

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::section);
    return label;
}

// The range is 0 to 1000 rather than 0 to 100 so that a bar moves in tenths of a percent. Callers
// must scale their fraction to it, as redrawSender does.
QProgressBar *thinBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setRange(0, 1000);
    return bar;
}

// Counts 1048576 bytes to the megabyte and keeps one decimal, so 1572864 bytes read "1.5". The
// conversion to double comes first, or the division would drop the fraction.
QString mb(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

QString deviceLabel(const DeviceItem &d)
{
    // Trimmed before the test for emptiness, so a tag made of blanks counts as none and the
    // display name takes its place.
    const QString tag = d.tag.isSet() ? d.tag.get().trimmed() : QString();
    QString label = !tag.isEmpty() ? tag : (d.displayName.isSet() ? d.displayName.get() : QString());
    const QString ip = d.ipaddr.isSet() ? d.ipaddr.get().trimmed() : QString();
    label += QLatin1Char(' ');
    if (!ip.isEmpty())
        label += QLatin1Char('[') + ip + QLatin1Char(']');
    return label + QStringLiteral(" [ID: %1]").arg(d.id.get());
}

} // namespace

// Builds the sections first, then starts the background work, then draws. The stop token and both
// timers are children of the page, so they need no deletion in the destructor.
LocalSyncPage::LocalSyncPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("Sync to other local device"), parent), m_context(context),
      m_scanStop(new sync::SyncCancelToken(this)), m_scanTimer(new QTimer(this)), m_ownershipTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("localSyncPage"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    // Scrolls rather than squeezing its rows.
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(buildPolicySection());
    layout->addWidget(buildHelpSection());
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(16);
    m_senderColumn = buildSenderColumn();
    m_receiverColumn = buildReceiverColumn();
    m_columns->addWidget(m_senderColumn, 0, Qt::AlignTop);
    m_columns->addWidget(m_receiverColumn, 0, Qt::AlignTop);
    // The columns get fixed widths from updateColumns, so the equal stretches on both sides take
    // up the spare room and keep the pair in the middle.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(m_columns);
    centred->addStretch(1);
    layout->addLayout(centred);
    layout->addStretch(1);
    scroll->setWidget(body);
    setBody(scroll);

    // The receive server is not started here: receiving starts when the user asks.
    refreshReceiveOwnership();
    // The check has just run once by hand; without that call the page would wait a full interval
    // of two seconds for its first result.
    m_ownershipTimer->setInterval(kOwnershipInterval);
    connect(m_ownershipTimer, &QTimer::timeout, this, &LocalSyncPage::refreshReceiveOwnership);
    m_ownershipTimer->start();
    // A QCoro task runs at once up to its first wait, so loadMyIp already redraws the receiver
    // side within this call. Both columns must exist by now.
    detachShown(this, loadMyIp(), QStringLiteral("Reading this computer's address"));
    startAutoRecipientScan();
    // Sets the first column widths; later ones come from resizeEvent.
    updateColumns();
    redraw();
}

LocalSyncPage::~LocalSyncPage()
{
    // Must come first. A QPointer to the page is still set while this destructor body runs, so a
    // coroutine or callback woken by the cancels below would pass that test; the flag is what
    // makes it leave without touching widgets.
    m_closing = true;
    m_scanTimer->stop();
    m_ownershipTimer->stop();
    // Cancelling tells the scan and the send to end instead of leaving them to run on for a page
    // that is gone.
    m_scanStop->cancel();
    if (m_sendCancel)
        m_sendCancel->cancel();
    if (m_confirmDialog)
        m_confirmDialog->abandon();
    // Comes after the question has been abandoned, so no open dialog is left asking about a sync
    // when receiving ends.
    if (m_receiving)
        stopReceiving();
}

// --- building ---

QWidget *LocalSyncPage::buildPolicySection()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sectionTitle(QStringLiteral("Device policy"), box));
    m_policyCombo = new QComboBox;
    m_policyCombo->setObjectName(QStringLiteral("devicePolicyCombo"));
    m_policyCombo->addItems({QStringLiteral("Auto"), QStringLiteral("Upsert (keep other devices)"),
                             QStringLiteral("Replace entire device list"), QStringLiteral("Insert only (skip matches)")});
    // Connected after the entries are added, since filling an empty combo box already changes its
    // current index.
    connect(m_policyCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The row number is cast straight to the enum, so the entries above must stay in the order
        // of its values. The bound turns the -1 of a combo box without a selection into 0.
        m_policy = SyncDevicePolicy(qBound(0, index, 3));
    });
    layout->addWidget(labelledField(QStringLiteral("Merge behavior"), m_policyCombo, box));
    auto *note = new QLabel(QStringLiteral("Modern config sync can include layout images when \"Include layout images\" is on. "
                                           "Legacy-compatible format cannot carry images — to move a layout with many images, "
                                           "export it with media from its layout page."),
                            box);
    note->setWordWrap(true);
    setTextRole(note, TextRole::muted);
    layout->addWidget(note);
    return box;
}

QString LocalSyncPage::helpText() const
{
    // A blank port field falls back to the default port. The typed text is taken as it stands,
    // without a check that it is a valid port.
    const QString portText = m_portField && !m_portField->text().trimmed().isEmpty() ? m_portField->text().trimmed()
                                                                                      : QString::number(sync::kReceivePort);
    // The three markers are filled in ascending order, and the port text goes in last. Text the
    // user typed is thus never searched for markers by a later arg call.
    return QStringLiteral("Both devices must be on the same LAN. The receiver must click Start receiving before the sender scans.\n\n"
                          "Port: the Port field (default %1) sets BOTH the send target port and the receive listen port. If you "
                          "change it, set the same value on both devices.\n\n"
                          "Firewall: allow UDP port %2 (discovery) and HTTP port %3 (sync payload).\n\n"
                          "Sync token: the receiving device shows its token while it receives; enter it on the sending device.\n\n"
                          "Layout images: modern config sync can include them when \"Include layout images\" is checked. Legacy "
                          "format cannot. A layout with many images moves best as an export with media from its layout page.\n\n"
                          "Several networks (Ethernet, Wi‑Fi, a VPN, virtual bridges): the IP shown first may not be the one "
                          "the other device reaches — see \"Also detected\", use Copy diagnostics or enter this computer's IP "
                          "manually.")
        .arg(sync::kReceivePort)
        .arg(sync::kDiscoveryPort)
        .arg(portText);
}

QWidget *LocalSyncPage::buildHelpSection()
{
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("syncHelpCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    m_helpToggle = new QToolButton(card);
    m_helpToggle->setObjectName(QStringLiteral("syncHelpToggle"));
    m_helpToggle->setText(QStringLiteral("Troubleshooting local sync"));
    m_helpToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_helpToggle->setArrowType(Qt::RightArrow);
    m_helpToggle->setCheckable(true);
    layout->addWidget(m_helpToggle);
    m_helpText = new QLabel(card);
    m_helpText->setObjectName(QStringLiteral("syncHelpText"));
    m_helpText->setWordWrap(true);
    m_helpText->hide();
    layout->addWidget(m_helpText);
    connect(m_helpToggle, &QToolButton::toggled, this, [this](bool open) {
        m_helpToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // The text is made anew on each toggle, so it shows the port as it is now. While the help
        // stays open, the port field's own handler refreshes it.
        m_helpText->setText(helpText());
        m_helpText->setVisible(open);
    });
    return card;
}

QWidget *LocalSyncPage::buildSenderColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("senderColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sectionTitle(QStringLiteral("Send to another device"), column));

    m_sendButton = new QPushButton(QStringLiteral("Send"), column);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    // The fixed width keeps the button from jumping when its text changes between "Send" and
    // "Sending…", and leaves room for the spinner on the left.
    m_sendButton->setFixedWidth(152);
    // The small progress circle the button carries while it reads "Sending…".
    m_sendSpinner = new BusySpinner(m_sendButton, palette().color(QPalette::ButtonText), 2);
    m_sendSpinner->setObjectName(QStringLiteral("sendSpinner"));
    m_sendSpinner->setFixedSize(16, 16);
    // A provisional place: the spinner sits on the button outside any layout, and redrawSender
    // centres it vertically from the button's actual height.
    m_sendSpinner->move(10, 0);
    m_sendSpinner->hide();
    connect(m_sendButton, &QPushButton::clicked, this,
            [this] { detachShown(this, sendConfig(), QStringLiteral("Sending the configuration")); });
    layout->addWidget(m_sendButton);

    // Bar, byte count, waiting note and Cancel share this one container, so redrawSender shows or
    // hides them together as a send starts and ends.
    m_sendProgress = new QWidget(column);
    auto *progress = new QVBoxLayout(m_sendProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    m_sendBar = thinBar(QStringLiteral("sendProgressBar"), m_sendProgress);
    progress->addWidget(m_sendBar);
    m_sendLabel = new QLabel(m_sendProgress);
    m_sendLabel->setObjectName(QStringLiteral("sendProgressLabel"));
    progress->addWidget(m_sendLabel);
    m_sendWaitLabel = new QLabel(QStringLiteral("Sent. Waiting for the other device to confirm — its user must press Apply."),
                                 m_sendProgress);
    m_sendWaitLabel->setObjectName(QStringLiteral("sendWaitLabel"));
    m_sendWaitLabel->setWordWrap(true);
    setTextRole(m_sendWaitLabel, TextRole::hint);
    // A wrapped label in a nested column is given one line unless asked for
    // more, and the button below would cover its second.
    m_sendWaitLabel->setMinimumHeight(m_sendWaitLabel->fontMetrics().lineSpacing() * 2 + 4);
    progress->addWidget(m_sendWaitLabel);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_sendProgress);
    cancel->setObjectName(QStringLiteral("cancelSendButton"));
    connect(cancel, &QPushButton::clicked, this, &LocalSyncPage::cancelSend);
    progress->addWidget(cancel, 0, Qt::AlignLeft);
    layout->addWidget(m_sendProgress);

    m_scopeCombo = new QComboBox;
    m_scopeCombo->setObjectName(QStringLiteral("scopeCombo"));
    m_scopeCombo->addItems({QStringLiteral("All devices"), QStringLiteral("Single device"), QStringLiteral("Selected devices")});
    // Connected after the entries are added: onScopeChanged redraws the sender column, and most of
    // the widgets it touches are created further down.
    connect(m_scopeCombo, &QComboBox::currentIndexChanged, this, &LocalSyncPage::onScopeChanged);
    layout->addWidget(labelledField(QStringLiteral("Device scope"), m_scopeCombo, column));

    m_singleCombo = new QComboBox;
    m_singleCombo->setObjectName(QStringLiteral("singleDeviceCombo"));
    // Uses activated, which only a user's choice emits. redrawSender clears and refills this combo
    // box, and with currentIndexChanged each refill would overwrite the chosen id.
    connect(m_singleCombo, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_singleCombo->itemData(index);
        // A row without data yields no id rather than 0, which could be mistaken for a real
        // device.
        m_singleDeviceId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    auto *singleBox = labelledField(QStringLiteral("Choose device"), m_singleCombo, column);
    singleBox->setObjectName(QStringLiteral("singleDeviceBox"));
    layout->addWidget(singleBox);

    m_selectRow = new QWidget(column);
    auto *selectRow = new QHBoxLayout(m_selectRow);
    selectRow->setContentsMargins(0, 0, 0, 0);
    auto *select = new QPushButton(QStringLiteral("Select"), m_selectRow);
    select->setObjectName(QStringLiteral("selectDevicesButton"));
    connect(select, &QPushButton::clicked, this,
            [this] { detachShown(this, pickSelectedDevices(), QStringLiteral("Choosing the devices")); });
    selectRow->addWidget(select);
    selectRow->addStretch(1);
    layout->addWidget(m_selectRow);
    m_scopeSummary = new QLabel(column);
    m_scopeSummary->setObjectName(QStringLiteral("scopeSummary"));
    layout->addWidget(m_scopeSummary);

    m_formatCombo = new QComboBox;
    m_formatCombo->setObjectName(QStringLiteral("formatCombo"));
    m_formatCombo->addItems({QStringLiteral("Modern format"), QStringLiteral("Legacy-compatible")});
    connect(m_formatCombo, &QComboBox::currentIndexChanged, this, &LocalSyncPage::onFormatChanged);
    layout->addWidget(labelledField(QStringLiteral("Payload format"), m_formatCombo, column));

    m_includeImagesCheck = new QCheckBox(QStringLiteral("Include layout images"), column);
    m_includeImagesCheck->setObjectName(QStringLiteral("includeImagesCheck"));
    // Set before the connection below, so the handler does not run for it. The member
    // m_includeImages has to start as true by itself for box and state to agree.
    m_includeImagesCheck->setChecked(true);
    connect(m_includeImagesCheck, &QCheckBox::toggled, this, [this](bool on) { m_includeImages = on; });
    layout->addWidget(m_includeImagesCheck);
    m_includeImagesHint = new QLabel(column);
    m_includeImagesHint->setObjectName(QStringLiteral("includeImagesHint"));
    m_includeImagesHint->setWordWrap(true);
    setTextRole(m_includeImagesHint, TextRole::muted);
    layout->addWidget(m_includeImagesHint);

    auto *addressRow = new QHBoxLayout;
    m_recipientField = new QLineEdit;
    m_recipientField->setObjectName(QStringLiteral("recipientIpField"));
    addressRow->addWidget(labelledField(QStringLiteral("Recipient IP"), m_recipientField, column), 1);
    m_portField = new QLineEdit(shownWholeNumber(sync::kReceivePort));
    m_portField->setObjectName(QStringLiteral("portField"));
    m_portField->setFixedWidth(112);
    m_portField->setAlignment(Qt::AlignCenter);
    // The field also supplies the port for receiving, so the receiver column is redrawn along with
    // the help text. The starting text is set before this connection and triggers nothing.
    connect(m_portField, &QLineEdit::textChanged, this, [this] {
        if (m_helpText->isVisible())
            m_helpText->setText(helpText());
        redrawReceiver();
    });
    addressRow->addWidget(labelledField(QStringLiteral("Port"), m_portField, column));
    layout->addLayout(addressRow);
    // The receiver takes a sync only with the token of its current start.
    m_tokenField = new QLineEdit;
    m_tokenField->setObjectName(QStringLiteral("tokenField"));
    m_tokenField->setPlaceholderText(QStringLiteral("Shown on the receiving device"));
    layout->addWidget(labelledField(QStringLiteral("Receiver's sync token"), m_tokenField, column));

    auto *nearbyRow = new QHBoxLayout;
    nearbyRow->addWidget(new QLabel(QStringLiteral("Nearby recipients"), column));
    auto *spinner = new BusySpinner(column, colorScheme().primary, 2);
    spinner->setFixedSize(16, 16);
    nearbyRow->addWidget(spinner);
    nearbyRow->addStretch(1);
    layout->addLayout(nearbyRow);
    m_scanError = new QLabel(column);
    m_scanError->setObjectName(QStringLiteral("scanError"));
    m_scanError->setWordWrap(true);
    setTextRole(m_scanError, TextRole::error);
    layout->addWidget(m_scanError);
    m_recipientList = new QListWidget(column);
    m_recipientList->setObjectName(QStringLiteral("recipientList"));
    m_recipientList->setMaximumHeight(200);
    connect(m_recipientList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The clicked row is used as an index into m_recipients, so the list must be filled in
        // that same order, as redrawRecipients does. The range test covers a moment when the two
        // differ in length.
        const int row = m_recipientList->row(item);
        if (row >= 0 && row < m_recipients.size())
            useRecipient(m_recipients.at(row));
    });
    layout->addWidget(m_recipientList);
    m_recipientsEmpty = new QLabel(column);
    m_recipientsEmpty->setObjectName(QStringLiteral("recipientsEmpty"));
    m_recipientsEmpty->setWordWrap(true);
    setTextRole(m_recipientsEmpty, TextRole::muted);
    layout->addWidget(m_recipientsEmpty);
    return column;
}

// Chooses between side-by-side and stacked columns and gives both the same fixed width. It needs
// m_columns and both column widgets, so the constructor calls it after building them.
void LocalSyncPage::updateColumns()
{
    // The body scrolls: leave room for its vertical scroll bar.
    const int width = qMax(0, this->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (width >= kWideLayout) {
        // The 48 pixels are the two outer margins and the gap, 16 each. A width of 752 gives (752
        // - 48) / 2 = 352 per column; 984 gives 468, which is cut to 440. The lower limit of 280
        // would take effect only if kWideLayout were below 608.
        const int column = qBound(280, (width - 48) / 2, 440);
        m_columns->setDirection(QBoxLayout::LeftToRight);
        m_columns->setSpacing(16);
        m_senderColumn->setFixedWidth(column);
        m_receiverColumn->setFixedWidth(column);
    } else {
        // Here just the two outer margins are taken off: 400 gives 368, 500 is cut from 468 to
        // 440, and 200 is raised from 168 to 200.
        const int column = qMax(200, qMin(width - 32, 440));
        m_columns->setDirection(QBoxLayout::TopToBottom);
        m_columns->setSpacing(24);
        m_senderColumn->setFixedWidth(column);
        m_receiverColumn->setFixedWidth(column);
    }
}

// The columns have fixed widths that no layout would adapt by itself, so they are worked out again
// on every resize.
void LocalSyncPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    updateColumns();
}

// --- state to widgets ---

void LocalSyncPage::redraw()
{
    // The three parts can each be redrawn alone, and most changes call just the one they affect.
    redrawSender();
    redrawReceiver();
    redrawRecipients();
}

// Derives the whole sender column from the members, so callers change the state first and then
// call this. It also runs for every progress report during a send.
void LocalSyncPage::redrawSender()
{
    m_sendButton->setEnabled(!m_sending);
    m_sendButton->setText(m_sending ? QStringLiteral("Sending…") : QStringLiteral("Send"));
    // Centres the spinner on the button: with a height of 32 it goes to y = (32 - 16) / 2 = 8.
    m_sendSpinner->move(10, (m_sendButton->height() - m_sendSpinner->height()) / 2);
    m_sendSpinner->setVisible(m_sending);
    m_sendProgress->setVisible(m_sending);
    // The total is 0 until the first progress report, so this branch also avoids a division by
    // zero.
    if (m_bytesTotal < 1) {
        m_sendBar->setValue(0);
        m_sendLabel->setText(QStringLiteral("Sending…"));
    } else {
        // With 3145728 of 12582912 bytes sent the bar stands at 250 and the label reads "3.0 /
        // 12.0 MB". The bound keeps the value in range should more bytes be reported than the
        // total.
        m_sendBar->setValue(int(1000 * qBound(0.0, double(m_bytesSent) / double(m_bytesTotal), 1.0)));
        m_sendLabel->setText(QStringLiteral("%1 / %2 MB").arg(mb(m_bytesSent), mb(m_bytesTotal)));
    }
    // The upload done, the answer comes only once the receiving user decides.
    m_sendWaitLabel->setVisible(m_sending && m_bytesTotal > 0 && m_bytesSent >= m_bytesTotal);
    // Acts on the combo box's direct parent, not on the combo box. Putting another widget between
    // the two would change what is hidden here.
    m_singleCombo->parentWidget()->setVisible(m_scope == SyncSendScope::single);
    m_selectRow->setVisible(m_scope == SyncSendScope::selected);
    m_scopeSummary->setVisible(m_scope != SyncSendScope::single);
    m_scopeSummary->setText(scopeSummary());
    if (m_scope == SyncSendScope::single) {
        // Refilled on each redraw while this scope is active, so the choices follow the current
        // device list. The selection is restored by id, not by row, because rows can shift.
        m_singleCombo->clear();
        for (const DeviceItem &d : m_context.devices().allDevices) {
            m_singleCombo->addItem(deviceLabel(d), d.id.get());
            if (m_singleDeviceId == d.id.get())
                m_singleCombo->setCurrentIndex(m_singleCombo->count() - 1);
        }
    }
    const bool legacy = m_format == SyncPayloadFormat::legacyCompatible;
    // The box is disabled but its tick is left alone here; onFormatChanged is what clears it.
    m_includeImagesCheck->setEnabled(!legacy);
    m_includeImagesHint->setText(legacy ? QStringLiteral("Legacy-compatible format cannot carry layout images. Switch to Modern or use "
                                                         "portable-layout.")
                                        : QStringLiteral("Off = lightweight send for heavy targets: the layout arrives, but images "
                                                         "the receiver lacks won't load."));
}

// Shows one of two things: the list, or a text that tells a search still under way from one that
// found nothing.
void LocalSyncPage::redrawRecipients()
{
    m_scanError->setVisible(m_lastScanError.has_value());
    m_scanError->setText(QStringLiteral("Scan failed: ") + m_lastScanError.value_or(QString()));
    // Compares lengths only, so changed entries of equal number would go unnoticed. A caller that
    // changes the recipients must clear the list widget first, as runAutoRecipientScan does.
    if (m_recipientList->count() != m_recipients.size()) {
        m_recipientList->clear();
        for (const SyncRecipient &r : m_recipients) {
            auto *item = new QListWidgetItem(r.toString() + QStringLiteral("\nClick to fill recipient"), m_recipientList);
            item->setData(Qt::UserRole, r.toString());
        }
    }
    m_recipientList->setVisible(!m_recipients.isEmpty());
    m_recipientsEmpty->setVisible(m_recipients.isEmpty());
    m_recipientsEmpty->setText(m_firstScanDone ? QStringLiteral("No recipients yet. On the receiving device: click Start receiving, "
                                                                "allow UDP 8082 in the firewall, stay on the same Wi‑Fi/subnet. You "
                                                                "can also enter an IP manually.")
                                               : QStringLiteral("Listening for recipients…"));
}

// For results and for input the user has to complete. Does nothing once the page is closing, as
// the message would be attached to a widget being destroyed.
void LocalSyncPage::showMessage(const QString &text)
{
    if (m_closing)
        return;
    showNSnackbar(this, text);
    Q_EMIT messageShown(text);
}

// The counterpart of showMessage for failed sends: it uses showAdvice instead of the snackbar but
// emits the same signal, so a listener hears of both kinds.
void LocalSyncPage::showFailure(const QString &text)
{
    if (m_closing)
        return;
    showAdvice(this, text);
    Q_EMIT messageShown(text);
}

// --- sending ---

std::optional<int> LocalSyncPage::port() const
{
    // The field is marked with what to write while it holds no port.
    const std::optional<qint64> value = readWholeNumberField(m_portField, 1, 65535);
    // The accepted range of 1 to 65535 fits an int, so the narrowing loses nothing. An empty
    // result means the field holds no usable port, and callers must test for it.
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

bool LocalSyncPage::ipKnown() const
{
    return m_myIp.has_value();
}

SyncReceiveOperation LocalSyncPage::sendOperation() const
{
    // Automatic is sent as an upsert, so other devices on the receiver are kept. There is no
    // default branch, which lets the compiler warn when a new policy is not handled.
    switch (m_policy) {
    case SyncDevicePolicy::replaceAll: return SyncReceiveOperation::replaceAll;
    case SyncDevicePolicy::insertOnly: return SyncReceiveOperation::insertOnly;
    case SyncDevicePolicy::automatic:
    case SyncDevicePolicy::upsertKeepOthers: break;
    }
    return SyncReceiveOperation::upsertKeepOthers;
}

QString LocalSyncPage::scopeSummary() const
{
    if (m_scope == SyncSendScope::all)
        return QStringLiteral("All devices (%1)").arg(m_context.devices().allDevices.size());
    if (m_scope == SyncSendScope::selected)
        return QStringLiteral("Selected devices (%1)").arg(m_selectedIds.size());
    // The single scope needs no summary, since redrawSender hides the label for it.
    return QString();
}

// Walks the current device list rather than the chosen ids, so the result keeps the list's order
// and an id whose device has been removed adds nothing. With ids 3 and 9 chosen and devices 1, 3
// and 5 present, only device 3 is returned.
QList<Json> LocalSyncPage::buildSelectedDeviceMaps() const
{
    QList<Json> maps;
    for (const DeviceItem &d : m_context.devices().allDevices) {
        const qint64 id = d.id.get();
        // An unset m_singleDeviceId equals no id, so the single scope without a choice takes
        // nothing and sendConfig reports an empty selection.
        const bool take = m_scope == SyncSendScope::all || (m_scope == SyncSendScope::single && m_singleDeviceId == id)
                          || (m_scope == SyncSendScope::selected && m_selectedIds.contains(id));
        if (take)
            maps.append(sanitizeDeviceMapForSync(d.toMap()));
    }
    return maps;
}

void LocalSyncPage::onScopeChanged(int index)
{
    m_scope = SyncSendScope(qBound(0, index, 2));
    if (m_scope == SyncSendScope::single) {
        const QList<DeviceItem> &devices = m_context.devices().allDevices;
        // The combo box will show its first entry without emitting activated, so the matching id
        // is set here. Without it, Send would find no device although one appears chosen.
        if (!m_singleDeviceId && !devices.isEmpty())
            m_singleDeviceId = devices.first().id.get();
    } else {
        // Leaving the single scope forgets the choice; coming back starts again at the first
        // device.
        m_singleDeviceId.reset();
    }
    redrawSender();
}

void LocalSyncPage::onFormatChanged(int index)
{
    m_format = index == 1 ? SyncPayloadFormat::legacyCompatible : SyncPayloadFormat::modern;
    if (m_format == SyncPayloadFormat::legacyCompatible)
        m_includeImagesCheck->setChecked(false);
    redrawSender();
}

// Lets the user tick devices and replaces m_selectedIds when Apply is pressed. Cancelling leaves
// the earlier selection as it was.
QCoro::Task<> LocalSyncPage::pickSelectedDevices()
{
    QPointer<LocalSyncPage> self(this);
    // The dialog belongs to the window, not to the page, so it can outlive the page. Its button
    // handlers therefore use the dialog and its list and no page members.
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("selectDevicesDialog"));
    dialog->setWindowTitle(QStringLiteral("Select devices to send"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFixedWidth(480);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Select devices to send"), dialog);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    auto *top = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Select all"), dialog);
    all->setObjectName(QStringLiteral("selectAllButton"));
    auto *none = new QPushButton(QStringLiteral("Clear"), dialog);
    none->setObjectName(QStringLiteral("clearSelectionButton"));
    top->addWidget(all);
    top->addWidget(none);
    top->addStretch(1);
    layout->addLayout(top);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("selectDevicesList"));
    list->setMaximumHeight(320);
    for (const DeviceItem &d : m_context.devices().allDevices) {
        auto *item = new QListWidgetItem(deviceLabel(d) + QLatin1Char('\n') + (d.displayName.isSet() ? d.displayName.get() : QString()),
                                         list);
        // The id travels with the row, so reading the ticks back does not depend on labels or on
        // the device list staying the same while the dialog is open.
        item->setData(Qt::UserRole, d.id.get());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_selectedIds.contains(d.id.get()) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    const auto checkAll = [list](Qt::CheckState state) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(state);
    };
    connect(all, &QPushButton::clicked, dialog, [checkAll] { checkAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, dialog, [checkAll] { checkAll(Qt::Unchecked); });
    const DialogButtons buttons = addDialogButtons(dialog, layout, QStringLiteral("Apply"));
    QPushButton *cancel = buttons.reject;
    cancel->setObjectName(QStringLiteral("cancelSelectionButton"));
    QPushButton *apply = buttons.accept;
    apply->setObjectName(QStringLiteral("applySelectionButton"));
    connect(apply, &QPushButton::clicked, dialog, [dialog, list] {
        QVariantList ids;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                ids.append(list->item(i)->data(Qt::UserRole));
        }
        // The ids are left on the dialog for the code after the wait. They must be stored before
        // accept, which ends the wait. Ticking 3 and 5 stores a list of those two ids.
        dialog->setProperty("chosen", ids);
        dialog->accept();
    });
    QPointer<QDialog> guard(dialog);
    const int result = co_await execAsync(dialog);
    // The page pointer is tested before m_closing is read through it, and the dialog pointer
    // before its property is read; either object may have gone during the wait.
    if (!self || self->m_closing || result != QDialog::Accepted || !guard)
        co_return;
    // The dialog opened with the earlier choice ticked, so its result is the complete selection
    // and replaces the set. Applying with nothing ticked empties it.
    m_selectedIds.clear();
    for (const QVariant &id : guard->property("chosen").toList())
        m_selectedIds.insert(id.toLongLong());
    redrawSender();
}

// Fills in address and port, but not the token, which the user still has to type. Setting the port
// also runs that field's handler, so this computer's receiving port changes with it.
void LocalSyncPage::useRecipient(const SyncRecipient &recipient)
{
    m_recipientField->setText(recipient.host);
    m_portField->setText(shownWholeNumber(recipient.port));
}

// Checks the input, gathers devices and images, sends them and reports the outcome. Everything up
// to the co_await runs without a break, so the field values, devices and layouts come from one
// moment.
QCoro::Task<> LocalSyncPage::sendConfig()
{
    QPointer<LocalSyncPage> self(this);
    // All checks come before m_sending is set, so a refused attempt returns with the button
    // enabled and nothing to undo.
    const QString host = m_recipientField->text().trimmed();
    if (host.isEmpty()) {
        showMessage(QStringLiteral("Enter recipient IP address."));
        co_return;
    }
    const std::optional<int> target = port();
    if (!target) {
        showMessage(QStringLiteral("Invalid port."));
        co_return;
    }
    const QList<Json> maps = buildSelectedDeviceMaps();
    if (maps.isEmpty()) {
        showMessage(QStringLiteral("No devices selected to send."));
        co_return;
    }
    const QString token = m_tokenField->text().trimmed();
    if (token.isEmpty()) {
        showMessage(QStringLiteral("Enter the receiver's sync token (shown on the receiving device while it receives)."));
        co_return;
    }
    m_sendCancel = new sync::SyncCancelToken(this);
    // Disables the Send button through redrawSender, which is what keeps a second click from
    // starting another send and replacing the cancel token.
    m_sending = true;
    m_bytesSent = 0;
    m_bytesTotal = 0;
    redrawSender();

    sync::SyncSendOptions options;
    options.cancelToken = m_sendCancel;
    options.syncToken = token;
    if (m_includeImages && m_format == SyncPayloadFormat::modern) {
        QStringList layouts;
        for (const Json &map : maps) {
            // A device without layout data, or with data that is not a string, is skipped; the
            // device itself is still sent.
            if (const auto it = map.find("layoutData"); it != map.end() && it->is_string())
                layouts.append(it->get<QString>());
        }
        try {
            const layout::SyncImageAssetsPackResult packed =
                layout::packImageAssetsForLayoutData({m_context.layoutImages(), m_context.mediaCatalog()}, layouts);
            // Images that are too large are left out with a message, and the send goes on with the
            // layouts alone.
            if (packed.omittedTooLarge)
                showMessage(QStringLiteral("Layout images omitted — payload would exceed the soft size limit (~%1 bytes). Use "
                                           "portable layout push for large media.")
                                .arg(packed.encodedBytesEstimate));
            else if (packed.imageAssets.is_object() && !packed.imageAssets.empty())
                options.imageAssets = packed.imageAssets;
        } catch (const std::exception &e) {
            // A failure to pack images is logged and does not stop the send; the options then
            // carry no images.
            qWarning().noquote() << "[sync] Layout images not packed:" << e.what();
        }
    }
    if (m_myIp)
        options.senderName = *m_myIp;
    // Captures a QPointer instead of this, because a progress report may arrive after the page has
    // been destroyed.
    options.onSendProgress = [self](qint64 sent, qint64 total) {
        if (!self || self->m_closing)
            return;
        self->m_bytesSent = sent;
        self->m_bytesTotal = total;
        self->redrawSender();
    };

    // The outcome is gathered in locals, since the page may be gone after the wait. No member is
    // used until the test below the handlers.
    QString message;
    bool failed = false;
    try {
        const SyncReceiveOperation operation = sendOperation();
        QList<Json> devices = maps;
        // Waits without blocking the UI, so progress, Cancel and the scan go on meanwhile. The
        // page may be closed before this returns.
        const SyncReceiveOutcome outcome = co_await sync::sendConfigTo(m_context.http(), host, *target, std::move(devices), m_format,
                                                                       operation, std::move(options));
        // A refusal by the receiving user is a normal answer, not an exception, and failed stays
        // false. When the receiver's message yields no counts, the sentence names just the host.
        if (!outcome.applied)
            message = QStringLiteral("Receiver discarded the sync.");
        else if (const std::optional<QString> counts = syncResultSentence(outcome.message))
            message = QStringLiteral("Config applied on %1: %2.").arg(host, *counts);
        else
            message = QStringLiteral("Config applied on %1.").arg(host);
    } catch (const sync::SyncCancelledError &) {
        // Not counted as a failure, as the user asked for it, so it is shown by showMessage. C++
        // takes the first handler that fits, so the special cases must stand before the general
        // ones.
        message = QStringLiteral("Send cancelled.");
    } catch (const sync::SyncTokenRefusedError &) {
        failed = true;
        message = QStringLiteral("Send failed: the sync token did not match. Type the token the receiving device shows under "
                                 "“Receive on this device” and send again.");
    } catch (const KelzoException &e) {
        failed = true;
        message = QStringLiteral("Send failed: ") + e.message();
    } catch (const std::exception &e) {
        failed = true;
        message = QStringLiteral("Send failed: ") + errorText(e);
    }
    if (!self || self->m_closing)
        co_return;
    if (failed)
        showFailure(message);
    else
        showMessage(message);
    // Reached for success, refusal, cancel and failure alike, so the button is enabled again after
    // each of them.
    m_sending = false;
    // Deleted on a later turn of the event loop rather than at once, so code still on the call
    // stack can finish with the token. The pointer is cleared so that cancelSend does nothing
    // between sends.
    if (m_sendCancel)
        m_sendCancel->deleteLater();
    m_sendCancel = nullptr;
    redrawSender();
}

// Only asks for the cancel. The widgets are reset in sendConfig, once the waiting send has ended.
void LocalSyncPage::cancelSend()
{
    if (m_sendCancel)
        m_sendCancel->cancel();
}

// --- discovery and this device's address ---

void LocalSyncPage::startAutoRecipientScan()
{
    // The first scan starts at once instead of after one interval. Call this once per page: a
    // second call would connect the timer again and double the scans.
    detachShown(this, runAutoRecipientScan(), QStringLiteral("Looking for recipients"));
    m_scanTimer->setInterval(kScanInterval);
    connect(m_scanTimer, &QTimer::timeout, this,
            [this] { detachShown(this, runAutoRecipientScan(), QStringLiteral("Looking for recipients")); });
    m_scanTimer->start();
}

QCoro::Task<> LocalSyncPage::runAutoRecipientScan()
{
    // A timer tick that finds the previous scan still running is dropped, so scans never overlap
    // or pile up.
    if (m_closing || m_scanRunning)
        co_return;
    QPointer<LocalSyncPage> self(this);
    m_scanRunning = true;
    QList<SyncRecipient> found;
    std::optional<QString> error;
    try {
        // The token is a child of the page and may be deleted during the scan, so it is handed
        // over as a guarded pointer.
        QPointer<sync::SyncCancelToken> stop(m_scanStop);
        found = co_await sync::scanForRecipients(kScanInterval, kScanPulses, sync::kDiscoveryPort, std::move(stop));
    } catch (const std::exception &e) {
        // The error is kept until the page has been checked, then shown above the list. The next
        // timer tick tries again.
        error = errorText(e);
    }
    if (!self || self->m_closing)
        co_return;
    m_scanRunning = false;
    refreshReceiveOwnership();
    // The first finished scan counts as a change even when it finds nothing, because the text has
    // to move from "Listening" to "No recipients yet". A new, different or vanished error counts
    // too.
    bool changed = !m_firstScanDone || error != m_lastScanError;
    for (const SyncRecipient &r : found) {
        // Recipients already known are skipped, and this method removes none: one that misses a
        // scan stays listed.
        if (!m_recipients.contains(r)) {
            m_recipients.append(r);
            changed = true;
        }
    }
    // New entries are appended in the order found; sorting by their text gives the list a steady
    // order.
    std::sort(m_recipients.begin(), m_recipients.end(),
              [](const SyncRecipient &a, const SyncRecipient &b) { return a.toString() < b.toString(); });
    m_firstScanDone = true;
    m_lastScanError = error;
    if (changed) {
        // Emptying the widget makes its length differ from m_recipients, which is how
        // redrawRecipients knows to rebuild it. Scans without news skip this, so the list keeps
        // its scroll position and selection.
        m_recipientList->clear();
        redrawRecipients();
    }
}

QCoro::Task<> LocalSyncPage::loadMyIp()
{
    QPointer<LocalSyncPage> self(this);
    // Set before the redraw, so the receiver side can show that the address is still being looked
    // up.
    m_ipLoading = true;
    redrawReceiver();
    // Reading the interfaces is quick; handing the answer back on the next
    // turn keeps the page's opening free of it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || self->m_closing)
        co_return;
    const sync::LocalSyncNetworkInfo info = sync::resolveLocalSyncNetworkInfo(m_context.platform());
    m_myIp = info.primaryIpv4;
    m_allIps = info.localIpv4s;
    m_ipLoading = false;
    // Receiving may have been started while the address was still unknown. Discovery needs both
    // address and port, so it is started here as soon as the address is there, provided the port
    // field is valid.
    if (m_receiving && m_myIp) {
        if (const auto listen = port())
            m_context.syncDiscovery().start(*m_myIp, *listen);
    }
    redrawReceiver();
}

} // namespace kelzo
