#include "ui/settings/load_raw_config_page.h"

#include "ui/settings/sync_result_text.h"

#include "core/app/app_context.h"
#include "core/layout/document/layout_documents.h"
#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "core/settings/raw_config_import.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

struct PastedInput {
    std::optional<QList<Json>> records; // none: the root is neither array nor object
    bool formatError = false;
    QString message;
};

PastedInput parsePasted(const QString &text)
{
    PastedInput parsed;
    try {
        parsed.records = parseRawConfigInput(text);
    } catch (const KelzoException &error) {
        parsed.formatError = true;
        parsed.message = error.message();
    }
    return parsed;
}

QString applyModeLabel(SyncReceiveOperation mode)
{
    switch (mode) {
    case SyncReceiveOperation::replaceAll:
        return QStringLiteral("Replace entire device list (destructive)");
    case SyncReceiveOperation::upsertKeepOthers:
        return QStringLiteral("Insert new + update matched");
    case SyncReceiveOperation::insertOnly:
        return QStringLiteral("Insert only (skip existing)");
    }
    return QString();
}

QString applySuccessMessage(qsizetype matched, SyncReceiveOperation mode, qsizetype parsed, const SyncApplyResult &result)
{
    switch (mode) {
    case SyncReceiveOperation::insertOnly:
        return QStringLiteral("Processed %1 matched item(s) (parsed: %2): inserted=%3, skipped=%4.")
            .arg(matched)
            .arg(parsed)
            .arg(result.inserted)
            .arg(result.skipped);
    case SyncReceiveOperation::replaceAll:
        return QStringLiteral("Replaced ENTIRE device list with %1 item(s) (parsed: %2).").arg(matched).arg(parsed);
    case SyncReceiveOperation::upsertKeepOthers:
        break;
    }
    return QStringLiteral("Applied to %1 matched item(s) (parsed: %2): inserted=%3, updated=%4, skipped=%5.")
        .arg(matched)
        .arg(parsed)
        .arg(result.inserted)
        .arg(result.updated)
        .arg(result.skipped);
}

QString applyFailureMessage(qsizetype matched, SyncReceiveOperation mode, qsizetype parsed, const SyncApplyResult &result)
{
    if (result.storeUnavailable)
        return QStringLiteral("Not applied (%1): the device list is not available; nothing was changed.").arg(wireName(mode));
    QString message =
        QStringLiteral("Apply had failures (%1): matched=%2, parsed=%3, inserted=%4, updated=%5, skipped=%6, failed=%7.")
            .arg(wireName(mode))
            .arg(matched)
            .arg(parsed)
            .arg(result.inserted)
            .arg(result.updated)
            .arg(result.skipped)
            .arg(result.failed);
    if (result.replaced)
        message += QStringLiteral(" The device list was replaced with the %1 pasted device(s).").arg(matched);
    if (const QString kept = keptLayoutsSentence(result); !kept.isEmpty())
        message += u' ' + kept;
    return message;
}

} // namespace

