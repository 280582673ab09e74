// The command editor while it edits many commands: the form with its
// "-- no change --" entries, the patch it makes, the confirmation and the
// save that hands every patched command back.
#include "core/layout/commands/tcp_profile_form.h"
#include "core/layout/model/layout_model.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

// The order of these three lists is the order of the entries in their drop-downs.
const QList<Protocol> kBatchProtocols{Protocol::tcp, Protocol::http, Protocol::udp, Protocol::remote, Protocol::wol};
const QList<HttpMethod> kBatchMethods{HttpMethod::get,     HttpMethod::post, HttpMethod::put,    HttpMethod::patch,
                                      HttpMethod::delete_, HttpMethod::head, HttpMethod::options};
const QList<TcpPreset> kBatchPresets{TcpPreset::telnetCli, TcpPreset::rawTcpText, TcpPreset::rawTcpLine,
                                     TcpPreset::binaryHex};
// Stored as item data beside enum values cast to int, so no value of those enums may be -1.
constexpr int kNoChangeData = -1;
constexpr int kBatchMessageSeconds = 4;

QString noChangeText()
{
    return QString::fromLatin1(kBatchNoChangeText);
}

QLabel *batchHelp(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("fieldHelp"));
    return label;
}

QLabel *batchNote(const QString &text, QWidget *parent)
{
    QLabel *label = batchHelp(text, parent);
    // Replaces the object name that batchHelp() gave the label; the rest of the label is the same.
    label->setObjectName(QStringLiteral("sectionNote"));
    return label;
}

// A drop-down under its label, in a column of its own.
QComboBox *labelledBox(QBoxLayout *row, const QString &label, const QString &objectName, QWidget *parent, int stretch)
{
    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(label, parent));
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    column->addWidget(box);
    // Keeps the label and the box at the top when a neighbouring column is taller.
    column->addStretch(1);
    row->addLayout(column, stretch);
    return box;
}

// False for an empty list.
bool holdsProtocol(const QList<LayoutCommand> &commands, Protocol protocol)
{
    return std::any_of(commands.begin(), commands.end(),
                       [protocol](const LayoutCommand &command) { return command.protocol == protocol; });
}

} // namespace

// Starts the editor from the no-change state instead of the values of one command. Only the remote
// fields are filled in beforehand, from the first remote command and the layout's hub.
void CustomCommandPage::initBatchEditor()
{
    m_form = batchStartForm();
    m_httpHeadersText = noChangeText();
    // Clears every batch choice, so a protocol or update box from an earlier start does not carry
    // over.
    m_batch = {};
    // Stays unset without a device.
    std::optional<qint64> layoutHubId;
    if (m_inputs.device)
        layoutHubId = hub::RemoteHubStore::readLayoutRemoteHubId(*m_inputs.device);
    const auto firstRemote = std::find_if(m_inputs.batchCommands.begin(), m_inputs.batchCommands.end(),
                                          [](const LayoutCommand &c) { return c.protocol == Protocol::remote; });
    // Without a remote command only the layout's hub is taken.
    const LayoutCommand source = firstRemote != m_inputs.batchCommands.end() ? *firstRemote : LayoutCommand();
    // Comes after m_form is assigned above, because it writes into that form.
    loadRemoteFieldsFromCommand(m_form, source, layoutHubId, m_inputs.devices);
}

