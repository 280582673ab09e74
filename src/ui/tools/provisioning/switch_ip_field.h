#pragma once

// "Start here": the management address of the switch to configure, with the
// address suggestions under it. Every edit hands the whole text on; a new
// value from the screen (a picked suggestion, a resumed or new job) replaces
// the text only when it differs from the trimmed text, with the cursor at its end.
#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;

namespace kelzo::provisioning {

class SwitchIpSuggestionsPanel;

class SwitchIpField : public QFrame
{
    Q_OBJECT
public:
    SwitchIpField(std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    void setValue(const QString &value);
    // Marks the field with the text under it, or clears the mark (empty);
    // an edit clears it too.
    void setError(const QString &text);
    QString error() const;
    QLineEdit *edit() const { return m_edit; }
    SwitchIpSuggestionsPanel *suggestions() const { return m_suggestions; }

private:
    std::function<void(const QString &)> m_onChanged;
    QLineEdit *m_edit = nullptr;
    QLabel *m_error = nullptr;
    SwitchIpSuggestionsPanel *m_suggestions = nullptr;
    QString m_value;
    bool m_hasValue = false;
};

} // namespace kelzo::provisioning
