#pragma once

// "Feedback Settings": whether a layout's controls show the short
// highlight after an action. Starts from the layout's "showFeedbackBubbles"
// (off when absent or not a boolean); the caller writes the value only
// after Save.
#include "core/layout/model/layout_model.h"

#include <QDialog>

class QPushButton;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::layout {

// The stored switch: a boolean "showFeedbackBubbles", off otherwise.
bool feedbackBubblesShown(const LayoutModel &layout);

class FeedbackSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FeedbackSettingsDialog(const LayoutModel &layout, QWidget *parent = nullptr);

    bool showBubbles() const;
    ToggleSwitch *bubblesSwitch() const { return m_switch; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    ToggleSwitch *m_switch;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

} // namespace kelzo::layout
