#pragma once

// "Canvas Settings" of an open layout: default zoom and free zoom, the
// document size, defined or infinite canvas, the design target and the
// guides (pixel ruler, device frames). Edits stay in the dialog; after Save
// the caller applies them to the layout in one edit with `applyTo`.
#include "core/common/json.h"
#include "core/layout/design/canvas_guides_settings.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "core/layout/design/design_targets.h"
#include "core/layout/model/layout_model.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::layout {

// The stored target: "designTarget" as a text id or a map with a text "id".
std::optional<DesignTarget> storedDesignTarget(const std::optional<Json> &metadata);
// "73%": the zoom times 100, rounded.
QString formatZoomPercent(double zoom);

class CanvasSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // `page` is the open page, or null when the layout has none.
    CanvasSettingsDialog(const LayoutModel &layout, PagePtr page, QWidget *parent = nullptr);

    // Writes the saved settings into the layout (and the page); only after Save.
    void applyTo(LayoutModel &layout) const;
    // The same as a value that outlives the dialog.
    std::function<void(LayoutModel &)> changes() const;
    CanvasZoomSettings zoom() const { return m_zoom; }

    QSlider *zoomSlider() const { return m_slider; }
    QLabel *zoomLabel() const { return m_zoomLabel; }
    ToggleSwitch *freeZoomSwitch() const { return m_freeZoom; }
    QLineEdit *widthField() const { return m_width; }
    QLineEdit *heightField() const { return m_height; }
    QLabel *errorLabel() const { return m_error; }
    ToggleSwitch *infiniteSwitch() const { return m_infinite; }
    QComboBox *targetChoice() const { return m_target; }
    QPushButton *applyTargetSizeButton() const { return m_applySize; }
    ToggleSwitch *rulerSwitch() const { return m_ruler; }
    QCheckBox *frameBox(const QString &targetId) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void addZoomFields(QWidget *body, QVBoxLayout *form);
    void addSizeFields(QWidget *body, QVBoxLayout *form);
    void addModeFields(QWidget *body, QVBoxLayout *form);
    void addTargetFields(QWidget *body, QVBoxLayout *form);
    void addGuideFields(QWidget *body, QVBoxLayout *form);
    void addFrameBox(QWidget *body, QVBoxLayout *form, const DesignTarget &target);
    void clearSizeError();
    void save();
    void refreshTarget();
    void refreshMode();

    QString m_pageId;
    double m_referenceWidth = 0;
    double m_referenceHeight = 0;
    CanvasGuidesSettings m_guides;
    CanvasZoomSettings m_zoom;
    bool m_infiniteMode = false;
    std::optional<DesignTarget> m_designTarget;
    double m_savedWidth = 0;
    double m_savedHeight = 0;

    QSlider *m_slider;
    QLabel *m_zoomLabel;
    ToggleSwitch *m_freeZoom;
    QLabel *m_sizeHint;
    QLineEdit *m_width;
    QLineEdit *m_height;
    QLabel *m_error;
    QLabel *m_modeText;
    ToggleSwitch *m_infinite;
    QLabel *m_infiniteSubtitle;
    QComboBox *m_target;
    QPushButton *m_applySize;
    ToggleSwitch *m_ruler;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

} // namespace kelzo::layout
