// The common form of the command editor: name, the protocol row, the target
// and its snippets, the payload format and payload, the UDP options; the
// sections of the other concerns are placed in their order.
#include "core/layout/model/layout_model.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/commands/custom_command_test_pane.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// The order here is the order of the rows in the protocol dropdown. The current row is found with
// indexOf, so a protocol absent from this list would give -1 and leave the dropdown without a
// selection.
const QList<Protocol> kProtocols{Protocol::tcp, Protocol::http, Protocol::udp, Protocol::remote, Protocol::wol};

QLabel *helpLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("fieldHelp"));
    return label;
}

// The order differs from the one QCheckBox uses for a tristate box, which goes from unchecked to
// partially checked to checked. The form value is therefore advanced here and the box is redrawn
// from it.
std::optional<bool> nextCrlfState(std::optional<bool> state)
{
    // off -> on -> unset -> off
    if (!state)
        return false;
    // The explicit optional type gives both branches a common type. A stored false becomes true,
    // and a stored true becomes unset.
    return *state ? std::nullopt : std::optional<bool>(true);
}

// Unset is a state of its own, shown as the partial mark. The first test asks whether a value is
// present, not whether it is false.
Qt::CheckState checkStateOf(std::optional<bool> state)
{
    return !state ? Qt::PartiallyChecked : (*state ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Callers run inside signals of widgets that a rebuild discards, so the work waits until control
// is back in the event loop. Several requests before then collapse into one rebuild.
void CustomCommandPage::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Passing the page as context drops the pending call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a request raised while it runs is queued instead of
        // swallowed.
        m_rebuildPending = false;
        rebuild();
    });
}

// Replaces the whole content widget with one built from m_form. Only what is stored in the form
// survives; cursor positions, selections and focus in the old widgets do not.
void CustomCommandPage::rebuild()
{
    // Deferred deletion keeps the old widgets valid for events or signals of theirs that are still
    // being handled.
    if (m_formContent)
        m_formContent->deleteLater();
    m_formContent = new QWidget(m_formColumn);
    auto *layout = new QVBoxLayout(m_formContent);
    layout->setContentsMargins(16, 16, 16, 16);
    if (m_batchMode)
        buildBatchForm(layout);
    else
        buildCommonForm(layout);
    layout->addStretch(1);
    m_formColumn->layout()->addWidget(m_formContent);
    if (m_testPane)
        m_testPane->refresh();
}

// Without an error nothing is added, so the layout keeps no empty gap. The label belongs to
// m_formContent and disappears with the next rebuild, which is also when a changed error becomes
// visible.
void CustomCommandPage::addError(QVBoxLayout *layout, const std::optional<QString> &error)
{
    if (!error)
        return;
    auto *label = new QLabel(*error, m_formContent);
    label->setObjectName(QStringLiteral("fieldError"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC6, 0x28, 0x28));
    label->setPalette(palette);
    layout->addWidget(label);
}

void CustomCommandPage::addCrlfCheck(QVBoxLayout *layout, const QString &text, const QString &objectName)
{
    auto *crlf = new QCheckBox(text, m_formContent);
    crlf->setObjectName(objectName);
    crlf->setTristate(true);
    crlf->setCheckState(checkStateOf(m_form.appendCrlf));
    // The clicked signal comes from the user only, so setting the state above does not alter the
    // form. The handler ignores the state Qt has moved to: from on, Qt shows unchecked, the form
    // goes to unset, and the rebuild draws the partial mark.
    connect(crlf, &QCheckBox::clicked, this, [this] {
        m_form.appendCrlf = nextCrlfState(m_form.appendCrlf);
        scheduleRebuild();
    });
    layout->addWidget(crlf);
}

// Binds a line edit to one string member of the form through a member pointer. The error goes
// directly below the edit, ahead of the help text, and the edit is returned for callers that need
// it later.
QLineEdit *CustomCommandPage::addTextField(QVBoxLayout *layout, const QString &objectName, const QString &label,
                                           QString CommandForm::*field, const QString &help,
                                           const std::optional<QString> &error)
{
    layout->addWidget(new QLabel(label, m_formContent));
    auto *edit = new QLineEdit(m_form.*field, m_formContent);
    edit->setObjectName(objectName);
    // textEdited fires for user input but not for setText, so code that changes the text itself
    // must also write the form member.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_form.*field = text; });
    layout->addWidget(edit);
    addError(layout, error);
    if (!help.isEmpty())
        layout->addWidget(helpLabel(help, m_formContent));
    return edit;
}

