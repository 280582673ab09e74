#include "ui/layout/commands/custom_command_test_pane.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/commands/command_test_run.h"
#include "core/layout/commands/tcp_profile_form.h"
#include "core/layout/commands/tcp_test_config_inference.h"
#include "core/layout/exec/transports/tcp_payload.h"
#include "core/layout/model/layout_model.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kScrollMs = 100;
constexpr int kPaneMinHeight = 180;
constexpr int kTimelineHeight = 110;

QPlainTextEdit *monospaceBox(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setMonospace(box);
    box->setPlaceholderText(placeholder);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return box;
}

// After the next frame, to its end with a short ease-out.
void scrollToEndSoon(QPlainTextEdit *box)
{
    QTimer::singleShot(0, box, [box] {
        QScrollBar *bar = box->verticalScrollBar();
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(kScrollMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CustomCommandTestPane::CustomCommandTestPane(Context context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("commandTestColumn"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);

    m_batchNote = new QLabel(tr("Testing is disabled in batch edit mode.") + QStringLiteral("\n\n")
                                 + tr("Adjust fields on the left, then Save. You will confirm which fields change "
                                      "before they are applied to all selected commands."),
                             this);
    m_batchNote->setObjectName(QStringLiteral("testBatchNote"));
    m_batchNote->setWordWrap(true);
    m_batchNote->setAlignment(Qt::AlignCenter);
    m_batchNote->hide();
    outer->addWidget(m_batchNote);

    m_session = new QWidget(this);
    auto *layout = new QVBoxLayout(m_session);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_session, 1);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(tr("Test"), m_session);
    title->setObjectName(QStringLiteral("testTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    m_asSavedButton = textButton(tr("Test as saved"), QStringLiteral("testAsSavedButton"), m_session);
    m_asSavedButton->setFlat(true);
    header->addWidget(m_asSavedButton);
    m_testingIndicator = new QProgressBar(m_session);
    m_testingIndicator->setObjectName(QStringLiteral("testingIndicator"));
    m_testingIndicator->setRange(0, 0);
    m_testingIndicator->setTextVisible(false);
    m_testingIndicator->setFixedSize(18, 18);
    m_testingIndicator->hide();
    header->addWidget(m_testingIndicator);
    m_testButton = textButton(tr("Test"), QStringLiteral("testButton"), m_session);
    header->addWidget(m_testButton);
    layout->addLayout(header);

    auto *options = new QHBoxLayout;
    m_compactCheck = new QCheckBox(QStringLiteral("-c"), m_session);
    m_compactCheck->setObjectName(QStringLiteral("compactOutputCheck"));
    m_verboseCheck = new QCheckBox(QStringLiteral("-v"), m_session);
    m_verboseCheck->setObjectName(QStringLiteral("verboseOutputCheck"));
    m_verboseCheck->setChecked(true);
    m_connectSwitch = new ToggleSwitch(tr("Connect"), m_session);
    m_connectSwitch->setObjectName(QStringLiteral("connectSwitch"));
    options->addWidget(m_compactCheck);
    options->addWidget(m_verboseCheck);
    options->addStretch(1);
    options->addWidget(m_connectSwitch);
    layout->addLayout(options);

    m_inferenceRow = new QWidget(m_session);
    auto *inference = new QHBoxLayout(m_inferenceRow);
    inference->setContentsMargins(0, 0, 0, 0);
    QPushButton *useSettings =
        textButton(tr("Use test session settings"), QStringLiteral("useTestSessionSettingsButton"), m_inferenceRow);
    QPushButton *promptFromSelection =
        textButton(tr("Set prompt from selection"), QStringLiteral("setPromptFromSelectionButton"), m_inferenceRow);
    QPushButton *loginPrelude = textButton(tr("Login prelude"), QStringLiteral("testLoginPreludeButton"), m_inferenceRow);
    inference->addWidget(useSettings);
    inference->addWidget(promptFromSelection);
    inference->addWidget(loginPrelude);
    inference->addStretch(1);
    layout->addWidget(m_inferenceRow);

    m_tcpOutput = new QWidget(m_session);
    auto *tcpOutput = new QVBoxLayout(m_tcpOutput);
    tcpOutput->setContentsMargins(0, 0, 0, 0);
    auto *panes = new QHBoxLayout;
    const auto paneColumn = [this, panes](const QString &label, QPlainTextEdit *box) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(label, m_tcpOutput));
        box->setMinimumHeight(kPaneMinHeight);
        column->addWidget(box, 1);
        panes->addLayout(column, 1);
    };
    m_sentPane = monospaceBox(QStringLiteral("sentPane"), tr("Sent bytes appear here during test"), m_tcpOutput);
    m_receivedPane =
        monospaceBox(QStringLiteral("receivedPane"), tr("Received data appears here during test"), m_tcpOutput);
    paneColumn(tr("Sent"), m_sentPane);
    paneColumn(tr("Received"), m_receivedPane);
    tcpOutput->addLayout(panes, 1);
    m_timelineBox = monospaceBox(QStringLiteral("timelineBox"), QString(), m_tcpOutput);
    m_timelineBox->setFixedHeight(kTimelineHeight);
    tcpOutput->addWidget(m_timelineBox);
    layout->addWidget(m_tcpOutput, 1);

    m_logBox = monospaceBox(QStringLiteral("testLogBox"),
                            tr("Click \"Test\" to execute the command and see the response"), m_session);
    m_logBox->setMinimumHeight(kPaneMinHeight);
    layout->addWidget(m_logBox, 1);

    m_adhocRow = new QWidget(m_session);
    auto *adhoc = new QVBoxLayout(m_adhocRow);
    adhoc->setContentsMargins(0, 0, 0, 0);
    auto *adhocLine = new QHBoxLayout;
    m_adhocField = new QLineEdit(m_adhocRow);
    m_adhocField->setObjectName(QStringLiteral("adhocField"));
    QPushButton *send = textButton(tr("Send"), QStringLiteral("adhocSendButton"), m_adhocRow);
    adhocLine->addWidget(m_adhocField, 1);
    adhocLine->addWidget(send);
    adhoc->addLayout(adhocLine);
    auto *adhocHelp = new QLabel(tr("Ad-hoc TCP/telnet send (not saved)"), m_adhocRow);
    adhocHelp->setObjectName(QStringLiteral("fieldHelp"));
    adhoc->addWidget(adhocHelp);
    layout->addWidget(m_adhocRow);

    m_clearButton = textButton(tr("Clear History"), QStringLiteral("clearHistoryButton"), m_session);
    m_clearButton->setFlat(true);
    layout->addWidget(m_clearButton, 0, Qt::AlignLeft);

    connect(m_testButton, &QPushButton::clicked, this, &CustomCommandTestPane::testCommand);
    connect(m_asSavedButton, &QPushButton::clicked, this, &CustomCommandTestPane::testCommandAsSaved);
    connect(m_compactCheck, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(m_connectSwitch, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            connectPersistent();
        else
            disconnectPersistent();
    });
    connect(useSettings, &QPushButton::clicked, this, &CustomCommandTestPane::useTestSessionSettings);
    connect(promptFromSelection, &QPushButton::clicked, this, &CustomCommandTestPane::setPromptFromSelection);
    connect(loginPrelude, &QPushButton::clicked, this, &CustomCommandTestPane::applyLoginPreludeFromLayout);
    connect(send, &QPushButton::clicked, this, &CustomCommandTestPane::sendAdhoc);
    connect(m_adhocField, &QLineEdit::returnPressed, this, &CustomCommandTestPane::sendAdhoc);
    connect(m_clearButton, &QPushButton::clicked, this, &CustomCommandTestPane::clearHistory);
    updateControls();
}

CustomCommandTestPane::~CustomCommandTestPane()
{
    closeConnection();
}

bool CustomCommandTestPane::tcp() const
{
    return m_context.form->protocol == Protocol::tcp;
}

CommandContext CustomCommandTestPane::commandContext() const
{
    CommandContext context;
    if (m_context.device && m_context.device->id.isSet())
        context.layoutDeviceId = m_context.device->id.get();
    return context;
}

void CustomCommandTestPane::refresh()
{
    updateControls();
}

void CustomCommandTestPane::setBatchMode(bool batch)
{
    m_batch = batch;
    updateControls();
}

void CustomCommandTestPane::updateControls()
{
    m_batchNote->setVisible(m_batch);
    m_session->setVisible(!m_batch);
    const bool isTcp = tcp();
    m_testButton->setText(m_testing ? tr("Testing...") : tr("Test"));
    m_testButton->setIcon(m_testing ? QIcon() : materialIcon(QStringLiteral("play_arrow"), colorScheme().onSurface, 18));
    m_testButton->setEnabled(!m_testing);
    m_testingIndicator->setVisible(m_testing);
    m_asSavedButton->setVisible(isTcp);
    m_asSavedButton->setEnabled(!m_testing);
    m_connectSwitch->setVisible(isTcp);
    m_connectSwitch->setChecked(m_connected || m_connecting);
    m_connectSwitch->setText(m_connected ? tr("Connected") : tr("Connect"));
    m_connectSwitch->setEnabled(!m_connecting);
    m_inferenceRow->setVisible(isTcp);
    m_tcpOutput->setVisible(isTcp);
    m_timelineBox->setVisible(!m_timeline.isEmpty());
    m_logBox->setVisible(!isTcp);
    m_adhocRow->setVisible(isTcp);
    m_clearButton->setVisible(!m_messages.isEmpty() || !m_timeline.isEmpty());
    if (!m_messages.isEmpty()) {
        const QString shown = m_compactCheck->isChecked() ? m_messages.constLast() : m_messages.join(QLatin1Char('\n'));
        if (m_logBox->toPlainText() != shown)
            m_logBox->setPlainText(shown);
    }
}

void CustomCommandTestPane::addMessage(const QString &text)
{
    m_messages.append(testLogLine(text, QTime::currentTime()));
    updateControls();
    scrollToEndSoon(m_logBox);
}

void CustomCommandTestPane::appendTcpPaneText(QPlainTextEdit *pane, const QString &text)
{
    const QString current = pane->toPlainText();
    if (m_compactCheck->isChecked() || current.isEmpty())
        pane->setPlainText(text);
    else
        pane->setPlainText(current + QLatin1Char('\n') + text);
    scrollToEndSoon(pane);
}

void CustomCommandTestPane::addTcpSent(const QString &text, qint64 byteCount)
{
    const QString display = toAsciiDisplay(text);
    m_timeline.addSent(display, byteCount);
    m_timelineBox->setPlainText(m_timeline.formatForDisplay());
    scrollToEndSoon(m_timelineBox);
    appendTcpPaneText(m_sentPane, display);
    addMessage(QStringLiteral("TX: ") + display + QStringLiteral(" (") + QString::number(byteCount)
               + QStringLiteral(" bytes)"));
}

void CustomCommandTestPane::addTcpReceived(const QString &text)
{
    const QString display = toAsciiDisplay(text);
    m_timeline.addReceived(display, text.size());
    m_timelineBox->setPlainText(m_timeline.formatForDisplay());
    scrollToEndSoon(m_timelineBox);
    appendTcpPaneText(m_receivedPane, display);
    addMessage(QStringLiteral("RX: ") + display);
}

void CustomCommandTestPane::clearHistory()
{
    m_messages.clear();
    m_logBox->clear();
    m_timeline.clear();
    m_timelineBox->clear();
    m_sentPane->clear();
    m_receivedPane->clear();
    m_lastSnapshot.reset();
    updateControls();
}

void CustomCommandTestPane::testCommand()
{
    if (m_batch || m_testing)
        return;
    if (const std::optional<QString> problem = testCommandProblem(*m_context.form)) {
        showNSnackbar(this, *problem);
        return;
    }
    detach(runTest(), QStringLiteral("Command test"));
}

void CustomCommandTestPane::sendTestOverConnection()
{
    const CommandForm &form = *m_context.form;
    try {
        // The draft already carries the preset, the encoding and the profile text of the form.
        const LayoutCommand draft = buildDraftTcpCommand(form, form.payloadFormat, form.protocol);
        const TcpTransportProfile profile = TcpTransportProfile::fromCommand(draft, std::nullopt);
        const QByteArray bytes = preparePayload(profile, draft, draft.port);
        QString error;
        if (!m_socket || !m_socket->send(bytes, &error))
            throw KelzoException(error.isEmpty() ? QStringLiteral("Connection is not open") : error);
        addTcpSent(QString::fromUtf8(bytes), bytes.size());
        addMessage(QStringLiteral("Sent ") + QString::number(bytes.size()) + QStringLiteral(" bytes on persistent connection")
                   + (shouldAppendCrlf(profile, draft, draft.port) ? QStringLiteral(" (CRLF applied)") : QString())
                   + QLatin1Char('.'));
    } catch (const std::exception &e) {
        addMessage(QStringLiteral("Error: ") + errorText(e));
        qDebug().noquote() << QStringLiteral("Test command error: ") + errorText(e);
    }
}

QCoro::Task<> CustomCommandTestPane::runTest()
{
    const QPointer<CustomCommandTestPane> self(this);
    const CommandForm form = *m_context.form;
    const std::optional<LayoutCommand> built = buildTestCommandFromForm(form);
    if (!built)
        co_return;
    m_testing = true;
    addMessage(QStringLiteral("Testing command..."));
    m_lastSnapshot = editorTcpSnapshot(form, m_receivedPane->toPlainText());
    // Only a TCP test goes over the open connection; the others are queued as usual.
    if (m_connected && m_socket && form.protocol == Protocol::tcp) {
        sendTestOverConnection();
        m_testing = false;
        updateControls();
        co_return;
    }
    try {
        const QString target = resolveTestTarget(*built, m_context.deviceIp);
        if (m_verboseCheck->isChecked())
            for (const QString &line : testDescriptionLines(*built, target))
                addMessage(line);
        for (const QString &line : testReauthLines(*built))
            addMessage(line);
        if (!m_context.executor)
            throw KelzoException(QStringLiteral("No command queue"));
        LayoutCommand command = *built;
        std::optional<QString> address = target;
        std::optional<qint64> port;
        CommandContext context = commandContext();
        QCoro::Task<QString> queued = m_context.executor->queue(std::move(command), address, port, context);
        const QString reply = co_await std::move(queued);
        if (!self || m_closed)
            co_return;
        if (form.protocol == Protocol::tcp && !reply.isEmpty())
            addTcpReceived(reply);
        addMessage(QStringLiteral("Success: ") + reply);
    } catch (const std::exception &e) {
        if (!self || m_closed)
            co_return;
        addMessage(QStringLiteral("Error: ") + errorText(e));
        qDebug().noquote() << QStringLiteral("Test command error: ") + errorText(e);
    }
    m_testing = false;
    updateControls();
}

void CustomCommandTestPane::testCommandAsSaved()
{
    if (m_batch || m_testing)
        return;
    if (!m_context.command || m_context.command->protocol != Protocol::tcp) {
        testCommand();
        return;
    }
    detach(runSavedTest(), QStringLiteral("Saved command test"));
}

QCoro::Task<> CustomCommandTestPane::runSavedTest()
{
    const QPointer<CustomCommandTestPane> self(this);
    m_testing = true;
    addMessage(QStringLiteral("Testing saved command transport settings..."));
    try {
        if (!m_context.executor)
            throw KelzoException(QStringLiteral("No command queue"));
        LayoutCommand command = *m_context.command;
        std::optional<QString> address = resolveTestTarget(command, m_context.deviceIp);
        std::optional<qint64> port;
        CommandContext context = commandContext();
        QCoro::Task<QString> queued = m_context.executor->queue(std::move(command), address, port, context);
        const QString reply = co_await std::move(queued);
        if (!self || m_closed)
            co_return;
        addMessage(QStringLiteral("Success (saved): ") + reply);
    } catch (const std::exception &e) {
        if (!self || m_closed)
            co_return;
        addMessage(QStringLiteral("Error (saved): ") + errorText(e));
    }
    m_testing = false;
    updateControls();
}

void CustomCommandTestPane::connectPersistent()
{
    if (m_connecting || m_connected) {
        updateControls();
        return;
    }
    const CommandForm &form = *m_context.form;
    const TestEndpoint endpoint = testConnectionEndpoint(form, m_context.deviceIp);
    if (endpoint.host.isEmpty()) {
        showNSnackbar(this, tr("Enter target to connect"));
        updateControls();
        return;
    }
    m_connecting = true;
    addMessage(QStringLiteral("Connecting to ") + endpoint.host + QLatin1Char(':') + QString::number(endpoint.port)
               + QStringLiteral("..."));
    const bool telnet = form.connectionStrategy
                        && (*form.connectionStrategy == ConnectionStrategy::telnetOneshot
                            || *form.connectionStrategy == ConnectionStrategy::telnetPersistent);
    if (telnet)
        addMessage(QStringLiteral("Waiting for telnet handshake..."));
    if (endpoint.port < 0 || endpoint.port > 65535) {
        m_connecting = false;
        addMessage(QStringLiteral("Connection error: port out of range"));
        return;
    }
    PersistentTestSocket::Options options;
    options.host = endpoint.host;
    options.port = quint16(endpoint.port);
    options.telnet = telnet;
    options.readyPattern = form.readyPattern.trimmed();
    options.readyRequired = form.telnetRequireReady;
    options.encoding = form.tcpEncoding;
    auto *socket = new PersistentTestSocket(options, m_timings, this);
    m_socket = socket;
    const QString where = endpoint.host + QLatin1Char(':') + QString::number(endpoint.port);
    connect(socket, &PersistentTestSocket::connected, this, [this, where, telnet] {
        m_connecting = false;
        m_connected = true;
        addMessage(QStringLiteral("Connected to ") + where
                   + (telnet ? QStringLiteral(" (handshake complete)") : QString()));
    });
    connect(socket, &PersistentTestSocket::dataReceived, this, &CustomCommandTestPane::addTcpReceived);
    connect(socket, &PersistentTestSocket::socketError, this,
            [this](const QString &error) { addMessage(QStringLiteral("Socket error: ") + error); });
    connect(socket, &PersistentTestSocket::connectFailed, this, [this, socket](const QString &error) {
        m_socket = nullptr;
        m_connecting = false;
        m_connected = false;
        socket->closeAndDispose();
        addMessage(QStringLiteral("Connection error: ") + error);
    });
    connect(socket, &PersistentTestSocket::notEstablished, this, [this] {
        m_socket = nullptr;
        m_connecting = false;
        m_connected = false;
        updateControls();
    });
    connect(socket, &PersistentTestSocket::closedByPeer, this, [this, socket] {
        m_socket = nullptr;
        m_connecting = false;
        m_connected = false;
        socket->closeAndDispose();
        addMessage(QStringLiteral("Connection closed by server"));
    });
    updateControls();
    socket->open();
}

void CustomCommandTestPane::disconnectPersistent()
{
    const QPointer<PersistentTestSocket> handle = m_socket;
    m_socket = nullptr;
    m_connected = false;
    m_connecting = false;
    addMessage(QStringLiteral("Disconnected"));
    if (handle)
        handle->closeAndDispose();
}

void CustomCommandTestPane::closeConnection()
{
    m_closed = true;
    const QPointer<PersistentTestSocket> handle = m_socket;
    m_socket = nullptr;
    m_connected = false;
    m_connecting = false;
    if (handle)
        handle->closeAndDispose();
}

void CustomCommandTestPane::sendAdhoc()
{
    const QString line = m_adhocField->text();
    if (line.isEmpty()) {
        showNSnackbar(this, tr("Enter a line to send"));
        return;
    }
    if (!tcp()) {
        showNSnackbar(this, tr("Ad-hoc send is for TCP/telnet only"));
        return;
    }
    const CommandForm &form = *m_context.form;
    const TestEndpoint endpoint = testConnectionEndpoint(form, m_context.deviceIp);
    if (endpoint.host.isEmpty()) {
        showNSnackbar(this, tr("Enter target to connect"));
        return;
    }
    if (!m_connected || !m_socket) {
        LayoutCommand command = buildAdhocCommand(form, line, endpoint);
        QString host = endpoint.host;
        detach(runAdhocOneShot(std::move(command), std::move(host)), QStringLiteral("Ad-hoc send"));
        return;
    }
    try {
        const LayoutCommand draft = buildDraftTcpCommand(form, PayloadFormat::string, Protocol::tcp, line);
        const QByteArray bytes = preparePayloadBytes(draft, endpoint.port);
        QString error;
        if (!m_socket->send(bytes, &error))
            throw KelzoException(error);
        addTcpSent(line, bytes.size());
        if (m_compactCheck->isChecked())
            m_adhocField->clear();
    } catch (const std::exception &e) {
        addMessage(QStringLiteral("Ad-hoc send error: ") + errorText(e));
    }
}

QCoro::Task<> CustomCommandTestPane::runAdhocOneShot(LayoutCommand command, QString host)
{
    const QPointer<CustomCommandTestPane> self(this);
    try {
        if (!m_context.executor)
            throw KelzoException(QStringLiteral("No command queue"));
        std::optional<QString> address = host;
        std::optional<qint64> port;
        CommandContext context = commandContext();
        QCoro::Task<QString> queued = m_context.executor->queue(std::move(command), address, port, context);
        const QString reply = co_await std::move(queued);
        if (!self || m_closed)
            co_return;
        addMessage(QStringLiteral("Ad-hoc (oneshot): ") + reply);
        if (m_compactCheck->isChecked())
            m_adhocField->clear();
    } catch (const std::exception &e) {
        if (!self || m_closed)
            co_return;
        addMessage(QStringLiteral("Ad-hoc error: ") + errorText(e));
    }
}

void CustomCommandTestPane::useTestSessionSettings()
{
    CommandForm &form = *m_context.form;
    const TcpTestSessionSnapshot snapshot =
        m_lastSnapshot ? *m_lastSnapshot : editorTcpSnapshot(form, m_receivedPane->toPlainText());
    applyTcpSnapshotToForm(form, snapshot);
    if (m_context.formChanged)
        m_context.formChanged();
    showNSnackbar(this, tr("Applied settings from test session"));
}

void CustomCommandTestPane::setPromptFromSelection()
{
    const QTextCursor cursor = m_receivedPane->textCursor();
    const QString text = m_receivedPane->toPlainText();
    const int start = std::clamp(int(std::min(cursor.anchor(), cursor.position())), 0, int(text.size()));
    const int end = std::clamp(int(std::max(cursor.anchor(), cursor.position())), 0, int(text.size()));
    if (end <= start) {
        showNSnackbar(this, tr("Select text in the Received pane first"));
        return;
    }
    const std::optional<QString> prompt = inferPromptFromSelection(text.mid(start, end - start));
    if (!prompt || prompt->isEmpty()) {
        showNSnackbar(this, tr("Could not infer prompt from selection"));
        return;
    }
    CommandForm &form = *m_context.form;
    form.readyPattern = *prompt;
    if (form.reauthTrigger.trimmed().isEmpty())
        form.reauthTrigger = *prompt;
    if (m_context.formChanged)
        m_context.formChanged();
}

void CustomCommandTestPane::applyLoginPreludeFromLayout()
{
    if (!m_context.layoutModel)
        return;
    const std::optional<QString> editedId =
        m_context.command ? std::optional<QString>(m_context.command->id) : std::nullopt;
    if (applyLoginPrelude(*m_context.form, m_context.layoutModel->commands, editedId) == LoginPreludeOutcome::noneFound) {
        showNSnackbar(this, tr("No login/auth TCP command found in layout. Create one first."));
        return;
    }
    if (m_context.formChanged)
        m_context.formChanged();
    showNSnackbar(this, tr("Login prelude reauth command applied"));
}

} // namespace kelzo::layout
