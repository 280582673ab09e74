#pragma once

// "Start here": the management address of the switch to configure, with the
// address suggestions under it. Every edit hands the whole text on; a new
// value from the screen (a picked suggestion, a resumed or new job) replaces
// the text only when it differs from the trimmed text, with the cursor at its end.
#include <QFrame>
#include <functional>

class QLineEdit;

namespace kelzo::provisioning {

class SwitchIpSuggestionsPanel;

class SwitchIpField : public QFrame
{
    Q_OBJECT
public:
    SwitchIpField(std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QLineEdit *edit() const { return m_edit; }
    SwitchIpSuggestionsPanel *suggestions() const { return m_suggestions; }

private:
    std::function<void(const QString &)> m_onChanged;
    QLineEdit *m_edit = nullptr;
    SwitchIpSuggestionsPanel *m_suggestions = nullptr;
    QString m_value;
    bool m_hasValue = false;
};

} // namespace kelzo::provisioning
