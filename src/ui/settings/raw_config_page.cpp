#include "ui/settings/raw_config_page.h"

#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/settings/raw_config_import.h"
#include "platform/app_paths.h"
#include "ui/base/theme.h"
#include "ui/settings/raw_config_dialogs.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kelzo {

namespace {

constexpr int kRawListedRows = 40;

QString rawKeyLabel(const QString &key)
{
    if (key == QLatin1String("displayname"))
        return QStringLiteral("Display name");
    if (key == QLatin1String("kvid"))
        return QStringLiteral("KV id");
    return key;
}

QString rawLabelFor(const Json &map)
{
    const QString tag = readRawConfigFilterField(map, QStringLiteral("tag")).trimmed();
    const QString id = readRawConfigFilterField(map, QStringLiteral("id"));
    const QString kv = readRawConfigFilterField(map, QStringLiteral("kvid"));
    QString name = readRawConfigFilterField(map, QStringLiteral("displayname")).trimmed();
    if (name.isEmpty())
        name = tag.isEmpty() ? QStringLiteral("Device ") + id : tag;
    QStringList details;
    if (!id.isEmpty())
        details << QStringLiteral("id ") + id;
    if (!kv.isEmpty())
        details << QStringLiteral("kv ") + kv;
    if (!tag.isEmpty() && tag != name)
        details << QStringLiteral("tag ") + tag;
    return details.isEmpty() ? name : name + QStringLiteral(" · ") + details.join(QStringLiteral(" · "));
}

QToolButton *rawActionButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QString rawErrorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

RawConfigPage::RawConfigPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("Raw configuration"), parent), m_context(context)
{
    setObjectName(QStringLiteral("rawConfigPage"));
    for (const DeviceItem &device : m_context.devices().allDevices) {
        try {
            m_all.append(device.toMap());
        } catch (const KelzoException &) {
            // A record with unset fields has no map to show.
        }
    }
    m_scope = m_all;

    m_selectAllAction = rawActionButton(QStringLiteral("select_all"), QStringLiteral("Select all"), QStringLiteral("selectAllAction"), this);
    m_copyAction = rawActionButton(QStringLiteral("content_copy"), QStringLiteral("Copy full filtered JSON"), QStringLiteral("copyAction"), this);
    m_exportAction = rawActionButton(QStringLiteral("save_alt"), QStringLiteral("Export full filtered JSON to file"),
                                  QStringLiteral("exportAction"), this);
    addAction(m_selectAllAction);
    addAction(m_copyAction);
    addAction(m_exportAction);

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 8);
    auto *filterRow = new QHBoxLayout;
    m_filterKey = new QComboBox(body);
    m_filterKey->setObjectName(QStringLiteral("filterKey"));
    m_filterKey->setToolTip(QStringLiteral("Filter key"));
    for (const QString &key : {QStringLiteral("id"), QStringLiteral("tag"), QStringLiteral("kvid"), QStringLiteral("displayname")})
        m_filterKey->addItem(rawKeyLabel(key), key);
    m_filterKey->setCurrentIndex(1);
    m_filterField = new QLineEdit(body);
    m_filterField->setObjectName(QStringLiteral("filterValue"));
    m_filterField->setPlaceholderText(QStringLiteral("Filter value (contains)"));
    m_clearFilter = rawActionButton(QStringLiteral("clear"), QStringLiteral("Clear filter"), QStringLiteral("clearFilter"), body);
    filterRow->addWidget(m_filterKey, 1);
    filterRow->addWidget(m_filterField, 2);
    filterRow->addWidget(m_clearFilter);
    layout->addLayout(filterRow);
    m_filterHint = new QLabel(body);
    m_filterHint->setObjectName(QStringLiteral("filterHint"));
    setTextRole(m_filterHint, TextRole::muted);
    layout->addWidget(m_filterHint);

    m_secretsSwitch = new QCheckBox(QStringLiteral("Include passwords and pairing keys"), body);
    m_secretsSwitch->setObjectName(QStringLiteral("includeSecretsSwitch"));
    layout->addWidget(m_secretsSwitch);
    m_secretsWarning = new QLabel(body);
    m_secretsWarning->setObjectName(QStringLiteral("secretsNote"));
    m_secretsWarning->setWordWrap(true);
    m_secretsWarning->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout->addWidget(m_secretsWarning);

    m_faces = new QStackedWidget(body);
    m_faces->addWidget(buildSummary());
    m_faces->addWidget(buildRaw());
    layout->addWidget(m_faces, 1);
    setBody(body);

    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(1000);
    connect(m_filterTimer, &QTimer::timeout, this, [this] { commitFilter(); });
    connect(m_filterField, &QLineEdit::textEdited, this, [this] { scheduleFilterApply(); });
    connect(m_filterField, &QLineEdit::cursorPositionChanged, this, [this] { scheduleFilterApply(); });
    connect(m_filterField, &QLineEdit::returnPressed, this, [this] {
        m_filterTimer->stop();
        commitFilter();
    });
    connect(m_filterKey, &QComboBox::currentIndexChanged, this, [this] {
        m_filterTimer->stop();
        commitFilter();
    });
    connect(m_clearFilter, &QToolButton::clicked, this, [this] { clearFilter(); });
    connect(m_selectAllAction, &QToolButton::clicked, this, [this] { selectAll(); });
    connect(m_copyAction, &QToolButton::clicked, this,
            [this] { detachShown(this, copyAll(), QStringLiteral("Copying the configuration")); });
    connect(m_exportAction, &QToolButton::clicked, this,
            [this] { detachShown(this, exportToFile(), QStringLiteral("Exporting the configuration")); });
    connect(m_secretsSwitch, &QCheckBox::clicked, this, [this](bool on) {
        detachShown(this, setSecretsIncluded(on), QStringLiteral("Changing whether secrets are included"));
    });
    rebuildList();
    refresh();
}

