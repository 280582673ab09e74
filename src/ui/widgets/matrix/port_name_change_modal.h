#pragma once

// Renames the inputs and outputs of a matrix: one checked field per port, in
// two columns on a wide window and one on a narrow one. The fields edit a
// copy of the names; Save alone writes them into the device's port map,
// keeps them in the record and hands them to the device. Reset restores the
// default names.
#include "core/devices/framework/device_object.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kelzo {

class DeviceData;

class PortNameChangeModal : public QDialog
{
    Q_OBJECT
public:
    PortNameChangeModal(DeviceData &store, DeviceObjectPtr device, QWidget *parent = nullptr);
    ~PortNameChangeModal() override;

    // The port map after a save or a reset; nothing otherwise.
    const std::optional<Json> &result() const { return m_result; }
    bool isWide() const { return m_wide; }
    // The field of one port ("inputs" or "outputs", key "1".."N"), or nullptr.
    QLineEdit *field(const QString &kind, const QString &key) const;
    // The message under that field; empty when it is valid.
    QString message(const QString &kind, const QString &key) const;

    QCoro::Task<> save();
    QCoro::Task<> reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field {
        QString kind;
        QString key;
        QLineEdit *edit;
        QLabel *message;
    };
    QWidget *host() const;
    void rebuild();
    QWidget *buildNarrow();
    QWidget *buildWide();
    QWidget *buildFields(const QString &kind, QWidget *parent);
    void edited(const QString &kind, const QString &key, const QString &text);
    bool checkAll();

    DeviceData &m_store;
    DeviceObjectPtr m_device;
    // The names as typed; the wide layout checks against it.
    Json m_working;
    QHash<QString, QString> m_typed;
    QList<Field> m_fields;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout;
    bool m_wide = false;
    bool m_busy = false;
    std::optional<Json> m_result;
};

} // namespace kelzo
