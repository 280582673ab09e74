#pragma once

// The KV-751 settings screens of the page menu: the display output (HDMI
// profile), the permanent name-and-IP label, the identification overlay and
// the decoder's name. Each sends its choice at once through the device and
// keeps nothing after it closes; a send still running when its screen
// closes goes on, and its result is dropped.
#include "core/devices/kv751/device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv751 {

// The frame the three sheets share: title, optional explanation, status
// line, the choices and the action buttons below them.
class UnitSheet : public QDialog
{
    Q_OBJECT
public:
    UnitSheet(std::shared_ptr<Device> device, const QString &title, const QString &explanation, QWidget *parent);

    bool busy() const { return m_busy; }
    QString status() const;

protected:
    void setBusy(bool busy);
    void setStatus(const QString &text);
    // Marks the sheet busy with the text, then starts the send and awaits it.
    // Empty when the sheet closed meanwhile; otherwise it is still busy and
    // the caller shows the outcome.
    QCoro::Task<std::optional<Ip694OpsResult>> runSend(QString busyText,
                                                       std::function<QCoro::Task<Ip694OpsResult>()> start);
    virtual void refreshControls() = 0;
    QWidget *content() const { return m_content; }

    std::shared_ptr<Device> m_device;

private:
    QLabel *m_status;
    QWidget *m_content;
    bool m_busy = false;
};

class DisplayOutputSheet : public UnitSheet
{
    Q_OBJECT
public:
    DisplayOutputSheet(std::shared_ptr<Device> device, QWidget *parent = nullptr);

    Ip694Canvas selected() const { return m_selected; }
    QPushButton *chip(Ip694Canvas canvas) const;
    QPushButton *applyButton() const { return m_apply; }
    QLabel *appProfile() const { return m_appProfile; }

    // Asks, then sends the chosen profile.
    QCoro::Task<> send();

protected:
    void refreshControls() override;

private:
    Ip694Canvas m_selected;
    QList<QPair<Ip694Canvas, QPushButton *>> m_chips;
    QLabel *m_appProfile;
    QPushButton *m_apply;
};

class InfoOsdSheet : public UnitSheet
{
    Q_OBJECT
public:
    InfoOsdSheet(std::shared_ptr<Device> device, QWidget *parent = nullptr);

    Ip694OsdCorner corner() const { return m_corner; }
    Ip694OsdColor color() const { return m_color; }
    QPushButton *cornerChip(Ip694OsdCorner corner) const;
    QPushButton *colorChip(Ip694OsdColor color) const;
    QPushButton *applyButton() const { return m_apply; }
    QCoro::Task<> send();

protected:
    void refreshControls() override;

private:
    Ip694OsdCorner m_corner = Ip694OsdCorner::rb;
    Ip694OsdColor m_color = Ip694OsdColor::white;
    QList<QPair<Ip694OsdCorner, QPushButton *>> m_corners;
    QList<QPair<Ip694OsdColor, QPushButton *>> m_colors;
    QPushButton *m_apply;
};

class IdOsdSheet : public UnitSheet
{
    Q_OBJECT
public:
    IdOsdSheet(std::shared_ptr<Device> device, QWidget *parent = nullptr);

    QPushButton *showButton() const { return m_show; }
    QPushButton *hideButton() const { return m_hide; }
    QCoro::Task<> send(bool on);

protected:
    void refreshControls() override;

private:
    QPushButton *m_show;
    QPushButton *m_hide;
};

// The name dialog: "Cancel" or "Save" (also the field's Enter).
class DecoderNameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DecoderNameDialog(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *counter() const { return m_counter; }

private:
    QLineEdit *m_field;
    QLabel *m_counter;
    QPushButton *m_save;
};

// A question with "Cancel" and one confirming button; any close but that
// button answers no.
QCoro::Task<bool> confirmUnitAction(QWidget *context, QString objectName, QString title, QString text,
                                    QString confirmLabel, bool destructive = false);

// Each opens its screen over the context's window and completes when it closes.
QCoro::Task<> showIp694DisplayOutputSheet(QWidget *context, std::shared_ptr<Device> device);
QCoro::Task<> showIp694InfoOsdSheet(QWidget *context, std::shared_ptr<Device> device);
QCoro::Task<> showIp694IdOsdSheet(QWidget *context, std::shared_ptr<Device> device);
// Also waits for the name's send and shows its outcome as a notice.
QCoro::Task<> showIp694DecoderNameDialog(QWidget *context, std::shared_ptr<Device> device);

} // namespace kelzo::kv751
