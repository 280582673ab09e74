#pragma once

// One pool's range in the pool card: the label and a "Start" and an "End"
// field, side by side from 344 wide, else stacked. An edit hands the trimmed
// text on at once; a new stored text replaces the field only when it is not
// the echo of what is being typed. When the row locks, the fields go back to
// the stored bounds, since an edit typed meanwhile was refused.
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace kelzo::provisioning {

class IpPoolRangeRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 344;
    static constexpr int kFieldMinWidth = 158;
    using Edit = std::function<void(const QString &bound)>;

    IpPoolRangeRow(const QString &label, const QString &start, const QString &end, Edit onStart, Edit onEnd,
                   bool editable, QWidget *parent = nullptr);

    void setState(const QString &start, const QString &end, bool editable);
    QLineEdit *startField() const { return m_start; }
    QLineEdit *endField() const { return m_end; }
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool sideBySide);
    static void take(QLineEdit *field, QString &previous, const QString &stored, bool force);

    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLabel *m_dash = nullptr;
    QWidget *m_startBox = nullptr;
    QWidget *m_endBox = nullptr;
    QGridLayout *m_grid = nullptr;
    QString m_startText;
    QString m_endText;
    bool m_editable = true;
    bool m_sideBySide = false;
    bool m_arranged = false;
};

} // namespace kelzo::provisioning
