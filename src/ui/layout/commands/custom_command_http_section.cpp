// The HTTP request section of the command editor: the simple header and
// cookie fields or the advanced fetch/curl text kept in step with them, the
// re-authentication choice and the request options, with their batch forms.
#include "core/layout/model/layout_model.h"
#include "ui/layout/commands/custom_command_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

constexpr int kAdvancedHttpDebounceMs = 300;
constexpr int kAdvancedHttpLines = 15;

const QList<QPair<const char *, const char *>> kResponseTypes{
    {"JSON", "json"}, {"Plain Text / HTML", "plain"}, {"Binary", "bytes"}};

QLabel *httpHelp(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("fieldHelp"));
    return label;
}

QLabel *httpNote(const QString &text, QWidget *parent)
{
    QLabel *label = httpHelp(text, parent);
    label->setObjectName(QStringLiteral("sectionNote"));
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

void italicItem(QComboBox *box, int index)
{
    QFont italic = box->font();
    italic.setItalic(true);
    box->setItemData(index, italic, Qt::FontRole);
}

QPlainTextEdit *linesField(const QString &text, int lines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(text, parent);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
    return edit;
}

} // namespace

void CustomCommandPage::buildHttpSection(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    auto *advanced = new QCheckBox(tr("Use Advanced HTTP Editor"), m_formContent);
    advanced->setObjectName(QStringLiteral("useAdvancedHttp"));
    advanced->setChecked(m_form.useAdvancedHttp);
    connect(advanced, &QCheckBox::clicked, this, &CustomCommandPage::setUseAdvancedHttp);
    row->addWidget(advanced);
    if (!m_form.useAdvancedHttp) {
        auto *sample = new QPushButton(tr("Load Sample Headers"), m_formContent);
        sample->setObjectName(QStringLiteral("loadSampleHeaders"));
        sample->setAutoDefault(false);
        connect(sample, &QPushButton::clicked, this, &CustomCommandPage::loadSampleHeaders);
        row->addWidget(sample);
    }
    row->addStretch(1);
    layout->addLayout(row);

    if (m_form.useAdvancedHttp) {
        layout->addWidget(new QLabel(tr("HTTP Request (fetch/curl style)"), m_formContent));
        QPlainTextEdit *request = linesField(m_form.httpAdvanced, kAdvancedHttpLines, m_formContent);
        request->setObjectName(QStringLiteral("httpAdvancedField"));
        request->setLineWrapMode(QPlainTextEdit::NoWrap);
        request->setMinimumHeight(request->height());
        request->setMaximumHeight(QWIDGETSIZE_MAX);
        connect(request, &QPlainTextEdit::textChanged, this, [this, request] {
            m_form.httpAdvanced = request->toPlainText();
            onAdvancedHttpChanged();
        });
        // Leaving the field reads it back, as "Sync from request" does.
        connect(qApp, &QApplication::focusChanged, request, [this, request](QWidget *old, QWidget *) {
            if (old == request && !m_closed && m_form.useAdvancedHttp)
                parseAdvancedHttpRequest();
        });
        layout->addWidget(request);
        layout->addWidget(httpHelp(tr("Paste fetch() or curl; sync runs when you leave the field"), m_formContent));
        auto *sync = new QPushButton(tr("Sync from request"), m_formContent);
        sync->setObjectName(QStringLiteral("syncFromRequest"));
        sync->setAutoDefault(false);
        connect(sync, &QPushButton::clicked, this, &CustomCommandPage::parseAdvancedHttpRequest);
        layout->addWidget(sync, 0, Qt::AlignLeft);
        fitAdvancedHttpField();
    } else {
        layout->addWidget(new QLabel(tr("HTTP Headers"), m_formContent));
        QPlainTextEdit *headers = linesField(m_httpHeadersText, 5, m_formContent);
        headers->setObjectName(QStringLiteral("httpHeadersField"));
        headers->setPlaceholderText(QStringLiteral("Content-Type: application/json"));
        connect(headers, &QPlainTextEdit::textChanged, this,
                [this, headers] { setHttpHeadersText(headers->toPlainText()); });
        layout->addWidget(headers);
        addError(layout, m_httpErrors.headers);
        layout->addWidget(new QLabel(tr("Cookies"), m_formContent));
        QPlainTextEdit *cookies = linesField(m_form.httpCookies, 3, m_formContent);
        cookies->setObjectName(QStringLiteral("httpCookiesField"));
        cookies->setPlaceholderText(QStringLiteral("name=value; name=value"));
        connect(cookies, &QPlainTextEdit::textChanged, this,
                [this, cookies] { m_form.httpCookies = cookies->toPlainText(); });
        layout->addWidget(cookies);
        addError(layout, m_httpErrors.cookies);
    }

    if (m_batchMode) {
        buildBatchHttpReauthBlock(layout);
        buildBatchHttpRequestOptions(layout);
    } else {
        buildHttpReauthBlock(layout);
        buildHttpRequestOptions(layout);
    }
}

