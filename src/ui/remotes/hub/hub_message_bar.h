#pragma once

// The hub page's short messages: each shows for 4 s in a bar along the
// bottom of the page; one raised while another shows waits for its turn.
#include <QFrame>
#include <QStringList>

class QLabel;
class QTimer;

namespace kelzo::hub {

class HubMessageBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kShow_ms = 4000;

    explicit HubMessageBar(QWidget *page);

    void post(const QString &text);
    // The message showing now, empty when none.
    QString current() const;
    QStringList pending() const { return m_pending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void place();

    QLabel *m_text;
    QTimer *m_timer;
    QStringList m_pending;
};

} // namespace kelzo::hub
