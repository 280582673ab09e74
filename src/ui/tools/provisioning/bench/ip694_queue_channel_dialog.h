#pragma once

// The dialog in which the operator queues an IP694 channel id that the bench
// scan misses. It follows the bench while open: the field's error is
// the bench's refusal, and the queue shows under it with "Clear queue".
// "Queue" keeps the dialog open for the next id; Enter queues and closes.
#include <QCoro/QCoroTask>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::provisioning {

class Ip694BenchStepController;

class Ip694QueueChannelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit Ip694QueueChannelDialog(Ip694BenchStepController &bench, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *queueButton() const { return m_queue; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *queuedLine() const { return m_queued; }

private:
    void refresh();
    bool queueTyped();

    Ip694BenchStepController &m_bench;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_queueRow = nullptr;
    QLabel *m_queued = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_queue = nullptr;
    QPushButton *m_close = nullptr;
};

// Shows the dialog over the context and completes when it closes (also when
// the context goes first).
QCoro::Task<void> showIp694QueueChannelDialog(QWidget *context, Ip694BenchStepController &bench);

} // namespace kelzo::provisioning