void CustomCommandPage::buildCommonForm(QVBoxLayout *layout)
{
    // 1. Name
    addTextField(layout, QStringLiteral("nameField"), tr("Name"), &CommandForm::name, QString(), m_errors.name);

    // 2. Protocol / Port / third field, 2 : 1 : 1
    auto *row = new QHBoxLayout;
    auto *protocolBox = new QVBoxLayout;
    protocolBox->addWidget(new QLabel(tr("Protocol"), m_formContent));
    auto *protocol = new QComboBox(m_formContent);
    protocol->setObjectName(QStringLiteral("protocolDropdown"));
    for (const Protocol value : kProtocols)
        protocol->addItem(protocolName(value).toUpper(), int(value));
    // Set before the connection, and activated reports user choices only, so building the row
    // never triggers a protocol switch.
    protocol->setCurrentIndex(int(kProtocols.indexOf(m_form.protocol)));
    connect(protocol, &QComboBox::activated, this,
            [this, protocol](int index) { onProtocolChosen(Protocol(protocol->itemData(index).toInt())); });
    protocolBox->addWidget(protocol);
    // Keeps label and field at the top when a neighbouring column is taller.
    protocolBox->addStretch(1);
    row->addLayout(protocolBox, 2);
    auto *portBox = new QVBoxLayout;
    portBox->addWidget(new QLabel(tr("Port"), m_formContent));
    auto *port = new QLineEdit(m_form.port, m_formContent);
    port->setObjectName(QStringLiteral("portField"));
    // Only a hint for input methods such as on-screen keyboards, not a validator. The form keeps
    // the port as the text that was typed.
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    port->setPlaceholderText(defaultPortHint(m_form.protocol));
    connect(port, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.port = text; });
    portBox->addWidget(port);
    portBox->addStretch(1);
    row->addLayout(portBox, 1);
    row->addWidget(buildThirdField(), 1);
    layout->addLayout(row);

    // 3. Target
    const bool wol = showsWolFields(m_form);
    // Kept in a member because the snippet chips and the variable picker insert into this edit
    // after the build has finished. Each build points it at the new edit.
    m_targetField = addTextField(
        layout, QStringLiteral("targetField"), wol ? tr("Target IP (optional)") : tr("Target (IP or URL)"),
        &CommandForm::target,
        wol ? tr("Optional directed wake / subnet hint. Empty broadcasts to 255.255.255.255.")
            : tr("IP, hostname, or full URL. Use {{selectedValue}}, {{rowIndex}}, or {{var:variableId}} for dynamic "
                 "targets (resolved when a control runs the command)."),
        m_errors.target);

    // 5. Wake-on-LAN, then remote
    if (wol)
        buildWolSection(layout);
    if (showsRemoteFields(m_form))
        buildRemoteSection(layout);

    // 6. Snippet chips
    if (!wol) {
        auto *chips = new QHBoxLayout;
        auto *selected = new QPushButton(QStringLiteral("{{selectedValue}}"), m_formContent);
        selected->setObjectName(QStringLiteral("selectedValueChip"));
        // Stops Enter in a dialog from pressing the chip and inserting a snippet by accident.
        selected->setAutoDefault(false);
        connect(selected, &QPushButton::clicked, this,
                [this] { insertTargetSnippet(QStringLiteral("{{selectedValue}}")); });
        chips->addWidget(selected);
        if (m_inputs.layoutModel && !m_inputs.layoutModel->variables.isEmpty()) {
            auto *variable = new QPushButton(tr("Insert variable"), m_formContent);
            variable->setObjectName(QStringLiteral("insertVariableChip"));
            variable->setIcon(materialIcon(QStringLiteral("data_object"), colorScheme().onSurface, 18));
            variable->setAutoDefault(false);
            connect(variable, &QPushButton::clicked, this, &CustomCommandPage::showTargetVariablePicker);
            chips->addWidget(variable);
        }
        chips->addStretch(1);
        layout->addLayout(chips);
    }

    // 8. / 9. Method and payload format
    const auto addFormatDropdown = [this](QBoxLayout *box) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(tr("Payload Format"), m_formContent));
        auto *format = new QComboBox(m_formContent);
        format->setObjectName(QStringLiteral("payloadFormatDropdown"));
        format->addItem(QStringLiteral("STRING"), int(PayloadFormat::string));
        format->addItem(QStringLiteral("HEX"), int(PayloadFormat::hex));
        // The literal indices rely on the insertion order above: STRING is row 0 and HEX is row 1.
        format->setCurrentIndex(m_form.payloadFormat == PayloadFormat::hex ? 1 : 0);
        connect(format, &QComboBox::activated, this, [this, format](int index) {
            onPayloadFormatChosen(PayloadFormat(format->itemData(index).toInt()));
        });
        column->addWidget(format);
        // With stretch 1 the column shares the HTTP row equally with the method column, and fills
        // the row when it stands alone for TCP or UDP.
        box->addLayout(column, 1);
    };
    if (m_form.protocol == Protocol::http) {
        auto *httpRow = new QHBoxLayout;
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(tr("HTTP Method"), m_formContent));
        auto *method = new QComboBox(m_formContent);
        method->setObjectName(QStringLiteral("httpMethodDropdown"));
        const QList<HttpMethod> methods{HttpMethod::get,    HttpMethod::post, HttpMethod::put,    HttpMethod::patch,
                                        HttpMethod::delete_, HttpMethod::head, HttpMethod::options};
        for (const HttpMethod value : methods)
            method->addItem(httpMethodName(value).toUpper(), int(value));
        // An unset method is displayed as GET, but the form stays unset until the user picks an
        // entry.
        method->setCurrentIndex(int(methods.indexOf(m_form.httpMethod.value_or(HttpMethod::get))));
        connect(method, &QComboBox::activated, this,
                [this, method](int index) { m_form.httpMethod = HttpMethod(method->itemData(index).toInt()); });
        column->addWidget(method);
        httpRow->addLayout(column, 1);
        addFormatDropdown(httpRow);
        layout->addLayout(httpRow);
        buildHttpSection(layout);
    } else if (m_form.protocol == Protocol::tcp || m_form.protocol == Protocol::udp) {
        auto *formatRow = new QHBoxLayout;
        addFormatDropdown(formatRow);
        layout->addLayout(formatRow);
    }

    // 10. Payload
    if (!wol && !(m_form.protocol == Protocol::http && m_form.useAdvancedHttp)) {
        layout->addWidget(new QLabel(
            m_form.payloadFormat == PayloadFormat::hex ? tr("Payload (Hex)") : tr("Payload (String)"), m_formContent));
        auto *payload = new QPlainTextEdit(m_form.payload, m_formContent);
        payload->setObjectName(QStringLiteral("payloadField"));
        // Tab moves to the next field, so it cannot be typed into the payload.
        payload->setTabChangesFocus(true);
        // Room for about five lines plus 16 pixels; a line spacing of 17 gives 5 * 17 + 16 = 101.
        payload->setFixedHeight(payload->fontMetrics().lineSpacing() * 5 + 16);
        if (m_form.protocol == Protocol::http)
            payload->setPlaceholderText(tr("Optional: request body or URL path segment; leave empty if unused"));
        // This signal also fires for changes made by code. The initial text is passed to the
        // constructor, before the connection, so it is not written back.
        connect(payload, &QPlainTextEdit::textChanged, this,
                [this, payload] { m_form.payload = payload->toPlainText(); });
        layout->addWidget(payload);
        addError(layout, m_errors.payload);
    }

    // 11. UDP options
    if (m_form.protocol == Protocol::udp) {
        layout->addWidget(new QLabel(tr("UDP Frame"), m_formContent));
        auto *frame = new QComboBox(m_formContent);
        frame->setObjectName(QStringLiteral("udpFrameDropdown"));
        frame->addItem(tr("None"), QString());
        frame->addItem(QStringLiteral("zuZe"), QStringLiteral("zuze"));
        // An unset frame compares unequal to the name and selects row 0. So does an unrecognised
        // name, which stays in the form until the user chooses a row.
        frame->setCurrentIndex(m_form.udpFrame == QStringLiteral("zuze") ? 1 : 0);
        connect(frame, &QComboBox::activated, this, [this, frame](int index) {
            const QString name = frame->itemData(index).toString();
            // An empty name is stored as unset, not as an empty string.
            m_form.udpFrame = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        });
        layout->addWidget(frame);
        layout->addWidget(helpLabel(tr("Applied after placeholders; zuZe matches VTQ frame=zuze"), m_formContent));
        addCrlfCheck(layout, tr("Append CRLF before send"), QStringLiteral("udpAppendCrlf"));
        layout->addWidget(helpLabel(tr("Usually off for zuZe (body already ends with LF)"), m_formContent));
    }

    // 12. TCP
    if (m_form.protocol == Protocol::tcp)
        buildTcpSection(layout);
}