QWidget *RawConfigPage::buildSummary()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    // Scrolls rather than squeezing its rows.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    content->setObjectName(QStringLiteral("rawSummary"));
    auto *layout = new QVBoxLayout(content);
    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("scopeCard"));
    setCard(card);
    auto *cardLayout = new QVBoxLayout(card);
    auto *title = new QLabel(QStringLiteral("Current scope"), card);
    setTextRole(title, TextRole::titleLarge);
    cardLayout->addWidget(title);
    m_scopeText = new QLabel(card);
    m_scopeText->setObjectName(QStringLiteral("scopeText"));
    m_scopeText->setWordWrap(true);
    cardLayout->addWidget(m_scopeText);
    m_estimateText = new QLabel(card);
    m_estimateText->setObjectName(QStringLiteral("estimateText"));
    m_estimateText->setWordWrap(true);
    setTextRole(m_estimateText, TextRole::muted);
    cardLayout->addWidget(m_estimateText);
    m_layoutSwitch = new QCheckBox(QStringLiteral("Include layoutData in raw view"), card);
    m_layoutSwitch->setObjectName(QStringLiteral("includeLayoutSwitch"));
    cardLayout->addWidget(m_layoutSwitch);
    auto *layoutNote = new QLabel(QStringLiteral("Off by default — a large layout can exhaust the editor’s memory"), card);
    setTextRole(layoutNote, TextRole::muted);
    cardLayout->addWidget(layoutNote);
    auto *buttons = new QHBoxLayout;
    m_showRaw = new QPushButton(materialIcon(QStringLiteral("code")), QStringLiteral("Show raw JSON"), card);
    m_showRaw->setObjectName(QStringLiteral("showRawButton"));
    m_exportScope = new QPushButton(materialIcon(QStringLiteral("save_alt")), QStringLiteral("Export scope"), card);
    m_exportScope->setObjectName(QStringLiteral("exportScopeButton"));
    buttons->addWidget(m_showRaw);
    buttons->addWidget(m_exportScope);
    buttons->addStretch();
    cardLayout->addLayout(buttons);
    layout->addWidget(card);
    m_listHeading = new QLabel(content);
    m_listHeading->setObjectName(QStringLiteral("listHeading"));
    setTextRole(m_listHeading, TextRole::section);
    layout->addWidget(m_listHeading);
    auto *rows = new QWidget(content);
    rows->setObjectName(QStringLiteral("matchingRows"));
    m_listRows = new QVBoxLayout(rows);
    m_listRows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    layout->addStretch();
    scroll->setWidget(content);

    connect(m_layoutSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_includeLayoutInView = on;
        refresh();
    });
    connect(m_showRaw, &QPushButton::clicked, this,
            [this] { detachShown(this, enterRawJsonMode(), QStringLiteral("Showing the raw configuration")); });
    connect(m_exportScope, &QPushButton::clicked, this,
            [this] { detachShown(this, exportToFile(), QStringLiteral("Exporting the configuration")); });
    return scroll;
}