void CustomCommandPage::buildHttpReauthBlock(QVBoxLayout *layout)
{
    const QList<fetch_snippet::HttpReauthChoice> choices =
        m_inputs.layoutModel
            ? fetch_snippet::httpReauthChoices(m_inputs.layoutModel->commands,
                                               m_inputs.command ? std::optional<QString>(m_inputs.command->id)
                                                                : std::nullopt)
            : QList<fetch_snippet::HttpReauthChoice>();
    addTextField(layout, QStringLiteral("httpReauthTriggerField"), tr("Reauth Trigger Pattern (optional)"),
                 &CommandForm::reauthTrigger,
                 tr("Regex against response body (e.g. notAuth, logout.*true). Match triggers reauth even on HTTP 200."));
    layout->addWidget(new QLabel(tr("Reauth Command (optional)"), m_formContent));
    auto *commands = new QComboBox(m_formContent);
    commands->setObjectName(QStringLiteral("httpReauthDropdown"));
    commands->setPlaceholderText(tr("None selected"));
    commands->addItem(tr("None"), QString());
    italicItem(commands, 0);
    for (const fetch_snippet::HttpReauthChoice &choice : choices)
        commands->addItem(choice.label, choice.commandId);
    // A stored id that names no listed command stays chosen; the box then shows its hint.
    commands->setCurrentIndex(m_form.reauthCommandId ? commands->findData(*m_form.reauthCommandId) : 0);
    connect(commands, &QComboBox::activated, this, [this, commands](int index) {
        const QString id = commands->itemData(index).toString();
        m_form.reauthCommandId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        scheduleRebuild();
    });
    layout->addWidget(commands);
    if (m_inputs.layoutModel && choices.isEmpty())
        layout->addWidget(httpNote(tr("No other HTTP commands available. Save this command first, then create another "
                                      "HTTP command for reauth."),
                                   m_formContent));
    if (m_form.reauthCommandId)
        layout->addWidget(httpHelp(tr("If auth fails (401/403 or trigger pattern matches), the reauth command runs "
                                      "first, then this command retries."),
                                   m_formContent));
}

void CustomCommandPage::buildBatchHttpReauthBlock(QVBoxLayout *layout)
{
    QLineEdit *trigger = addTextField(layout, QStringLiteral("httpReauthTriggerField"),
                                      tr("Reauth Trigger Pattern (optional)"), &CommandForm::reauthTrigger);
    trigger->setPlaceholderText(QString::fromLatin1(kBatchNoChangeText));
    layout->addWidget(new QLabel(tr("Reauth Command"), m_formContent));
    auto *commands = new QComboBox(m_formContent);
    commands->setObjectName(QStringLiteral("httpReauthDropdown"));
    commands->addItem(QString::fromLatin1(kBatchNoChangeText), QString::fromLatin1(kBatchReauthNoChange));
    commands->addItem(tr("None"), QString::fromLatin1(kBatchReauthNone));
    italicItem(commands, 1);
    if (m_inputs.layoutModel)
        for (const fetch_snippet::HttpReauthChoice &choice :
             fetch_snippet::httpReauthChoices(m_inputs.layoutModel->commands, std::nullopt))
            commands->addItem(choice.label, choice.commandId);
    commands->setCurrentIndex(std::max(0, commands->findData(m_batch.reauth)));
    connect(commands, &QComboBox::activated, this,
            [this, commands](int index) { m_batch.reauth = commands->itemData(index).toString(); });
    layout->addWidget(commands);
}

