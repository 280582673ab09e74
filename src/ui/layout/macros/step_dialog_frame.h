#pragma once

// The frame every macro step dialog shares: its title, a column for its
// fields, and "Cancel" / "Save" at the bottom. "Save" runs the dialog's
// answer and closes with true, "Cancel" closes with false; Escape or closing
// the window gives no value and calls nothing.
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo::layout {

class StepDialogFrame : public QDialog
{
    Q_OBJECT
public:
    // A content width of 0 lets the fields decide.
    StepDialogFrame(const QString &title, int contentWidth, QWidget *parent);

    QPushButton *saveButton() const { return m_save; }
    // true after "Save", false after "Cancel", none otherwise.
    std::optional<bool> closeValue() const { return m_closeValue; }

    // A drop-down shows the entry whose data is the id, or no choice.
    static void showId(QComboBox *combo, const std::optional<QString> &id);
    // A field with its label above it, added to the column.
    QLineEdit *addTextField(const QString &objectName, const QString &label, const QString &text,
                            const QString &help = QString());
    void addToColumn(QWidget *widget);

protected:
    QVBoxLayout *column() const { return m_column; }
    QWidget *body() const { return m_body; }
    // Adds the buttons under the fields; called once the fields are in.
    void finishButtons();
    void setSaveEnabled(bool enabled);
    // Hands the answer to the caller's callback.
    virtual void answer() = 0;

private:
    void save();

    QVBoxLayout *m_column;
    QWidget *m_body;
    QPushButton *m_save = nullptr;
    std::optional<bool> m_closeValue;
};

} // namespace kelzo::layout
