#pragma once

// The device list as raw JSON: a key/value filter narrows the scope, which
// can be shown, copied or written to a file. Logins and pairing keys stay
// hidden unless the user turns them on for this page after a warning.
#include "core/common/json.h"
#include "core/settings/raw_config_encode.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class AppContext;

class RawConfigPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit RawConfigPage(AppContext &context, const QVariantMap &arguments = {}, QWidget *parent = nullptr);

    const QList<Json> &scope() const { return m_scope; }
    bool rawMode() const { return m_rawMode; }
    bool encoding() const { return m_encoding; }
    bool exporting() const { return m_exporting; }
    bool secretsIncluded() const { return m_secrets == RawConfigSecrets::included; }
    // The path of the last file written.
    QString lastExportPath() const { return m_lastExportPath; }

    QCoro::Task<> enterRawJsonMode();
    void exitRawJsonMode();
    QCoro::Task<> exportToFile();
    QCoro::Task<> copyAll();
    QCoro::Task<> setSecretsIncluded(bool on);

private:
    QWidget *buildSummary();
    QWidget *buildRaw();
    QCoro::Task<std::optional<QString>> encodeScoped(bool includeLayoutData);
    void applyFilter();
    void commitFilter();
    void scheduleFilterApply();
    void clearFilter();
    void selectAll();
    QString filterKey() const;
    void refresh();
    void rebuildList();

    AppContext &m_context;
    QList<Json> m_all;
    QList<Json> m_scope;
    QString m_appliedValue;
    bool m_rawMode = false;
    bool m_encoding = false;
    bool m_exporting = false;
    bool m_includeLayoutInView = false;
    RawConfigSecrets m_secrets = RawConfigSecrets::hidden;
    QString m_lastExportPath;

    QToolButton *m_selectAllAction;
    QToolButton *m_copyAction;
    QToolButton *m_exportAction;
    QComboBox *m_filterKey;
    QLineEdit *m_filterField;
    QLabel *m_filterHint;
    QToolButton *m_clearFilter;
    QCheckBox *m_secretsSwitch;
    QLabel *m_secretsWarning;
    QStackedWidget *m_faces;
    QLabel *m_scopeText;
    QLabel *m_estimateText;
    QCheckBox *m_layoutSwitch;
    QPushButton *m_showRaw;
    QPushButton *m_exportScope;
    QLabel *m_listHeading;
    QVBoxLayout *m_listRows;
    QLabel *m_rawLine;
    QPlainTextEdit *m_rawText;
    QTimer *m_filterTimer;
};

} // namespace kelzo