void CustomCommandPage::buildHttpRequestOptions(QVBoxLayout *layout)
{
    auto *heading = new QLabel(tr("Request options"), m_formContent);
    heading->setObjectName(QStringLiteral("smallHeading"));
    layout->addWidget(heading);

    auto *row = new QHBoxLayout;
    auto *followColumn = new QVBoxLayout;
    auto *follow = new QCheckBox(tr("Follow Redirects"), m_formContent);
    follow->setObjectName(QStringLiteral("followRedirects"));
    follow->setChecked(m_form.followRedirects);
    connect(follow, &QCheckBox::clicked, this, [this](bool on) {
        m_form.followRedirects = on;
        scheduleRebuild();
    });
    followColumn->addWidget(follow);
    followColumn->addWidget(httpHelp(tr("Auto-follow HTTP redirects"), m_formContent));
    followColumn->addStretch(1);
    row->addLayout(followColumn, 1);
    if (m_form.followRedirects) {
        auto *redirectsColumn = new QVBoxLayout;
        QLineEdit *redirects = addTextField(redirectsColumn, QStringLiteral("maxRedirectsField"), tr("Max Redirects"),
                                            &CommandForm::maxRedirects, QString(), m_httpErrors.maxRedirects);
        redirects->setInputMethodHints(Qt::ImhDigitsOnly);
        redirectsColumn->addStretch(1);
        row->addLayout(redirectsColumn, 1);
    }
    layout->addLayout(row);

    addResponseTypeDropdown(layout);
    layout->addWidget(httpHelp(tr("Expected response format (use Plain Text/HTML for login pages)"), m_formContent));

    QLineEdit *timeout =
        addTextField(layout, QStringLiteral("httpRequestTimeoutField"), tr("Request Timeout (ms)"),
                     &CommandForm::requestTimeout, tr("Increase for slow devices (e.g., 5000)"), m_httpErrors.requestTimeout);
    timeout->setInputMethodHints(Qt::ImhDigitsOnly);
}

void CustomCommandPage::buildBatchHttpRequestOptions(QVBoxLayout *layout)
{
    auto *heading = new QLabel(tr("Request options"), m_formContent);
    heading->setObjectName(QStringLiteral("smallHeading"));
    layout->addWidget(heading);

    auto *follow = new QCheckBox(tr("Follow Redirects"), m_formContent);
    follow->setObjectName(QStringLiteral("followRedirects"));
    follow->setTristate(true);
    const std::optional<bool> state = m_batch.followRedirects;
    follow->setCheckState(!state ? Qt::PartiallyChecked : (*state ? Qt::Checked : Qt::Unchecked));
    connect(follow, &QCheckBox::clicked, this, [this] {
        // unset -> on -> off -> unset
        const std::optional<bool> now = m_batch.followRedirects;
        m_batch.followRedirects = !now ? std::optional<bool>(true) : (*now ? std::optional<bool>(false) : std::nullopt);
        scheduleRebuild();
    });
    layout->addWidget(follow);
    layout->addWidget(httpHelp(tr("Unset = no change (batch)"), m_formContent));

    const QString hint = QString::fromLatin1(kBatchNoChangeText);
    addTextField(layout, QStringLiteral("maxRedirectsField"), tr("Max Redirects"), &CommandForm::maxRedirects)
        ->setPlaceholderText(hint);

    addResponseTypeDropdown(layout);

    addTextField(layout, QStringLiteral("httpRequestTimeoutField"), tr("Request Timeout (ms)"),
                 &CommandForm::requestTimeout)
        ->setPlaceholderText(hint);
}

void CustomCommandPage::addResponseTypeDropdown(QVBoxLayout *layout)
{
    layout->addWidget(new QLabel(tr("Response Type"), m_formContent));
    auto *response = new QComboBox(m_formContent);
    response->setObjectName(QStringLiteral("responseTypeDropdown"));
    if (m_batchMode)
        response->addItem(QString::fromLatin1(kBatchNoChangeText), QString::fromLatin1(kBatchNoChangeText));
    for (const auto &[label, value] : kResponseTypes)
        response->addItem(QString::fromLatin1(label), QString::fromLatin1(value));
    response->setCurrentIndex(std::max(0, response->findData(m_form.responseType)));
    connect(response, &QComboBox::activated, this,
            [this, response](int index) { m_form.responseType = response->itemData(index).toString(); });
    layout->addWidget(response);
}

void CustomCommandPage::setUseAdvancedHttp(bool on)
{
    if (on && !m_form.useAdvancedHttp) {
        constructAdvancedHttpRequest();
        m_form.useAdvancedHttp = true;
    } else if (!on && m_form.useAdvancedHttp) {
        parseAdvancedHttpRequest();
        m_form.useAdvancedHttp = false;
    }
    scheduleRebuild();
}

void CustomCommandPage::constructAdvancedHttpRequest()
{
    m_form.httpAdvanced = fetch_snippet::constructRequest(httpFieldsFromForm(), m_inputs.deviceIp);
    scheduleRebuild();
}

void CustomCommandPage::parseAdvancedHttpRequest()
{
    fetch_snippet::HttpFields fields = httpFieldsFromForm();
    fetch_snippet::readAdvancedRequest(m_form.httpAdvanced, fields);
    applyHttpFields(fields);
    refreshHttpWidgets();
}

