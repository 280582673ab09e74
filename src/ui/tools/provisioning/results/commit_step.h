#pragma once

// Wizard step 5: the end of a job. Once saved, that the job is complete;
// before, the counts, "Save to boot" (or completing a preview) and deferring
// the save; in switch mode the export of the installation to the device list.
// A save that is refused or fails says why in the message bar and leaves
// both buttons usable.
#include <QCoro/QCoroTask>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo::provisioning {

class CommitStepController;

class CommitStep : public QWidget
{
    Q_OBJECT
public:
    explicit CommitStep(CommitStepController &commit, QWidget *parent = nullptr);

    void refresh();
    QCoro::Task<void> saveToBoot();
    QCoro::Task<void> deferSave();
    QCoro::Task<void> addToDeviceList();

    QFrame *completeCard() const { return m_complete; }
    QLabel *completeText() const { return m_completeText; }
    QFrame *saveCard() const { return m_saveCard; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deferButton() const { return m_defer; }
    QFrame *exportCard() const { return m_exportCard; }
    QLabel *exportText() const { return m_exportText; }
    QPushButton *exportButton() const { return m_export; }
    QLabel *hint() const { return m_hint; }
    // "Provisioned" → "3", in the order shown.
    QList<std::pair<QString, QString>> statRows() const;

private:
    void setStat(QLabel *value, QWidget *row, int count, bool shown);

    CommitStepController &m_commit;
    bool m_busy = false;
    QFrame *m_complete = nullptr;
    QLabel *m_completeText = nullptr;
    QFrame *m_saveCard = nullptr;
    QVBoxLayout *m_stats = nullptr;
    QLabel *m_provisioned = nullptr;
    QLabel *m_verified = nullptr;
    QLabel *m_failed = nullptr;
    QWidget *m_failedRow = nullptr;
    QLabel *m_mode = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_defer = nullptr;
    QFrame *m_exportCard = nullptr;
    QLabel *m_exportText = nullptr;
    QPushButton *m_export = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace kelzo::provisioning
