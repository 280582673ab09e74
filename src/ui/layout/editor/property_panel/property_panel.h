#pragma once

// The right-hand panel of the layout editor: the properties of what is
// selected on one page (a component, a member chosen inside a group, a whole
// group, several components), section by section. It never changes the
// layout: edits go to the configuration's sink, and what the page must ask
// about first (deleting, resetting, ungrouping, new commands) leaves as
// signals.
//
// The host builds it with a configuration and reconfigures it on every
// change of the selection or the layout. Field texts live in one map by key
// and survive a reconfiguration unless the refresh rules refill them, so text
// being typed is kept. The class is split over several files: the shell
// (here), the common sections and the shared controls.
#include "core/data/device_item.h"
#include "core/layout/editor/component_edits.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "ui/layout/editor/property_panel/property_panel_config.h"
#include "ui/widgets/number_field.h"

#include <QColor>

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelzo::layout {

class CommitOnBlurField;
class GroupIndexMappingEditor;
class SliderComponent;

class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyPanel(PropertyPanelConfig config, QWidget *parent = nullptr);
    ~PropertyPanel() override;

    static constexpr int kWidth = 300;

    const PropertyPanelConfig &config() const { return m_config; }
    // Applies the refresh rules against the last configuration, then builds
    // the panel again.
    void reconfigure(const PropertyPanelConfig &config);

    // The field of that key, or nullptr while none exists.
    QLineEdit *lineField(const QString &key) const;
    QPlainTextEdit *textField(const QString &key) const;
    QStringList fieldKeys() const { return m_fields.keys(); }
    QString fieldText(const QString &key) const;
    QLineEdit *commandFilter() const { return m_commandFilter; }
    QLineEdit *macroFilter() const { return m_macroFilter; }
    const std::optional<QString> &lastGroupId() const { return m_lastGroupId; }
    const std::optional<QStringList> &lastGroupMemberIds() const { return m_lastGroupMemberIds; }
    std::optional<SizeField> lastFocusedSizeField() const { return m_lastFocusedSizeField; }
    // The scrolling body as built last.
    QWidget *body() const { return m_body; }

    // The sections' shared controls.
    QWidget *commandFilterField();
    QWidget *macroFilterField();
    QList<LayoutCommand> filteredCommandsWithSelected(const std::optional<QString> &selectedCommandId) const;
    QList<LayoutMacro> filteredMacrosWithSelected(const std::optional<QString> &selectedMacroId) const;
    std::optional<QString> resolvedFolderTitle(const std::optional<QString> &folderId) const;
    QString commandPickerDisplayName(const LayoutCommand &command) const;
    QWidget *commandCardToolbar();
    std::shared_ptr<LayoutVariable> firstVariableById(const QString &id) const;

    // What the label typography block reports: one named value at a time.
    struct TypographyChange
    {
        std::optional<bool> bold{}, italic{}, underline{}, labelOutline{};
        std::optional<double> fontSize{};
        bool clearFontSize = false;
    };
    struct TypographyOptions
    {
        bool bold = false, italic = false, underline = false;
        QString fontSizeKey;
        std::optional<double> fontSize;
        std::function<void(const TypographyChange &)> onTypographyChanged;
        bool labelOutline = false;
        std::optional<QColor> labelOutlineColor;
        std::function<void(const QColor &)> onOutlineColorPicked;
        std::function<void()> onClearOutlineColor;
        bool showLabelOutline = true;
        bool showTextColor = false;
        std::optional<QColor> textColor;
        std::function<void(const QColor &)> onTextColorPicked;
        std::function<void()> onClearTextColor;
    };
    QWidget *buildLabelTypographyControls(const TypographyOptions &options);
    // A row: the label, a swatch button opening the colour picker, and a
    // clear button when `onClearColor` is given.
    QWidget *buildColorRow(const QString &label, const QColor &current, std::function<void(const QColor &)> onColorPicked,
                           std::function<void()> onClearColor);
    // A number field in the map that commits on Enter, focus loss and a click
    // elsewhere; created when absent.
    QLineEdit *commitOnBlurNumberField(const QString &key, const QString &initialText, std::function<void()> commit,
                                       std::function<void()> onFocusGained = {});
    QLineEdit *ensureLineField(const QString &key, const QString &initialText);
    QPlainTextEdit *ensureTextField(const QString &key, const QString &initialText);
    // A field of the map whose text the model refills: it keeps what is
    // typed until it is committed, on Enter (single-line), on losing the
    // focus or on a click elsewhere; `commit` runs then, only after typing,
    // and the panel shows the model's text again. Created when absent.
    QLineEdit *commitOnBlurLineField(const QString &key, const QString &initialText, std::function<void()> commit);
    QPlainTextEdit *commitOnBlurTextField(const QString &key, const QString &initialText, std::function<void()> commit);
    // The field holds typing not committed yet: no refill writes into it.
    static bool holdsTyping(const QWidget *field);
    // The number the field of that key holds by `rule`, in the C form the
    // edits read; or an empty text, the field marked with how to write one.
    QString committedNumberText(const QString &key, NumberRule rule = NumberRule::any);

    // For the kinds' sections: the edit target, the tab chain, the panel's
    // own focus changes, and the fields moved or dropped by key.
    EditTarget editTarget() const;
    void place(QWidget *focusable);
    bool isRebuilding() const { return m_rebuilding; }
    QWidget *field(const QString &key) const { return m_fields.value(key).data(); }
    void disposeField(const QString &key);
    // The field goes to the new key; one held there before is disposed.
    void moveField(const QString &from, const QString &to);

    // After a slider edit: its fields follow the new slider, the label only
    // with `includeLabel`; `edited` is the slider the edit started from.
    void syncSliderFieldsAfterEdit(const ComponentPtr &edited, bool includeLabel);
    // The device store's records, for the sections that bind another device.
    QList<DeviceItem> homeDevices() const;
    // The action type picked per action item, by component id and index;
    // kept across selections for the life of the panel.
    QHash<QString, int> &actionItemKindOverrides() { return m_actionItemKindOverrides; }
    // A section's own state changed (not the layout): the panel builds again.
    void requestRebuild() { scheduleRebuild(); }

    // Image and stream sizing: the one edit entry of each kind, the Size
    // card's aspect actions and the crop fields. The probes read the picture
    // and apply only while the panel shows the same image and no newer probe
    // or path edit came meanwhile.
    void updateImage(const ImageComponent::Changes &changes);
    void updateRtsp(const RTSPComponent::Changes &changes);
    void setImageAspectLock(bool locked);
    void setRtspAspectLock(bool locked);
    QCoro::Task<> probeAndApplyImageAspect(QString path, ImageSource source);
    QCoro::Task<> probeAndResetToOriginalSize();
    void applyImageCropFromFields();
    void syncImageCropControllers(const std::optional<ImageCrop> &crop);
    void applyRtspAspectReset();
    void applyRtspOriginalSize();
    // The picks of the image section: a file of this computer (at most 2 MB,
    // stored and catalogued) or an entry of the media library page, which
    // opens over the editor. Each then reads the picture's size.
    void pickImageFromDevice();
    QCoro::Task<> pickImageFromLibrary();
    void applyLibraryImage(const QString &reference);
    quint64 imageProbeGeneration() const { return m_imageProbeGeneration; }
    // The last probed pixel size, with its key "id|path".
    const std::optional<ImageIntrinsicSize> &probedImageSize() const { return m_probedImageSize; }
    const QString &probedImageKey() const { return m_probedImageKey; }
    void forgetProbedImageSize();

    void showDeleteComponentDialog(const ComponentPtr &component);
    void showDeleteGroupDialog(const ButtonGroup &group);
    QWidget *buildAlignmentActionsCard(const QList<ComponentPtr> &components, int perRow = 3);
    // A confirmation of a removal: the title, the message (object name
    // "messageText"), "Cancel" (the default) and the accepting button
    // ("okButton"), which accepts.
    static QDialog *confirmationDialog(QWidget *parent, const QString &title, const QString &message,
                                       const QString &name, const QString &acceptText);
    // The whole group's index mapping cards and their one pending edit.
    GroupIndexMappingEditor &groupIndexMappings() { return *m_groupIndexMappings; }

Q_SIGNALS:
    // Each asks the page, which confirms first where it must.
    void deleteComponentRequested(const QString &componentId);
    void deleteGroupRequested(const QString &groupId);
    void resetGroupRequested(const QString &groupId);
    void ungroupGroupRequested(const QString &groupId);
    void groupTopologyResizeRequested(const kelzo::layout::ButtonGroup &group, std::optional<qint64> gridColumns,
                                      std::optional<qint64> gridRows, std::optional<qint64> rowCellCount);
    void createCommandRequested();
    void editCommandRequested(const kelzo::layout::LayoutCommand &command);

private:
    // After a pick's wait: the panel still shows that image, else a word.
    bool stillShowsImage(const QString &imageId);
    bool isWholeGroup() const;
    bool isMemberInGroup() const;
    bool isSingleOptionInRadio() const;

    // Shell.
    void updateControllers();
    void syncGeometryControllers();
    // A new version of the same selected slider, stream or image: its own
    // fields follow the model where that is safe (the first kind that applies).
    void refreshKindFields(const UIComponent &previous, const UIComponent &next);
    // Every slider field whose text differs from the slider's, the label too
    // with `includeLabel`; only while that slider is selected.
    void syncSliderFields(const SliderComponent &slider, bool includeLabel);
    // Writes `nextText` only when the field still shows `previousText`, so
    // that text the user typed stays.
    void setIfSafe(const QString &key, const QString &previousText, const QString &nextText);
    void writeField(const QString &key, const QString &text);
    void rebuild();
    void scheduleRebuild();
    void parkFields();
    void buildBody(QVBoxLayout *column);
    QWidget *buildHeader();

    // Common sections.
    QWidget *buildComponentIdDisplay();
    QWidget *buildGroupIdDisplay();
    QWidget *buildPositionProperties();
    QWidget *buildSizeProperties();
    QWidget *buildAspectControls();
    void showImageProbeFailed();
    void showRtspSourceSizeUnknown();
    QWidget *buildZOrderButtons();
    QWidget *buildMultiselectActions();
    QWidget *buildPlaceholderRecoveryCard();
    QWidget *buildComponentSpecificProperties();
    QWidget *buildGroupProperties();
    void addSingleButtonContent(QBoxLayout *column);
    void addSingleInGroupProperties(QBoxLayout *column);
    void commitPosition();
    void commitSize();
    void copyPreservedJson();
    void replacePlaceholder(const QString &kind);

    // Shared controls.
    QLineEdit *makeFilterField(const QString &hint, const QString &name);

    PropertyPanelConfig m_config;
    QHash<QString, QPointer<QWidget>> m_fields;
    QLineEdit *m_commandFilter;
    QLineEdit *m_macroFilter;
    std::optional<QString> m_lastGroupId;
    std::optional<QStringList> m_lastGroupMemberIds;
    std::optional<SizeField> m_lastFocusedSizeField;

    QScrollArea *m_scroll;
    QWidget *m_holder;
    QVBoxLayout *m_holderColumn;
    QWidget *m_parking;
    QPointer<QWidget> m_body;
    // Focusable widgets of the body in visual order, for the tab chain.
    QList<QPointer<QWidget>> m_tabChain;
    QHash<QString, std::function<void(const TypographyChange &)>> m_typographyHandlers;
    bool m_rebuilding = false;
    // A refill from the model is being written: no typing of the user's.
    bool m_writing = false;
    bool m_rebuildQueued = false;
    QHash<QString, int> m_actionItemKindOverrides;
    // A slider edit whose new slider had not arrived yet: its id and whether
    // the label follows too.
    std::optional<std::pair<QString, bool>> m_pendingSliderSync;
    GroupIndexMappingEditor *m_groupIndexMappings = nullptr;
    bool m_disposing = false;
    quint64 m_imageProbeGeneration = 0;
    std::optional<ImageIntrinsicSize> m_probedImageSize;
    QString m_probedImageKey;
};

} // namespace kelzo::layout