void CustomCommandPage::onAdvancedHttpChanged()
{
    if (!m_form.useAdvancedHttp || m_isParsingAdvancedHttp)
        return;
    if (!m_advancedHttpDebounce) {
        m_advancedHttpDebounce = new QTimer(this);
        m_advancedHttpDebounce->setSingleShot(true);
        m_advancedHttpDebounce->setInterval(kAdvancedHttpDebounceMs);
        connect(m_advancedHttpDebounce, &QTimer::timeout, this, [this] {
            if (m_closed || !m_form.useAdvancedHttp || m_form.httpAdvanced.trimmed().isEmpty())
                return;
            m_isParsingAdvancedHttp = true;
            parseAdvancedHttpRequest();
            m_isParsingAdvancedHttp = false;
        });
    }
    m_advancedHttpDebounce->start();
}

void CustomCommandPage::loadSampleHeaders()
{
    setHttpHeadersText(QStringLiteral("Content-Type: application/json\nAccept: application/json\n"
                                      "User-Agent: KelzoControl/1.0"));
    scheduleRebuild();
}

void CustomCommandPage::setHttpHeadersText(const QString &text)
{
    m_httpHeadersText = text;
    if (!m_batchMode)
        m_form.httpHeaders = fetch_snippet::parseHttpHeaders(text);
}

fetch_snippet::HttpFields CustomCommandPage::httpFieldsFromForm() const
{
    fetch_snippet::HttpFields fields;
    fields.target = m_form.target;
    fields.port = m_form.port;
    fields.payload = m_form.payload;
    fields.headers = m_httpHeadersText;
    fields.cookies = m_form.httpCookies;
    fields.method = m_form.httpMethod;
    fields.payloadFormat = m_batchMode ? m_batch.payloadFormat.value_or(PayloadFormat::string) : m_form.payloadFormat;
    return fields;
}

void CustomCommandPage::applyHttpFields(const fetch_snippet::HttpFields &fields)
{
    m_form.target = fields.target;
    m_form.port = fields.port;
    m_form.payload = fields.payload;
    m_form.httpCookies = fields.cookies;
    m_form.httpMethod = fields.method;
    if (m_batchMode)
        m_batch.payloadFormat = fields.payloadFormat;
    else
        m_form.payloadFormat = fields.payloadFormat;
    setHttpHeadersText(fields.headers);
}

// The read-back runs while the user types in the advanced field, so the shown
// fields are set in place instead of building the form again.
void CustomCommandPage::refreshHttpWidgets()
{
    if (!m_formContent)
        return;
    const auto setText = [this](const QString &name, const QString &text) {
        if (auto *edit = m_formContent->findChild<QLineEdit *>(name); edit && edit->text() != text) {
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
    };
    setText(QStringLiteral("targetField"), m_form.target);
    setText(QStringLiteral("portField"), m_form.port);
    const auto choose = [this](const QString &name, int value) {
        if (auto *box = m_formContent->findChild<QComboBox *>(name)) {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(std::max(0, box->findData(value)));
        }
    };
    choose(QStringLiteral("httpMethodDropdown"), m_form.httpMethod ? int(*m_form.httpMethod) : -1);
    const std::optional<PayloadFormat> format = m_batchMode ? m_batch.payloadFormat : m_form.payloadFormat;
    choose(QStringLiteral("payloadFormatDropdown"), format ? int(*format) : -1);
    if (!m_form.useAdvancedHttp)
        scheduleRebuild();
}

void CustomCommandPage::fitAdvancedHttpField()
{
    if (!m_formContent)
        return;
    auto *request = m_formContent->findChild<QPlainTextEdit *>(QStringLiteral("httpAdvancedField"));
    if (!request)
        return;
    const int lines = request->fontMetrics().lineSpacing() * kAdvancedHttpLines + 16;
    // Taller windows give the request text the room they have.
    request->setMinimumHeight(std::max(lines, m_scroll->viewport()->height() * 2 / 5));
}

bool CustomCommandPage::checkHttpSection()
{
    m_httpErrors = {};
    const bool http = m_batchMode ? m_batch.protocol == Protocol::http : m_form.protocol == Protocol::http;
    if (!http)
        return true;
    // The header and cookie fields are hidden while the advanced editor is on.
    const bool simple = !m_form.useAdvancedHttp;
    const bool redirectsShown = m_batchMode || m_form.followRedirects;
    m_httpErrors = fetch_snippet::checkHttpFields(simple ? m_httpHeadersText : QString(),
                                                  simple ? m_form.httpCookies : QString(), m_form.maxRedirects,
                                                  redirectsShown, m_form.requestTimeout, m_batchMode);
    return !m_httpErrors.any();
}

} // namespace kelzo::layout