QWidget *RawConfigPage::buildRaw()
{
    auto *raw = new QWidget(this);
    raw->setObjectName(QStringLiteral("rawView"));
    auto *layout = new QVBoxLayout(raw);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_rawLine = new QLabel(raw);
    m_rawLine->setObjectName(QStringLiteral("rawLine"));
    auto *back = new QPushButton(QStringLiteral("Back to summary"), raw);
    back->setObjectName(QStringLiteral("backToSummary"));
    row->addWidget(m_rawLine, 1);
    row->addWidget(back);
    layout->addLayout(row);
    m_rawText = new QPlainTextEdit(raw);
    m_rawText->setObjectName(QStringLiteral("rawText"));
    m_rawText->setReadOnly(true);
    setMonospace(m_rawText);
    m_rawText->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_rawText, 1);
    connect(back, &QPushButton::clicked, this, [this] { exitRawJsonMode(); });
    return raw;
}

QString RawConfigPage::filterKey() const
{
    return m_filterKey->currentData().toString();
}

void RawConfigPage::refresh()
{
    const qsizetype n = m_scope.size();
    const bool empty = n == 0;
    m_faces->setCurrentIndex(m_rawMode ? 1 : 0);
    m_selectAllAction->setVisible(m_rawMode);
    m_copyAction->setEnabled(!m_encoding);
    m_exportAction->setEnabled(!m_exporting);
    m_showRaw->setEnabled(!m_encoding && !empty);
    m_showRaw->setText(m_encoding ? QStringLiteral("Encoding…") : QStringLiteral("Show raw JSON"));
    m_exportScope->setEnabled(!m_exporting && !empty);
    m_clearFilter->setVisible(!m_filterField->text().isEmpty());
    m_filterHint->setText(m_filterField->text().trimmed() != m_appliedValue ? QStringLiteral("Updating scope after you pause typing…")
                                                                             : QStringLiteral("Applies to export, copy, and raw JSON"));
    const bool secrets = m_secrets == RawConfigSecrets::included;
    m_secretsWarning->setText(secrets ? QStringLiteral("Logins and pairing keys are included in clear. Anyone who gets "
                                                       "the copy or the file can reach these devices: keep it private "
                                                       "and delete it when done.")
                                      : QStringLiteral("Logins and pairing keys are shown as \"***\". Loading such a "
                                                       "file here keeps the stored ones."));
    setTextRole(m_secretsWarning, secrets ? TextRole::error : TextRole::muted);
    {
        const QSignalBlocker blocker(m_secretsSwitch);
        m_secretsSwitch->setChecked(secrets);
    }
    if (m_appliedValue.isEmpty())
        m_scopeText->setText(QStringLiteral("%1 device(s) in local list (no filter)").arg(m_all.size()));
    else
        m_scopeText->setText(QStringLiteral("%1 of %2 device(s) match “%3 contains %4”")
                                 .arg(n)
                                 .arg(m_all.size())
                                 .arg(rawKeyLabel(filterKey()), m_appliedValue));
    m_estimateText->setText(QStringLiteral("Est. JSON size: ~%1 chars (metadata) · ~%2 chars (with layoutData). Export and "
                                           "Copy use this scope without rendering. Open raw JSON only to inspect text.")
                                .arg(estimateRawConfigChars(m_scope, false))
                                .arg(estimateRawConfigChars(m_scope, true)));
}