// Lays out the form for the current m_batch and runs again after a choice that changes which
// fields apply. Entered values survive because the widgets write to m_form and m_batch. Without a
// protocol and with no update box ticked, the form ends with the note, the payload and the UDP
// options; with UDP it has the payload format, the payload and the UDP options. The payload field
// is left out for Wake-on-LAN and for advanced HTTP.
void CustomCommandPage::buildBatchForm(QVBoxLayout *layout)
{
    const std::optional<Protocol> protocol = m_batch.protocol;
    // Asks with the whole m_batch, which carries the updateWol tick beside the protocol.
    const bool wol = batchShowsWolFields(m_batch);

    // 1. Name
    addTextField(layout, QStringLiteral("nameField"), tr("Name"), &CommandForm::name, QString(), m_errors.name);

    // 2. Protocol / Port / connection strategy
    addBatchProtocolRow(layout);

    // 3. Target
    addBatchTargetField(layout, wol);

    // 4. The update check boxes
    if (!protocol)
        addBatchUpdateChecks(layout);

    // 5. Wake-on-LAN, then remote
    if (wol)
        buildWolSection(layout);
    // Separate from the test above, so one form can hold both sections.
    if (batchShowsRemoteFields(m_batch))
        buildRemoteSection(layout);

    // 7. The protocol note
    if (!protocol)
        layout->addWidget(batchNote(tr("Optional: choose a protocol to edit protocol-specific fields (HTTP/TCP/UDP). "
                                       "Leave protocol as \"-- no change --\" to keep each command's current protocol."),
                                    m_formContent));

    // 8. / 9. Method and payload format
    addBatchMethodAndFormat(layout);

    // 10. Payload
    if (!wol && !(protocol == Protocol::http && m_form.useAdvancedHttp))
        addBatchPayloadField(layout);

    // 11. UDP options
    if (!protocol || protocol == Protocol::udp)
        addBatchUdpOptions(layout);

    // 12. TCP
    if (protocol == Protocol::tcp)
        buildBatchTcpSection(layout);
}

void CustomCommandPage::addBatchProtocolRow(QVBoxLayout *layout)
{
    const std::optional<Protocol> protocol = m_batch.protocol;
    auto *row = new QHBoxLayout;
    QComboBox *protocolBox = labelledBox(row, tr("Protocol"), QStringLiteral("protocolDropdown"), m_formContent, 2);
    protocolBox->addItem(noChangeText(), kNoChangeData);
    for (const Protocol value : kBatchProtocols)
        protocolBox->addItem(protocolName(value).toUpper(), int(value));
    // The box is new after each rebuild, so it has to be set back to the choice kept in m_batch.
    protocolBox->setCurrentIndex(protocolBox->findData(protocol ? int(*protocol) : kNoChangeData));
    // activated fires for the user's choices and not for setCurrentIndex(), so filling the box
    // does not run the handler.
    connect(protocolBox, &QComboBox::activated, this, [this, protocolBox](int index) {
        const int value = protocolBox->itemData(index).toInt();
        // Turns the item data back into an optional: -1 becomes no protocol, other values are cast
        // to Protocol.
        onBatchProtocolChosen(value == kNoChangeData ? std::nullopt : std::optional<Protocol>(Protocol(value)));
    });
    auto *portColumn = new QVBoxLayout;
    portColumn->addWidget(new QLabel(tr("Port"), m_formContent));
    auto *port = new QLineEdit(m_form.port, m_formContent);
    port->setObjectName(QStringLiteral("portField"));
    // Only a hint in the empty field; it does not become part of m_form.port.
    port->setPlaceholderText(defaultPortHint(protocol));
    connect(port, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.port = text; });
    portColumn->addWidget(port);
    portColumn->addStretch(1);
    row->addLayout(portColumn, 1);
    row->addWidget(buildBatchStrategyField(), 1);
    layout->addLayout(row);
}

void CustomCommandPage::addBatchTargetField(QVBoxLayout *layout, bool wol)
{
    const std::optional<Protocol> protocol = m_batch.protocol;
    QString targetHelp;
    // Tested first, since the Wake-on-LAN fields can be on show while no protocol is chosen. In
    // that case the HTTP help below would be the wrong one.
    if (wol)
        targetHelp = tr("Optional directed wake / subnet hint. Empty broadcasts to 255.255.255.255.");
    else if (!protocol || protocol == Protocol::http)
        targetHelp = tr("HTTP batch: use host or http://host:port only to keep each command's path (e.g. "
                        "/keypress/...). Add a path here to replace the full URL on every command.");
    else
        targetHelp = tr("IP, hostname, or full URL. Use {{selectedValue}}, {{rowIndex}}, or {{var:variableId}} for "
                        "dynamic targets (resolved when a control runs the command).");
    // The pointer belongs to this build of the form; each rebuild assigns it anew.
    m_targetField = addTextField(layout, QStringLiteral("targetField"),
                                 wol ? tr("Target IP (optional)") : tr("Target (IP or URL)"), &CommandForm::target,
                                 targetHelp, m_errors.target);
}

