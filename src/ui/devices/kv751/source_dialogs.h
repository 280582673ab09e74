#pragma once

// The dialogs of the source editor: an encoder by address and MAC or
// channel id, an RTSP stream (its password in a masked field of its own),
// and the choice among the encoders a scan found.
#include "core/devices/kv751/encoder_find.h"
#include "core/devices/kv751/source.h"

#include <QDialog>
#include <QSet>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv751 {

struct TxDraft {
    QString label;
    QString ip;
    QString mac;
};

struct StreamDraft {
    QString label;
    // With the password put back into its user information.
    QString url;
};

// The width of the source dialogs for a window: its width less 48, within 280–420.
int sourceDialogWidth(const QWidget *context);

class TxSourceDialog : public QDialog
{
    Q_OBJECT
public:
    TxSourceDialog(const std::optional<Ip694Source> &editing, QWidget *parent = nullptr);

    QLineEdit *labelField() const { return m_label; }
    QLineEdit *ipField() const { return m_ip; }
    QLineEdit *macField() const { return m_mac; }
    QPushButton *saveButton() const { return m_save; }
    TxDraft draft() const;

private:
    QLineEdit *m_label;
    QLineEdit *m_ip;
    QLineEdit *m_mac;
    QPushButton *m_save;
};

class StreamSourceDialog : public QDialog
{
    Q_OBJECT
public:
    // `editing` carries its full URL; the URL field shows it without the
    // password, which sits masked in its own field.
    StreamSourceDialog(const std::optional<Ip694Source> &editing, QWidget *parent = nullptr);

    QLineEdit *labelField() const { return m_label; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *saveButton() const { return m_save; }
    StreamDraft draft() const;

private:
    QLineEdit *m_label;
    QLineEdit *m_url;
    QLineEdit *m_password;
    QPushButton *m_save;
};

class FindTxDialog : public QDialog
{
    Q_OBJECT
public:
    FindTxDialog(QList<Ip694FoundEncoder> found, QWidget *parent = nullptr);

    QSet<QString> picked() const { return m_picked; }
    QList<QCheckBox *> rows() const { return m_rows; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearButton() const { return m_clear; }

private:
    void sync();

    QList<Ip694FoundEncoder> m_found;
    QSet<QString> m_picked;
    QList<QCheckBox *> m_rows;
    QPushButton *m_add;
    QPushButton *m_selectAll;
    QPushButton *m_clear;
};

} // namespace kelzo::kv751