void RawConfigPage::rebuildList()
{
    const qsizetype n = m_scope.size();
    const bool empty = n == 0;
    if (empty)
        m_listHeading->setText(QStringLiteral("No devices in scope"));
    else if (n > kRawListedRows)
        m_listHeading->setText(QStringLiteral("Matching devices (first %1 of %2)").arg(kRawListedRows).arg(n));
    else
        m_listHeading->setText(QStringLiteral("Matching devices"));
    while (QLayoutItem *item = m_listRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (empty) {
        auto *note = new QLabel(QStringLiteral("Adjust the filter or add devices first."), m_listRows->parentWidget());
        setTextRole(note, TextRole::muted);
        m_listRows->addWidget(note);
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(n, kRawListedRows); ++i) {
        auto *row = new QLabel(rawLabelFor(m_scope[i]), m_listRows->parentWidget());
        row->setObjectName(QStringLiteral("matchingRow"));
        m_listRows->addWidget(row);
    }
}

void RawConfigPage::applyFilter()
{
    m_appliedValue = m_filterField->text().trimmed();
    m_scope = filterRawConfig(m_all, filterKey(), m_appliedValue);
    rebuildList();
}

void RawConfigPage::commitFilter()
{
    applyFilter();
    if (m_rawMode)
        exitRawJsonMode();
    else
        refresh();
}

void RawConfigPage::scheduleFilterApply()
{
    m_filterTimer->start();
    refresh();
}

void RawConfigPage::clearFilter()
{
    if (m_filterField->text().isEmpty())
        return;
    {
        const QSignalBlocker blocker(m_filterField);
        m_filterField->clear();
    }
    m_filterTimer->stop();
    commitFilter();
}

void RawConfigPage::selectAll()
{
    if (!m_rawMode)
        return;
    m_rawText->setFocus();
    QTimer::singleShot(0, this, [this] {
        m_rawText->selectAll();
        showRSnackbar(QStringLiteral("Selected %1 characters").arg(m_rawText->toPlainText().size()));
    });
}

QCoro::Task<> RawConfigPage::setSecretsIncluded(bool on)
{
    QPointer<RawConfigPage> self(this);
    if (on && m_secrets == RawConfigSecrets::hidden) {
        refresh(); // the switch stays off until the user agrees
        const bool agreed = co_await askRawConfigQuestion(
            this, QStringLiteral("Include passwords and pairing keys?"),
            QStringLiteral("Copies and files will hold every device's login, password and pairing keys in clear text. "
                           "Anyone who reads them can control these devices. Include them only to move the list to a "
                           "machine you trust, keep the file private and delete it afterwards."),
            QStringLiteral("Include secrets"));
        if (!self || !agreed)
            co_return;
        m_secrets = RawConfigSecrets::included;
    } else if (!on) {
        m_secrets = RawConfigSecrets::hidden;
    }
    if (m_rawMode)
        exitRawJsonMode();
    else
        refresh();
}

QCoro::Task<std::optional<QString>> RawConfigPage::encodeScoped(bool includeLayoutData)
{
    const qint64 estimate = estimateRawConfigChars(m_scope, includeLayoutData);
    if (estimate >= kRawBuildLimitChars) {
        showRSnackbar(QStringLiteral("JSON is too large to build in memory (~%1 characters across %2 device(s)). Narrow "
                                     "the filter first.")
                          .arg(estimate)
                          .arg(m_scope.size()));
        co_return std::nullopt;
    }
    RawConfigEncodeArgs args;
    args.devices = m_scope;
    args.pretty = true;
    args.includeLayoutData = includeLayoutData;
    args.layoutDataMaxChars = 0;
    args.secrets = m_secrets;
    QFuture<QString> future = QtConcurrent::run(&encodeRawConfigIsolate, args.toIsolateMap());
    co_return co_await future;
}

QCoro::Task<> RawConfigPage::enterRawJsonMode()
{
    if (m_rawMode || m_encoding || m_scope.isEmpty())
        co_return;
    QPointer<RawConfigPage> self(this);
    const bool withLayouts = m_includeLayoutInView;
    const qint64 estimate = estimateRawConfigChars(m_scope, withLayouts);
    const qsizetype n = m_scope.size();
    switch (rawConfigViewGate(estimate)) {
    case RawConfigViewGate::refuse: {
        const bool exportInstead = co_await askRawConfigQuestion(
            this, QStringLiteral("Too large for on-screen JSON"),
            QStringLiteral("Estimated ~%1 characters across %2 device(s) (limit %3 for this platform).\n\nOpening this in "
                           "the editor can exhaust memory. Export to a file instead, or turn off layout data / narrow "
                           "the filter.")
                .arg(estimate)
                .arg(n)
                .arg(kRawViewRefuseChars),
            QStringLiteral("Export instead"));
        if (self && exportInstead)
            co_await exportToFile();
        co_return;
    }
    case RawConfigViewGate::warn: {
        const bool go = co_await askRawConfigQuestion(
            this, QStringLiteral("Large raw JSON"),
            QStringLiteral("Estimated ~%1 characters across %2 device(s)%3.\n\nRendering may be slow or fail on some "
                           "devices. Prefer Export for full dumps.")
                .arg(estimate)
                .arg(n)
                .arg(withLayouts ? QString() : QStringLiteral(" (layoutData omitted)")),
            QStringLiteral("Show anyway"));
        if (!self || !go)
            co_return;
        break;
    }
    case RawConfigViewGate::allow:
        break;
    }
    m_encoding = true;
    refresh();
    try {
        const std::optional<QString> text = co_await encodeScoped(withLayouts);
        if (!self)
            co_return;
        m_encoding = false;
        if (text) {
            m_rawMode = true;
            m_rawText->setPlainText(*text);
            m_rawLine->setText(QStringLiteral("Raw JSON · %1 device(s) · %2 characters%3")
                                   .arg(n)
                                   .arg(text->size())
                                   .arg(withLayouts ? QString() : QStringLiteral(" · layoutData omitted")));
            showRSnackbar(QStringLiteral("Loaded raw JSON for %1 device(s) (%2 characters%3)")
                              .arg(n)
                              .arg(text->size())
                              .arg(withLayouts ? QString() : QStringLiteral(", layoutData omitted")));
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_encoding = false;
        showRSnackbar(QStringLiteral("Failed to load raw JSON: ") + rawErrorText(error));
    }
    refresh();
}

void RawConfigPage::exitRawJsonMode()
{
    m_rawMode = false;
    m_encoding = false;
    m_rawText->clear();
    refresh();
}

QCoro::Task<> RawConfigPage::exportToFile()
{
    if (m_exporting)
        co_return;
    if (m_scope.isEmpty()) {
        showRSnackbar(QStringLiteral("Nothing to export — scope is empty"));
        co_return;
    }
    QPointer<RawConfigPage> self(this);
    const qint64 estimate = estimateRawConfigChars(m_scope, true);
    if (estimate >= kRawConfirmChars) {
        const bool go = co_await askRawConfigQuestion(
            this, QStringLiteral("Large export"),
            QStringLiteral("About to write ~%1 characters (%2 device(s), including layoutData). Continue?").arg(estimate).arg(m_scope.size()),
            QStringLiteral("Export"));
        if (!self || !go)
            co_return;
    }
    m_exporting = true;
    refresh();
    const QString folder = m_context.paths().downloads();
    try {
        const std::optional<QString> text = co_await encodeScoped(true);
        if (text && self) {
            const QString path = QDir(folder).filePath(rawConfigFileName(QDateTime::currentDateTime()));
            writeRawConfigFile(path, *text);
            m_lastExportPath = path;
            showRSnackbar(QStringLiteral("Saved %1 characters to %2").arg(text->size()).arg(path), 6);
        }
    } catch (const std::exception &error) {
        if (self)
            showRSnackbar(QStringLiteral("Export failed: ") + rawErrorText(error));
    }
    if (!self)
        co_return;
    m_exporting = false;
    refresh();
}

QCoro::Task<> RawConfigPage::copyAll()
{
    if (m_encoding)
        co_return;
    if (m_scope.isEmpty()) {
        showRSnackbar(QStringLiteral("Nothing to copy — scope is empty"));
        co_return;
    }
    QPointer<RawConfigPage> self(this);
    const qint64 estimate = estimateRawConfigChars(m_scope, true);
    const qsizetype n = m_scope.size();
    if (estimate >= kRawConfirmChars) {
        const bool go = co_await askRawConfigQuestion(
            this, QStringLiteral("Large clipboard copy"),
            QStringLiteral("This filtered JSON is ~%1 characters across %2 device(s). Copying may be slow or fail on "
                           "some devices. Prefer Export to file.")
                .arg(estimate)
                .arg(n),
            QStringLiteral("Copy anyway"));
        if (!self || !go)
            co_return;
    }
    m_encoding = true;
    refresh();
    try {
        const std::optional<QString> text = co_await encodeScoped(true);
        if (text && self) {
            QApplication::clipboard()->setText(*text);
            showRSnackbar(QStringLiteral("Copied %1 characters (%2 device(s), full filtered set)").arg(text->size()).arg(n));
        }
    } catch (const std::exception &error) {
        if (self)
            showRSnackbar(QStringLiteral("Copy failed: ") + rawErrorText(error));
    }
    if (!self)
        co_return;
    m_encoding = false;
    refresh();
}

} // namespace kelzo