// The form is switched first, because the rebuild reads the protocol from it to decide which
// sections appear.
void CustomCommandPage::onProtocolChosen(Protocol protocol)
{
    switchProtocol(m_form, protocol);
    scheduleRebuild();
}

// A returned message means the conversion failed. The rebuild follows in both cases, so the
// dropdown, the payload label and the text again show what the form holds, even if the user had
// picked another row.
void CustomCommandPage::onPayloadFormatChosen(PayloadFormat format)
{
    if (const std::optional<QString> error = convertPayloadFormat(m_form, format))
        showNSnackbar(this, *error);
    scheduleRebuild();
}

// Replaces the selection, or inserts at the cursor when nothing is selected. With "bc" selected in
// "abcd", start is 1 and length is 2; with only the cursor at the end, they are 4 and 0.
void CustomCommandPage::insertTargetSnippet(const QString &snippet)
{
    if (!m_targetField)
        return;
    const bool selected = m_targetField->hasSelectedText();
    // selectionStart is -1 without a selection, and with one the cursor may sit at either end, so
    // each case needs its own source.
    const int start = selected ? m_targetField->selectionStart() : m_targetField->cursorPosition();
    const int length = selected ? int(m_targetField->selectedText().size()) : 0;
    const SnippetInsertion inserted = insertSnippet(m_targetField->text(), start, length, snippet);
    // Written directly because the setText below does not emit textEdited.
    m_form.target = inserted.text;
    m_targetField->setText(inserted.text);
    // Must follow setText, which moves the cursor to the end of the text.
    m_targetField->setCursorPosition(inserted.cursor);
    m_targetField->setFocus();
}

