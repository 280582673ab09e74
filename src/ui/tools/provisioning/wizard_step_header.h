#pragma once

// The wizard's step header: where the user is among the job's steps, the
// percentage done, a thin progress bar, and the steps done so far as taps.
// Compact: "2/6", the title and the percentage on one line, round markers.
// Expanded: "Step 2 of 6", the title and subtitle, numbered chips.
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace kelzo::provisioning {

class WizardStepHeader : public QWidget
{
    Q_OBJECT
public:
    using StepTap = std::function<void(int position)>;

    explicit WizardStepHeader(QWidget *parent = nullptr);

    // position: 0-based among count steps; without onTap no step row is shown.
    void set(int position, int count, const QString &title, const std::optional<QString> &subtitle,
             StepTap onTap, bool compact);

    // (position + 1) / count as a whole percentage, halves away from zero.
    static int percent(int position, int count);

    bool compact() const { return m_compact; }
    // The step taps shown, one per step; those after the current one are disabled.
    QList<QWidget *> stepTaps() const { return m_taps; }

private:
    void rebuild();

    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    int m_position = 0;
    int m_count = 1;
    QString m_title;
    std::optional<QString> m_subtitle;
    StepTap m_onTap;
    bool m_compact = false;
    bool m_built = false;
    QList<QWidget *> m_taps;
};

} // namespace kelzo::provisioning