// Without a chosen protocol the WoL and remote parameters of the commands
// change only when asked for, each by its own check box.
void CustomCommandPage::addBatchUpdateChecks(QVBoxLayout *layout)
{
    // The box appears only when the batch holds a command it could change; the remote box below
    // follows the same rule.
    if (holdsProtocol(m_inputs.batchCommands, Protocol::wol)) {
        auto *updateWol = new QCheckBox(tr("Update WoL MAC / bind"), m_formContent);
        updateWol->setObjectName(QStringLiteral("batchUpdateWol"));
        updateWol->setChecked(m_batch.updateWol);
        connect(updateWol, &QCheckBox::clicked, this, [this](bool on) {
            m_batch.updateWol = on;
            // The fields are filled at the moment of ticking, from the commands of the batch,
            // before the rebuild shows them.
            if (on)
                prefillBatchWolFields(m_form, m_inputs.batchCommands);
            // The check box is itself part of the form being rebuilt, so its handler asks through
            // scheduleRebuild() instead of calling rebuild().
            scheduleRebuild();
        });
        layout->addWidget(updateWol);
        layout->addWidget(
            batchHelp(tr("Off by default so name/target edits do not rewrite WoL params"), m_formContent));
    }
    if (holdsProtocol(m_inputs.batchCommands, Protocol::remote)) {
        auto *updateRemote = new QCheckBox(tr("Update remote hub / key / scope"), m_formContent);
        updateRemote->setObjectName(QStringLiteral("batchUpdateRemote"));
        updateRemote->setChecked(m_batch.updateRemote);
        connect(updateRemote, &QCheckBox::clicked, this, [this](bool on) {
            m_batch.updateRemote = on;
            // A hub that is already set stays, so unticking and ticking again does not overwrite
            // what the user picked.
            if (on && !m_form.remoteHubId)
                for (const LayoutCommand &command : m_inputs.batchCommands)
                    if (command.protocol == Protocol::remote) {
                        std::optional<qint64> layoutHubId;
                        if (m_inputs.device)
                            layoutHubId = hub::RemoteHubStore::readLayoutRemoteHubId(*m_inputs.device);
                        loadRemoteFieldsFromCommand(m_form, command, layoutHubId, m_inputs.devices);
                        // The first remote command supplies the fields; later ones are not looked
                        // at.
                        break;
                    }
            scheduleRebuild();
        });
        layout->addWidget(updateRemote);
        layout->addWidget(
            batchHelp(tr("Off by default so name/target edits do not rewrite remote params"), m_formContent));
    }
}

void CustomCommandPage::addBatchPayloadFormatBox(QBoxLayout *box)
{
    QComboBox *format = labelledBox(box, tr("Payload Format"), QStringLiteral("payloadFormatDropdown"),
                                    m_formContent, 1);
    format->addItem(noChangeText(), kNoChangeData);
    format->addItem(QStringLiteral("STRING"), int(PayloadFormat::string));
    format->addItem(QStringLiteral("HEX"), int(PayloadFormat::hex));
    // A format that was not chosen selects the no-change entry through its -1.
    format->setCurrentIndex(format->findData(m_batch.payloadFormat ? int(*m_batch.payloadFormat) : kNoChangeData));
    connect(format, &QComboBox::activated, this, [this, format](int index) {
        const int value = format->itemData(index).toInt();
        // The choice is not stored here, because onBatchPayloadFormatChosen() may refuse it when
        // the payload cannot be converted.
        onBatchPayloadFormatChosen(value == kNoChangeData ? std::nullopt
                                                          : std::optional<PayloadFormat>(PayloadFormat(value)));
    });
}

