#pragma once

// The job's log lines in the "Technical log" panel: a line count and the
// lines as selectable monospace text. The joined text is kept and made again
// only when the number of lines changes, so a long log is joined once per
// new line rather than on every redraw.
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace kelzo::provisioning {

class CommitStepController;

class TechnicalLogPanelBody : public QWidget
{
    Q_OBJECT
public:
    // Follows the job while the step lives.
    explicit TechnicalLogPanelBody(CommitStepController &commit, QWidget *parent = nullptr);
    explicit TechnicalLogPanelBody(const QStringList &lines, QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    const QString &cachedText() const { return m_cachedText; }
    qsizetype cachedLineCount() const { return m_cachedLineCount; }
    // How often the lines were joined.
    int joins() const { return m_joins; }
    QLabel *countLabel() const { return m_count; }
    QLabel *textLabel() const { return m_text; }

private:
    void build();

    QString m_cachedText;
    qsizetype m_cachedLineCount = -1;
    int m_joins = 0;
    QLabel *m_empty = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_box = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace kelzo::provisioning
