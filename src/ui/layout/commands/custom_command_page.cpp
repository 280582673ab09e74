#include "ui/layout/commands/custom_command_page.h"

#include "core/layout/model/layout_ids.h"
#include "core/layout/model/layout_model.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/navigator.h"
#include "ui/layout/commands/custom_command_test_pane.h"
#include "ui/widgets/message_bars.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>

namespace kelzo::layout {

namespace {

constexpr int kSideBySideWidth = 1100;
constexpr int kMinFormWidth = 480;

bool batchInputs(const CustomCommandPage::Inputs &inputs)
{
    return !inputs.batchCommands.isEmpty() && inputs.onBatchSave;
}

QString pageTitle(const CustomCommandPage::Inputs &inputs)
{
    if (batchInputs(inputs))
        return QStringLiteral("Batch edit (%1 commands)").arg(inputs.batchCommands.size());
    return inputs.command ? CustomCommandPage::tr("Edit Command") : CustomCommandPage::tr("New Command");
}

} // namespace

CustomCommandPage::CustomCommandPage(Inputs inputs, QWidget *parent)
    : PageScaffold(pageTitle(inputs), parent), m_inputs(std::move(inputs)), m_batchMode(batchInputs(m_inputs))
{
    setObjectName(QStringLiteral("customCommandPage"));
    setBackVisible(false);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFlat(true);
    cancelButton->setAutoDefault(false);
    auto *saveButton = new QPushButton(tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    addAction(cancelButton);
    addAction(saveButton);
    connect(cancelButton, &QPushButton::clicked, this, &CustomCommandPage::cancel);
    connect(saveButton, &QPushButton::clicked, this, &CustomCommandPage::save);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &CustomCommandPage::cancel);

    CommandFormSource source;
    source.command = m_inputs.command ? &*m_inputs.command : nullptr;
    source.layout = m_inputs.layoutModel;
    source.syncGroupTemplate = m_inputs.syncGroupTemplate;
    source.devices = m_inputs.devices;
    if (m_inputs.device)
        source.layoutHubId = hub::RemoteHubStore::readLayoutRemoteHubId(*m_inputs.device);
    m_form = loadCommandForm(source);
    m_httpHeadersText = fetch_snippet::headerLinesFromJson(m_form.httpHeaders);
    if (m_batchMode)
        initBatchEditor();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("commandEditorScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_formColumn = new QWidget(content);
    m_formColumn->setObjectName(QStringLiteral("commandForm"));
    m_formColumn->setMinimumWidth(kMinFormWidth);
    new QVBoxLayout(m_formColumn);
    m_testColumn = new QWidget(content);
    m_testColumn->setObjectName(QStringLiteral("commandTestPane"));
    auto *testLayout = new QVBoxLayout(m_testColumn);
    testLayout->setContentsMargins(0, 0, 0, 0);
    CustomCommandTestPane::Context testContext;
    testContext.form = &m_form;
    testContext.deviceIp = m_inputs.deviceIp;
    testContext.layoutModel = m_inputs.layoutModel;
    testContext.command = m_inputs.command;
    testContext.device = m_inputs.device;
    testContext.executor = m_inputs.executor;
    testContext.formChanged = [this] { scheduleRebuild(); };
    m_testPane = new CustomCommandTestPane(std::move(testContext), m_testColumn);
    testLayout->addWidget(m_testPane);
    m_columns->addWidget(m_formColumn, 3);
    m_columns->addWidget(m_testColumn, 2);
    m_scroll->setWidget(content);
    setBody(m_scroll);
    m_testPane->setBatchMode(m_batchMode);
    rebuild();
    arrangeColumns();
}

void CustomCommandPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    arrangeColumns();
    fitAdvancedHttpField();
}

void CustomCommandPage::arrangeColumns()
{
    const bool sideBySide = width() >= kSideBySideWidth;
    m_columns->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_formColumn->setMinimumWidth(sideBySide ? kMinFormWidth : 0);
}

void CustomCommandPage::save()
{
    if (m_closed)
        return;
    if (m_batchMode) {
        saveBatch();
        return;
    }
    m_errors = checkCommandFields(m_form);
    const bool httpPasses = checkHttpSection();
    if (m_errors.any() || !httpPasses) {
        rebuild();
        return;
    }
    rebuild();
    if (const std::optional<QString> problem = configurationError(m_form, m_inputs.devices)) {
        showNSnackbar(this, *problem);
        return;
    }
    const bool edited = m_inputs.command.has_value();
    QString id;
    if (edited)
        id = m_inputs.command->id;
    else if (m_inputs.layoutModel)
        id = generateId(m_inputs.layoutModel->ids());
    else {
        LayoutIds ids;
        id = generateId(ids);
    }
    const LayoutCommand saved = commandFromForm(m_form, id);
    if (edited && m_inputs.layoutModel && m_inputs.syncGroupTemplate) {
        if (const std::optional<ButtonGroup> group = groupWithSavedTemplate(*m_inputs.layoutModel, saved))
            writeGroup(*group);
    }
    if (m_inputs.onSave)
        m_inputs.onSave(saved);
    close();
}

void CustomCommandPage::cancel()
{
    close();
}

void CustomCommandPage::present(QWidget *host)
{
    if (Navigator *navigator = Navigator::of(host)) {
        navigator->push(this, QStringLiteral("CustomCommandPage"));
        return;
    }
    setParent(host);
    setGeometry(host->rect());
    show();
    raise();
    connect(this, &CustomCommandPage::closed, this, &QObject::deleteLater);
}

void CustomCommandPage::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_testPane->closeConnection();
    if (m_advancedHttpDebounce)
        m_advancedHttpDebounce->stop();
    emit closed();
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

} // namespace kelzo::layout