// HTTP gets the method and the format side by side and then its own section, TCP and UDP get the
// format alone, and the other choices, including no protocol, get nothing here.
void CustomCommandPage::addBatchMethodAndFormat(QVBoxLayout *layout)
{
    const std::optional<Protocol> protocol = m_batch.protocol;
    if (protocol == Protocol::http) {
        auto *httpRow = new QHBoxLayout;
        QComboBox *method = labelledBox(httpRow, tr("HTTP Method"), QStringLiteral("httpMethodDropdown"),
                                        m_formContent, 1);
        method->addItem(noChangeText(), kNoChangeData);
        for (const HttpMethod value : kBatchMethods)
            method->addItem(httpMethodName(value).toUpper(), int(value));
        // The method is kept in m_form, unlike the protocol and the format, which are kept in
        // m_batch; an unset method stands for no change.
        method->setCurrentIndex(method->findData(m_form.httpMethod ? int(*m_form.httpMethod) : kNoChangeData));
        connect(method, &QComboBox::activated, this, [this, method](int index) {
            const int value = method->itemData(index).toInt();
            m_form.httpMethod = value == kNoChangeData ? std::nullopt : std::optional<HttpMethod>(HttpMethod(value));
        });
        addBatchPayloadFormatBox(httpRow);
        layout->addLayout(httpRow);
        buildHttpSection(layout);
    } else if (protocol == Protocol::tcp || protocol == Protocol::udp) {
        auto *formatRow = new QHBoxLayout;
        addBatchPayloadFormatBox(formatRow);
        layout->addLayout(formatRow);
    }
}

void CustomCommandPage::addBatchPayloadField(QVBoxLayout *layout)
{
    // Without a chosen format the label reads as for a string, which matches how
    // onBatchPayloadFormatChosen() treats the text.
    layout->addWidget(new QLabel(
        m_batch.payloadFormat == PayloadFormat::hex ? tr("Payload (Hex)") : tr("Payload (String)"), m_formContent));
    auto *payload = new QPlainTextEdit(m_form.payload, m_formContent);
    payload->setObjectName(QStringLiteral("payloadField"));
    // Tab moves on to the next field instead of putting a tab character into the payload.
    payload->setTabChangesFocus(true);
    // Room for five lines: a line spacing of 15 gives 15 * 5 + 16 = 91 pixels.
    payload->setFixedHeight(payload->fontMetrics().lineSpacing() * 5 + 16);
    // Connected after the text is set, so building the field does not write back to the form.
    connect(payload, &QPlainTextEdit::textChanged, this, [this, payload] { m_form.payload = payload->toPlainText(); });
    layout->addWidget(payload);
    addError(layout, m_errors.payload);
}

void CustomCommandPage::addBatchUdpOptions(QVBoxLayout *layout)
{
    layout->addWidget(new QLabel(tr("UDP Frame"), m_formContent));
    auto *frame = new QComboBox(m_formContent);
    frame->setObjectName(QStringLiteral("udpFrameDropdown"));
    // The data of this entry has to differ from that of None, or leaving the frames alone and
    // removing them could not be told apart.
    frame->addItem(noChangeText(), QString::fromLatin1(kBatchDropdownNoChange));
    frame->addItem(tr("None"), QString());
    frame->addItem(QStringLiteral("zuZe"), QStringLiteral("zuze"));
    // findData() gives -1 for a value that is not listed; max() turns that into entry 0, no
    // change.
    frame->setCurrentIndex(std::max(0, frame->findData(m_batch.udpFrame)));
    connect(frame, &QComboBox::activated, this,
            [this, frame](int index) { m_batch.udpFrame = frame->itemData(index).toString(); });
    layout->addWidget(frame);
    layout->addWidget(batchHelp(QStringLiteral("No change leaves each command’s frame as-is"), m_formContent));
    addBatchCrlfCheck(layout, QStringLiteral("udpAppendCrlf"));
}

