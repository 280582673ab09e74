#pragma once

// The "Failed devices" panel: the job's failed registry entries with Retry
// and Remove each, and "Clear all failed" from two on; all of them disabled
// while a run or bench work writes to the registry. Redraws whenever the
// controller notifies.
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kelzo::provisioning {

class CommitStepController;

class FailedRegistryPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kErrorShown = 80;

    explicit FailedRegistryPanel(CommitStepController &commit, QWidget *parent = nullptr);

    void refresh();
    // The first 80 characters and "…" when the error is longer.
    static QString shortError(const QString &error);

private:
    QPointer<CommitStepController> m_commit;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kelzo::provisioning
