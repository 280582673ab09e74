#pragma once

// Pasted raw configuration JSON into the device store: a live preview, an
// optional key/value filter, one of the three apply modes, and the store's
// sync merge. Every error stays on the page and changes nothing.
#include "core/sync/sync_payload.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelzo {

class AppContext;

class LoadRawConfigPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit LoadRawConfigPage(AppContext &context, const QVariantMap &arguments = {}, QWidget *parent = nullptr);

    struct Preview {
        bool error = false;
        QString text;
    };
    Preview previewSummary() const;
    QString errorText() const { return m_error; }
    bool loading() const { return m_loading; }

    QCoro::Task<> onLoad();

private:
    SyncReceiveOperation chosenMode() const;
    void refresh();
    void setError(const QString &error);

    AppContext &m_context;
    QString m_error;
    bool m_loading = false;

    QComboBox *m_mode;
    QLabel *m_wipeWarning;
    QComboBox *m_filterKey;
    QLineEdit *m_filterValue;
    QLabel *m_errorLine;
    QLabel *m_previewLine;
    QPlainTextEdit *m_json;
    QPushButton *m_apply;
};

} // namespace kelzo