void CustomCommandPage::showTargetVariablePicker()
{
    if (!m_inputs.layoutModel || m_inputs.layoutModel->variables.isEmpty())
        return;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("targetVariableDialog"));
    dialog->setWindowTitle(tr("Insert layout variable into target"));
    // The dialog is opened without blocking, so it has to delete itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    VariablePickerField::Params params;
    params.variables = m_inputs.layoutModel->variables;
    params.allowNone = false;
    params.labelText = tr("Insert layout variable into target");
    params.helpText = tr("Inserts {{var:variableId}} at the cursor in the target field.");
    params.initialScope = VariablePickerScope::all;
    auto *field = new VariablePickerField(params, dialog);
    field->setObjectName(QStringLiteral("targetVariablePicker"));
    layout->addWidget(field);
    auto *cancelButton = new QPushButton(tr("Cancel"), dialog);
    cancelButton->setAutoDefault(false);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    // Becomes null if the page is destroyed, which the handler checks before using it.
    const QPointer<CustomCommandPage> page(this);
    connect(field, &VariablePickerField::chosen, dialog, [page, dialog](const std::optional<QString> &id) {
        // Closes the dialog for any choice, including an empty one. Deletion on close is deferred,
        // so the rest of the handler can still run.
        dialog->accept();
        // Only a page that is still open and a non-empty id lead to an insertion; the id "v1"
        // gives {{var:v1}}.
        if (page && !page->m_closed && id && !id->isEmpty())
            page->insertTargetSnippet(QStringLiteral("{{var:") + *id + QStringLiteral("}}"));
    });
    // Returns at once; the choice arrives later through the chosen signal.
    dialog->open();
}

} // namespace kelzo::layout
