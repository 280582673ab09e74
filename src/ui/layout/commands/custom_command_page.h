#pragma once

// The full-page editor of one layout command: the form for every protocol on
// the left, the test pane on the right (beside it from about 1100 wide, below
// it on narrow windows). It works on a copy and hands the saved command to
// onSave; the only thing it writes itself is the template of the button
// group whose shared command it saves.
#include "core/data/device_item.h"
#include "core/layout/commands/batch_command_form.h"
#include "core/layout/commands/command_form.h"
#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/fetch_snippet.h"
#include "core/layout/model/layout_command.h"
#include "ui/widgets/page_scaffold.h"

#include <QPointer>
#include <functional>
#include <optional>

class QBoxLayout;
class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace kelzo::layout {

class CommandExecutor;
class CustomCommandTestPane;
class LayoutModel;

class CustomCommandPage : public PageScaffold
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<LayoutCommand> command;
        std::function<void(const LayoutCommand &)> onSave;
        QString deviceIp;
        LayoutModel *layoutModel = nullptr;
        // The layout device's record: its layout names the default remote hub.
        std::optional<DeviceItem> device;
        // Every device record, where the hubs and their members are read.
        QList<DeviceItem> devices;
        // Off for a macro step's copy of a command: the payload is the
        // command's own and no button group is read or written.
        bool syncGroupTemplate = true;
        // Writes a changed group; without it the group is replaced in layoutModel.
        std::function<void(const ButtonGroup &)> putGroup;
        // The application's command queue that tests go through; not owned.
        CommandExecutor *executor = nullptr;
        // A batch edit: every command gets the changes the form sets; the
        // patched list, unchanged ones included, goes to onBatchSave.
        QList<LayoutCommand> batchCommands;
        std::function<void(const QList<LayoutCommand> &)> onBatchSave;
    };

    explicit CustomCommandPage(Inputs inputs, QWidget *parent = nullptr);

    const CommandForm &form() const { return m_form; }
    const CommandFieldErrors &fieldErrors() const { return m_errors; }
    QWidget *formColumn() const { return m_formColumn; }
    QWidget *testColumn() const { return m_testColumn; }
    CustomCommandTestPane *testPane() const { return m_testPane; }
    // The form as last built; it is built again after each change of a choice.
    QWidget *formContent() const { return m_formContent; }
    bool rebuildPending() const { return m_rebuildPending; }
    bool isBatchMode() const { return m_batchMode; }
    const BatchFormChoices &batchChoices() const { return m_batch; }
    const QString &httpHeadersText() const { return m_httpHeadersText; }
    const fetch_snippet::HttpFieldErrors &httpFieldErrors() const { return m_httpErrors; }

    // Shows the editor over `host`: pushed on the host's navigator, or without
    // one laid over the host until it closes (then deleted).
    void present(QWidget *host);

    // The app bar's "Save": checks, then onSave and close.
    void save();
    void cancel();

Q_SIGNALS:
    void closed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // custom_command_form.cpp
    void rebuild();
    void scheduleRebuild();
    void buildCommonForm(QVBoxLayout *layout);
    QLineEdit *addTextField(QVBoxLayout *layout, const QString &objectName, const QString &label, QString CommandForm::*field,
                            const QString &help = QString(), const std::optional<QString> &error = std::nullopt);
    void addError(QVBoxLayout *layout, const std::optional<QString> &error);
    // The "append CRLF" box: off, on, then unset, as the form holds it.
    void addCrlfCheck(QVBoxLayout *layout, const QString &text, const QString &objectName);
    void onProtocolChosen(Protocol protocol);
    void onPayloadFormatChosen(PayloadFormat format);
    void insertTargetSnippet(const QString &snippet);
    void showTargetVariablePicker();
    // custom_command_remote_wol.cpp
    void buildWolSection(QVBoxLayout *layout);
    void buildRemoteSection(QVBoxLayout *layout);
    // custom_command_tcp_section.cpp
    QWidget *buildThirdField();
    void buildTcpSection(QVBoxLayout *layout);
    QWidget *buildStrategyDropdown();
    QWidget *buildReauthDropdown();
    QWidget *buildEncodingDropdown();
    // The toggle that opens and closes the TCP section's more options.
    void addMoreOptionsToggle(QVBoxLayout *layout, const QString &text);
    void buildMoreOptionsFields(QVBoxLayout *layout);
    void correctStrategyLater();
    // custom_command_http_section.cpp
    void buildHttpSection(QVBoxLayout *layout);
    void buildHttpReauthBlock(QVBoxLayout *layout);
    void buildBatchHttpReauthBlock(QVBoxLayout *layout);
    void buildHttpRequestOptions(QVBoxLayout *layout);
    void buildBatchHttpRequestOptions(QVBoxLayout *layout);
    void addResponseTypeDropdown(QVBoxLayout *layout);
    void setUseAdvancedHttp(bool on);
    void constructAdvancedHttpRequest();
    void parseAdvancedHttpRequest();
    void onAdvancedHttpChanged();
    void loadSampleHeaders();
    void setHttpHeadersText(const QString &text);
    fetch_snippet::HttpFields httpFieldsFromForm() const;
    void applyHttpFields(const fetch_snippet::HttpFields &fields);
    void refreshHttpWidgets();
    void fitAdvancedHttpField();
    bool checkHttpSection();
    // custom_command_batch_form.cpp
    void initBatchEditor();
    void buildBatchForm(QVBoxLayout *layout);
    void addBatchProtocolRow(QVBoxLayout *layout);
    void addBatchTargetField(QVBoxLayout *layout, bool wol);
    void addBatchUpdateChecks(QVBoxLayout *layout);
    void addBatchPayloadFormatBox(QBoxLayout *box);
    void addBatchMethodAndFormat(QVBoxLayout *layout);
    void addBatchPayloadField(QVBoxLayout *layout);
    void addBatchUdpOptions(QVBoxLayout *layout);
    QWidget *buildBatchStrategyField();
    void buildBatchTcpSection(QVBoxLayout *layout);
    void addBatchCrlfCheck(QVBoxLayout *layout, const QString &objectName);
    void onBatchProtocolChosen(std::optional<Protocol> protocol);
    void onBatchPayloadFormatChosen(std::optional<PayloadFormat> format);
    BatchCommandPatch batchCommandPatchFromForm() const;
    void saveBatch();
    void applyBatch(const BatchCommandPatch &patch);
    void syncGroupTemplateForCommand(const LayoutCommand &command, const QString &commandTemplate);
    void writeGroup(const ButtonGroup &group);

    void close();
    void arrangeColumns();

    Inputs m_inputs;
    CommandForm m_form;
    CommandFieldErrors m_errors;
    bool m_moreOptionsOpen = false;
    bool m_rebuildPending = false;
    bool m_closed = false;
    QScrollArea *m_scroll;
    QBoxLayout *m_columns;
    QWidget *m_formColumn;
    QWidget *m_formContent = nullptr;
    QWidget *m_testColumn;
    CustomCommandTestPane *m_testPane = nullptr;
    QPointer<QLineEdit> m_targetField;
    // The HTTP section: header lines as typed, the debounced read-back of
    // the advanced request text.
    QString m_httpHeadersText;
    fetch_snippet::HttpFieldErrors m_httpErrors;
    bool m_isParsingAdvancedHttp = false;
    QTimer *m_advancedHttpDebounce = nullptr;
    bool m_batchMode = false;
    BatchFormChoices m_batch;
};

} // namespace kelzo::layout