// Returns a drop-down or, where the protocol has no strategy to choose, a note that says why. Both
// sit in a widget of their own, so the protocol row adds them the same way.
QWidget *CustomCommandPage::buildBatchStrategyField()
{
    auto *box = new QWidget(m_formContent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Connection Strategy"), box));
    const std::optional<Protocol> protocol = m_batch.protocol;
    if (protocol == Protocol::tcp || protocol == Protocol::http) {
        auto *strategies = new QComboBox(box);
        strategies->setObjectName(QStringLiteral("connectionStrategyDropdown"));
        strategies->addItem(noChangeText(), QString::fromLatin1(kBatchDropdownNoChange));
        // The entries depend on the protocol, which is why onBatchProtocolChosen() resets the
        // stored strategy.
        for (const ConnectionStrategy strategy : strategyChoicesFor(*protocol))
            strategies->addItem(connectionStrategyLabel(strategy), connectionStrategyName(strategy));
        strategies->setCurrentIndex(std::max(0, strategies->findData(m_batch.connectionStrategy)));
        connect(strategies, &QComboBox::activated, this, [this, strategies](int index) {
            m_batch.connectionStrategy = strategies->itemData(index).toString();
        });
        column->addWidget(strategies);
    } else {
        // The general text stays for the case without a protocol; the branches below replace it
        // for UDP, remote and Wake-on-LAN.
        QString note = tr("Select a protocol first, or leave protocol unchanged.");
        if (protocol == Protocol::udp)
            note = tr("UDP has no connection strategy; leave unchanged or pick another protocol.");
        else if (protocol == Protocol::remote)
            note = tr("Remote protocol uses the layout Remote Hub; no TCP/HTTP strategy.");
        else if (protocol == Protocol::wol)
            note = tr("Wake-on-LAN broadcasts a magic packet; no TCP/HTTP strategy.");
        QLabel *label = batchNote(note, box);
        label->setObjectName(QStringLiteral("batchStrategyNote"));
        column->addWidget(label);
    }
    column->addStretch(1);
    return box;
}

// Shows the preset at all times and the remaining options only while the toggle is open.
void CustomCommandPage::buildBatchTcpSection(QVBoxLayout *layout)
{
    layout->addWidget(new QLabel(tr("TCP Preset"), m_formContent));
    auto *presets = new QComboBox(m_formContent);
    presets->setObjectName(QStringLiteral("tcpPresetDropdown"));
    presets->addItem(noChangeText(), QString::fromLatin1(kBatchDropdownNoChange));
    for (const TcpPreset preset : kBatchPresets)
        presets->addItem(tcpPresetLabel(preset), tcpPresetName(preset));
    presets->setCurrentIndex(std::max(0, presets->findData(m_batch.tcpPreset)));
    connect(presets, &QComboBox::activated, this,
            [this, presets](int index) { m_batch.tcpPreset = presets->itemData(index).toString(); });
    layout->addWidget(presets);

    addMoreOptionsToggle(layout, tr("More options"));
    // The fields below are not built while closed, but what was entered in them stays in m_form
    // and m_batch.
    if (!m_moreOptionsOpen)
        return;

    addBatchCrlfCheck(layout, QStringLiteral("tcpAppendCrlf"));
    // Used as placeholder text, so a field left alone stays empty instead of holding these words
    // as its value.
    const QString hint = noChangeText();
    addTextField(layout, QStringLiteral("readyPatternField"), tr("Expected indicator (optional)"),
                 &CommandForm::readyPattern)
        ->setPlaceholderText(hint);
    addTextField(layout, QStringLiteral("reauthTriggerField"), tr("Reauth trigger pattern (optional)"),
                 &CommandForm::reauthTrigger)
        ->setPlaceholderText(hint);
    addTextField(layout, QStringLiteral("requestTimeoutField"), tr("Connection / ready timeout (ms)"),
                 &CommandForm::requestTimeout)
        ->setPlaceholderText(hint);

    layout->addWidget(new QLabel(tr("Reauth command (optional)"), m_formContent));
    auto *reauth = new QComboBox(m_formContent);
    reauth->setObjectName(QStringLiteral("reauthCommandDropdown"));
    // The reauth box has its own pair of markers because its other entries carry command ids;
    // neither marker may equal such an id.
    reauth->addItem(noChangeText(), QString::fromLatin1(kBatchReauthNoChange));
    reauth->addItem(tr("None"), QString::fromLatin1(kBatchReauthNone));
    QFont italic = reauth->font();
    italic.setItalic(true);
    // Index 1 is the None entry, so it has to stay the second one added.
    reauth->setItemData(1, italic, Qt::FontRole);
    // Without a layout model the box offers just the two entries above.
    if (m_inputs.layoutModel)
        for (const ReauthChoice &choice : reauthChoices(m_inputs.layoutModel->commands, std::nullopt))
            reauth->addItem(choice.label, choice.commandId);
    reauth->setCurrentIndex(std::max(0, reauth->findData(m_batch.reauth)));
    connect(reauth, &QComboBox::activated, this,
            [this, reauth](int index) { m_batch.reauth = reauth->itemData(index).toString(); });
    layout->addWidget(reauth);
}

void CustomCommandPage::addBatchCrlfCheck(QVBoxLayout *layout, const QString &objectName)
{
    addCrlfCheck(layout, tr("Append CRLF before send"), objectName);
    layout->addWidget(batchHelp(tr("Unset = no change (batch)"), m_formContent));
}

// Stores the protocol and brings the fields that depend on it into line before the form is
// rebuilt. Going back to no change resets the strategy choice but leaves the form's strategy and
// target as they are.
void CustomCommandPage::onBatchProtocolChosen(std::optional<Protocol> protocol)
{
    m_batch.protocol = protocol;
    // A strategy picked for the earlier protocol may be missing from the new protocol's list.
    m_batch.connectionStrategy = QString::fromLatin1(kBatchDropdownNoChange);
    if (protocol) {
        m_form.connectionStrategy = strategyForProtocol(*protocol);
        // The no-change text is a marker and not an address, so it must not be converted.
        if (!isBatchNoChangeText(m_form.target))
            m_form.target = targetForProtocol(m_form.target, *protocol);
    }
    scheduleRebuild();
}

// Converts the typed payload along with the format. An unset format, an empty payload or the
// no-change text skips the conversion and just stores the choice.
void CustomCommandPage::onBatchPayloadFormatChosen(std::optional<PayloadFormat> format)
{
    if (format && !isBatchNoChangeText(m_form.payload) && !m_form.payload.isEmpty()) {
        // Works on a copy, so a failed conversion leaves the payload and the chosen format as they
        // were.
        CommandForm converted = m_form;
        // The typed text counts as a string until a format is chosen: going from no change to HEX
        // converts from string to hex.
        converted.payloadFormat = m_batch.payloadFormat.value_or(PayloadFormat::string);
        if (const std::optional<QString> error = convertPayloadFormat(converted, *format)) {
            showNSnackbar(this, *error);
            // The drop-down already shows the refused format; the rebuild sets it back to the one
            // still kept in m_batch.
            scheduleRebuild();
            return;
        }
        // Only the payload is taken over from the copy, since the batch keeps its format in
        // m_batch.
        m_form.payload = converted.payload;
    }
    m_batch.payloadFormat = format;
    scheduleRebuild();
}

// Reads the form, the batch choices and the headers text without changing them.
BatchCommandPatch CustomCommandPage::batchCommandPatchFromForm() const
{
    return batchPatchFromForm(m_form, m_batch, m_httpHeadersText);
}

// Checks in stages, each of which can end the save: the fields, then the choices against the
// commands and devices, then whether the patch changes anything. Nothing is written here; that
// waits for the dialog to be accepted.
void CustomCommandPage::saveBatch()
{
    m_errors = checkBatchFields(m_form, m_batch);
    // Runs even when the first check found errors, so the rebuild below can show both kinds at
    // once.
    const bool httpPasses = checkHttpSection();
    rebuild();
    if (m_errors.any() || !httpPasses)
        return;
    if (const std::optional<QString> problem =
            batchConfigurationError(m_form, m_batch, m_inputs.batchCommands, m_inputs.devices)) {
        showNSnackbar(this, *problem);
        return;
    }
    // Taken once, so the dialog lists the same patch that is applied later.
    const BatchCommandPatch patch = batchCommandPatchFromForm();
    if (!patch.hasAnyChange()) {
        showRSnackbar(tr("No changes to apply (all fields are no-change)."), kBatchMessageSeconds);
        return;
    }

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("batchConfirmDialog"));
    dialog->setWindowTitle(tr("Apply batch changes?"));
    // The dialog deletes itself after closing, whichever button was used.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(tr("Apply batch changes?"), dialog);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    auto *lead = new QLabel(tr("Update <b>%1</b> command(s) with:").arg(m_inputs.batchCommands.size()), dialog);
    lead->setObjectName(QStringLiteral("batchConfirmLead"));
    // Needed for the bold count; the only value put into this text is a number.
    lead->setTextFormat(Qt::RichText);
    column->addWidget(lead);
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("batchConfirmList"));
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *lines = new QVBoxLayout(list);
    for (const QString &label : patch.summarizeLabels()) {
        auto *line = new QLabel(QStringLiteral("• ") + label, list);
        line->setObjectName(QStringLiteral("batchConfirmLine"));
        // The labels can hold text from the form, which should show literally and not as markup.
        line->setTextFormat(Qt::PlainText);
        lines->addWidget(line);
    }
    lines->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("batchConfirmCancel"));
    QPushButton *apply = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("batchConfirmApply"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Fits a window of 800 x 600; a long list scrolls.
    const QSize room = window()->size();
    // Leaves 48 pixels around the dialog: a window of 800 x 600 gives the full 520 x 440, one of
    // 480 x 400 gives 432 x 352.
    dialog->resize(std::min(520, room.width() - 48), std::min(440, room.height() - 48));

    // The answer comes after this method has returned, so the handler checks that the page still
    // exists and is not closed. It holds its own copy of the patch, which later edits cannot
    // reach.
    const QPointer<CustomCommandPage> page(this);
    connect(dialog, &QDialog::finished, this, [page, patch](int result) {
        if (!page || page->m_closed || result != QDialog::Accepted)
            return;
        page->applyBatch(patch);
    });
    // Returns at once; the work goes on in the finished handler above.
    dialog->open();
}

