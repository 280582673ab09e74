#pragma once

// The editor of a KV-751 source library: the sources as chips and as a list
// with edit and remove, a filter, the choice of the visible ones, encoders
// added by hand or found on the LAN, and RTSP streams. It works on its own
// copy; "Done" hands the edited list back, any other close drops it.
#include "core/devices/kv751/encoder_find.h"
#include "core/devices/kv751/source.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kelzo::kv751 {

class SourceEditorSheet : public QDialog
{
    Q_OBJECT
public:
    // Stream sources carry their full URLs (passwords included); no screen
    // text shows a password.
    SourceEditorSheet(QList<Ip694Source> sources, Ip694EncoderFind::Scanner scanner, QWidget *parent = nullptr);

    const QList<Ip694Source> &sources() const { return m_sources; }
    // What "Done" hands back.
    QList<Ip694Source> result() const;
    bool scanning() const { return m_scanning; }
    QString notice() const;
    // The ids of the sources listed now.
    QStringList listedIds() const;

    QPushButton *doneButton() const { return m_done; }
    QToolButton *addMenuButton() const { return m_addMenu; }
    RemoteSourceChipBar *chipBar() const { return m_chipBar; }
    QWidget *emptyState() const { return m_empty; }

    QCoro::Task<> addStream(std::optional<Ip694Source> editing);
    QCoro::Task<> addManualTx(std::optional<Ip694Source> editing);
    QCoro::Task<> edit(Ip694Source source);
    QCoro::Task<> findTx();
    QCoro::Task<> openFilter();
    void remove(const QString &id);
    void setQuery(const QString &query);

private:
    void rebuild();
    QWidget *buildList(QWidget *parent);
    QWidget *buildEmptyState(QWidget *parent);
    QToolButton *buildAddMenu(QWidget *parent);
    void showNotice(const QString &text);
    QString newId(const QString &prefix);
    QList<Ip694Source> listed() const;
    void setScanning(bool on);

    QList<Ip694Source> m_sources;
    Ip694EncoderFind::Scanner m_scanner;
    bool m_scanning = false;
    int m_idCounter = 0;
    QString m_query;

    QVBoxLayout *m_column;
    QWidget *m_header;
    QWidget *m_content = nullptr;
    QLabel *m_notice;
    QTimer *m_noticeTimer;
    QPushButton *m_done;
    QPointer<QToolButton> m_addMenu;
    QPointer<RemoteSourceChipBar> m_chipBar;
    QPointer<QWidget> m_empty;
};

// Opens the editor over the context's window; the edited list after
// "Done", nothing after any other close.
QCoro::Task<std::optional<QList<Ip694Source>>> showIp694SourceEditor(QWidget *context, QList<Ip694Source> sources,
                                                                     Ip694EncoderFind::Scanner scanner);

} // namespace kelzo::kv751