LoadRawConfigPage::LoadRawConfigPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("Load raw configuration"), parent), m_context(context)
{
    setObjectName(QStringLiteral("loadRawConfigPage"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    auto *intro = new QLabel(QStringLiteral("Paste a JSON array/object of devices. You can filter by key/value to apply "
                                            "to one/many specific devices."),
                             body);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_mode = new QComboBox(body);
    m_mode->setObjectName(QStringLiteral("applyMode"));
    m_mode->setToolTip(QStringLiteral("Apply mode (no filter)"));
    for (SyncReceiveOperation mode :
         {SyncReceiveOperation::replaceAll, SyncReceiveOperation::upsertKeepOthers, SyncReceiveOperation::insertOnly})
        m_mode->addItem(applyModeLabel(mode), int(mode));
    m_mode->setCurrentIndex(1);
    layout->addWidget(new QLabel(QStringLiteral("Apply mode (no filter)"), body));
    layout->addWidget(m_mode);
    m_wipeWarning = new QLabel(QStringLiteral("Warning: this mode wipes all existing devices and writes only the pasted set."), body);
    m_wipeWarning->setObjectName(QStringLiteral("wipeWarning"));
    m_wipeWarning->setWordWrap(true);
    setTextRole(m_wipeWarning, TextRole::error);
    layout->addWidget(m_wipeWarning);

    auto *filterRow = new QHBoxLayout;
    m_filterKey = new QComboBox(body);
    m_filterKey->setObjectName(QStringLiteral("filterKey"));
    m_filterKey->setToolTip(QStringLiteral("Filter key (optional)"));
    m_filterKey->addItem(QStringLiteral("None"), QString());
    for (const QString &key : {QStringLiteral("id"), QStringLiteral("tag"), QStringLiteral("kvid"), QStringLiteral("displayname")})
        m_filterKey->addItem(key, key);
    m_filterValue = new QLineEdit(body);
    m_filterValue->setObjectName(QStringLiteral("filterValue"));
    m_filterValue->setPlaceholderText(QStringLiteral("Filter value (contains)"));
    filterRow->addWidget(m_filterKey, 1);
    filterRow->addWidget(m_filterValue, 2);
    layout->addLayout(filterRow);

    m_errorLine = new QLabel(body);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(m_errorLine, TextRole::error);
    layout->addWidget(m_errorLine);
    m_previewLine = new QLabel(body);
    m_previewLine->setObjectName(QStringLiteral("previewLine"));
    m_previewLine->setWordWrap(true);
    layout->addWidget(m_previewLine);

    m_json = new QPlainTextEdit(body);
    m_json->setObjectName(QStringLiteral("jsonInput"));
    setMonospace(m_json);
    m_json->setPlaceholderText(QStringLiteral("[\n  {\"id\": 1, \"tag\": \"...\", ...},\n  ...\n]"));
    layout->addWidget(m_json, 1);
    m_apply = new QPushButton(QStringLiteral("Apply configuration"), body);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setMinimumHeight(48);
    layout->addWidget(m_apply);
    setBody(body);

    connect(m_json, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    connect(m_filterValue, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_filterKey, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_apply, &QPushButton::clicked, this,
            [this] { detachShown(this, onLoad(), QStringLiteral("Loading the configuration")); });
    refresh();
}

SyncReceiveOperation LoadRawConfigPage::chosenMode() const
{
    return SyncReceiveOperation(m_mode->currentData().toInt());
}

LoadRawConfigPage::Preview LoadRawConfigPage::previewSummary() const
{
    const QString text = m_json->toPlainText();
    if (text.trimmed().isEmpty())
        return {false, QStringLiteral("Preview: paste JSON to estimate matched devices")};
    const PastedInput parsed = parsePasted(text);
    if (parsed.formatError)
        return {true, QStringLiteral("Preview: invalid JSON (%1)").arg(parsed.message)};
    if (!parsed.records)
        return {true, QStringLiteral("Preview: invalid root (must be array or object)")};
    const QString key = m_filterKey->currentData().toString();
    const QString value = m_filterValue->text();
    const qsizetype matched = filterRawConfig(*parsed.records, key, value).size();
    const QString modeText = !key.trimmed().isEmpty() && !value.trimmed().isEmpty() ? QStringLiteral("upsert matched only")
                                                                                     : applyModeLabel(chosenMode()).toLower();
    return {matched == 0,
            QStringLiteral("Preview: %1 matched of %2 parsed (%3)").arg(matched).arg(parsed.records->size()).arg(modeText)};
}

void LoadRawConfigPage::refresh()
{
    const bool filterChosen = !m_filterKey->currentData().toString().isEmpty();
    m_wipeWarning->setVisible(chosenMode() == SyncReceiveOperation::replaceAll && !filterChosen);
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    const Preview preview = previewSummary();
    m_previewLine->setText(preview.text);
    setTextRole(m_previewLine, preview.error ? TextRole::error : TextRole::muted);
    m_apply->setEnabled(!m_loading);
    m_apply->setText(m_loading ? QStringLiteral("Applying…") : QStringLiteral("Apply configuration"));
}

void LoadRawConfigPage::setError(const QString &error)
{
    m_error = error;
    m_loading = false;
    refresh();
}

QCoro::Task<> LoadRawConfigPage::onLoad()
{
    if (m_loading)
        co_return;
    const QString text = m_json->toPlainText();
    if (text.trimmed().isEmpty()) {
        setError(QStringLiteral("Paste JSON configuration"));
        co_return;
    }
    m_error.clear();
    m_loading = true;
    refresh();
    const PastedInput parsed = parsePasted(text);
    if (parsed.formatError) {
        setError(QStringLiteral("Invalid JSON: ") + parsed.message);
        co_return;
    }
    if (!parsed.records) {
        setError(QStringLiteral("Invalid: root must be a JSON array or object"));
        co_return;
    }
    const QString key = m_filterKey->currentData().toString().trimmed();
    const QList<Json> matched = filterRawConfig(*parsed.records, key, m_filterValue->text());
    if (matched.isEmpty()) {
        setError(QStringLiteral("No devices matched the current filter"));
        co_return;
    }
    const SyncReceiveOperation mode = key.isEmpty() ? chosenMode() : SyncReceiveOperation::upsertKeepOthers;

    QPointer<LoadRawConfigPage> self(this);
    DeviceData &store = m_context.devices();
    // Matched against the list as it is now, not as it was when the page opened.
    co_await store.getAllDevice();
    if (!self)
        co_return;
    RawConfigPrepared prepared = prepareRawConfigImport(matched, store);
    if (!prepared.error.isEmpty()) {
        setError(prepared.error);
        co_return;
    }
    // Named callbacks: temporaries inside an awaited call are unsafe with GCC 12.
    std::function<void(int, int)> noProgress;
    std::function<bool()> noCancel;
    ReceivedLayoutWriter layouts = m_context.layoutDocuments().receivedLayouts();
    const SyncApplyResult result =
        co_await applySyncedDevices(store, std::move(prepared.records), mode, noProgress, noCancel, layouts);
    if (!self)
        co_return;
    const qsizetype parsedCount = parsed.records->size();
    if (result.failed > 0) {
        setError(applyFailureMessage(matched.size(), mode, parsedCount, result));
        co_return;
    }
    m_loading = false;
    QString message = applySuccessMessage(matched.size(), mode, parsedCount, result);
    if (prepared.layoutsKept > 0)
        message += QStringLiteral(" Kept %1 stored layout(s) that the pasted text held only in shortened form.")
                       .arg(prepared.layoutsKept);
    if (prepared.secretsMissing > 0)
        message += QStringLiteral(" %1 device(s) came without their passwords or pairing keys: enter them again on "
                                  "each device.")
                       .arg(prepared.secretsMissing);
    showRSnackbar(message);
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

} // namespace kelzo