// Patches the commands, updates the button groups that follow them, hands the commands back and
// closes the page. The groups come first because the page may be gone after the save callback.
void CustomCommandPage::applyBatch(const BatchCommandPatch &patch)
{
    const BatchApplyResult result = applyBatchPatchToAll(m_inputs.batchCommands, patch);
    // Group templates follow a plain payload only; a patch that uses advanced HTTP leaves them
    // alone.
    if (patch.changePayload && !patch.useAdvancedHttp) {
        // The escape sequences are resolved once, and the same template serves every command in
        // the loop. The loop tests the format a command has after the patch and skips those that
        // are not strings.
        const QString commandTemplate = LayoutCommand::parseEscapeSequences(patch.payload);
        for (const LayoutCommand &command : result.commands)
            if (command.payloadFormat == PayloadFormat::string)
                syncGroupTemplateForCommand(command, commandTemplate);
    }
    // The callback may delete this page, so the guard has to exist before the call.
    const QPointer<CustomCommandPage> page(this);
    m_inputs.onBatchSave(result.commands);
    // The guard is tested first, because reading m_closed on a deleted page would touch freed
    // memory.
    if (!page || m_closed)
        return;
    // The page closes at once, so the result shows above the page below it.
    showRSnackbar(batchResultMessage(result.changed, result.unchanged), kBatchMessageSeconds);
    close();
}

void CustomCommandPage::syncGroupTemplateForCommand(const LayoutCommand &command, const QString &commandTemplate)
{
    // Also makes sure that writeGroup() has a layout model to search.
    if (!m_inputs.layoutModel)
        return;
    // No result means there is no group to write for this command.
    if (const std::optional<ButtonGroup> group = groupSyncedToCommand(*m_inputs.layoutModel, command, commandTemplate))
        writeGroup(*group);
}

// Prefers the putGroup callback and otherwise replaces the group with the same id in the layout
// model. The second way needs a non-null model, which syncGroupTemplateForCommand() has checked.
// An id that is not found changes nothing; the group is not added.
void CustomCommandPage::writeGroup(const ButtonGroup &group)
{
    if (m_inputs.putGroup) {
        m_inputs.putGroup(group);
        return;
    }
    for (ButtonGroup &existing : m_inputs.layoutModel->buttonGroups)
        if (existing.id == group.id) {
            existing = group;
            return;
        }
}

} // namespace kelzo::layout
