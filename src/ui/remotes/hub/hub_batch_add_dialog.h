#pragma once

// "Batch add remotes": one brand and a list of addresses, each checked before
// the dialog closes; the hub page then makes one remote per address.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kelzo {
class DeviceData;
}

namespace kelzo::hub {

// A brand a hub offers for new remotes, by device kind.
struct HubBrandChoice
{
    QString kvId;
    QString label;
};

// The remote kinds, in the order the menus list them.
QList<HubBrandChoice> hubBrandChoices();

struct HubBatchAddResult
{
    QString kvId;
    // In input order, without repeats.
    QStringList addresses;
};

class HubBatchAddDialog : public QDialog
{
    Q_OBJECT
public:
    // Reads the stored devices when the user submits, to refuse addresses in use.
    explicit HubBatchAddDialog(const DeviceData &devices, QWidget *parent = nullptr);

    // Split at white space, commas and semicolons; only the first of each address stays.
    static QStringList parseAddresses(const QString &text);
    static bool hasDuplicateInput(const QString &text);

    // Set once the dialog has been accepted.
    const std::optional<HubBatchAddResult> &result() const { return m_result; }
    QString error() const { return m_error; }

    QComboBox *brandBox() const { return m_brand; }
    QPlainTextEdit *addressField() const { return m_addresses; }
    QLabel *helpLabel() const { return m_help; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QPushButton *submitButton() const { return m_submit; }

private:
    void refresh();
    void setError(const QString &text);
    void submit();

    const DeviceData &m_devices;
    QString m_kvId;
    QString m_error;
    std::optional<HubBatchAddResult> m_result;
    QComboBox *m_brand;
    QPlainTextEdit *m_addresses;
    QLabel *m_help;
    QLabel *m_errorLabel;
    QPushButton *m_submit;
};

} // namespace kelzo::hub
