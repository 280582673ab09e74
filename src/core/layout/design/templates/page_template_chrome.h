#pragma once

// The building blocks of the built-in page templates in their one dark look:
// headings and plates, button grids, two-state toggles, labelled dropdowns,
// faders, stream tiles with camera pickers and two matrix layouts. The
// colours and sizes they write end up in the layout. Each builder draws one
// id per component, group and variable it makes, in the order it makes them.
#include "core/layout/editor/presets/component_preset_result.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

#include <memory>

namespace kelzo::layout {

// Components and the groups that bind them.
struct TemplateChromeSet
{
    QList<ComponentPtr> components;
    QList<ButtonGroup> groups;
};

struct CameraTile
{
    std::shared_ptr<DropdownWithLabelComponent> dropdown;
    std::shared_ptr<RTSPComponent> tile; // added to the page before its dropdown
};

class PageTemplateChrome
{
public:
    static constexpr quint32 kTextColor = 0xFFF3F5F7;
    static constexpr quint32 kMutedTextColor = 0xFF9AA4B2;
    static constexpr quint32 kControlFill = 0xFF252C38;
    static constexpr quint32 kAccentFill = 0xFF2F4A78;
    static constexpr quint32 kPlateFill = 0xFF161B22;
    static constexpr quint32 kInactiveTrack = 0xFF1C2430;
    static constexpr quint32 kGreen = 0xFF2DD4A8;
    static constexpr quint32 kRed = 0xFFE35D6A;
    static constexpr quint32 kBlue = 0xFF4C8DFF;
    static constexpr quint32 kAmber = 0xFFC4A035;

    // Camera name -> stream URL (all empty), in table order.
    static StreamUrlMap cameraTable();

    static std::shared_ptr<TextComponent> title(const IdGenerator &ids, const QString &text);
    static std::shared_ptr<TextComponent> subtitle(const IdGenerator &ids, const QString &text);
    // The text in upper case.
    static std::shared_ptr<TextComponent> sectionLabel(const IdGenerator &ids, const QString &text, double x, double y,
                                                       double width = 280);
    // A locked background rectangle.
    static std::shared_ptr<TextComponent> plate(quint32 color, const IdGenerator &ids, qint64 zIndex, double height,
                                                double width, double x, double y);

    struct ButtonGridArgs
    {
        quint32 color = kAccentFill;
        qint64 columns = 0; // below 1: one row of all labels
        QStringList labels{};
        QString groupName{};
        double height = 0;
        double width = 0;
        double gap = 0;
        double x0 = 0;
        double y0 = 0;
    };
    static ComponentPresetResult buttonGrid(const IdGenerator &ids, const ButtonGridArgs &args);

    struct ToggleArgs
    {
        QString home{}; // the state value the variable starts at; empty: none
        QList<std::optional<quint32>> stateColors{};
        QStringList labels{};
        QStringList values{};
        std::optional<QString> variableId{};
        double height = 0;
        double width = 0;
        double x = 0;
        double y = 0;
        qint64 zIndex = 0;
    };
    static std::shared_ptr<ToggleButtonComponent> toggle(const IdGenerator &ids, const ToggleArgs &args);

    struct DropdownArgs
    {
        quint32 color = kControlFill;
        QString label{};
        QStringList options{};
        double height = 0;
        double width = 0;
        double x = 0;
        double y = 0;
        std::optional<GroupIndexValues> groupIndexValues{};
        std::optional<QString> variableId{};
        qint64 zIndex = 0;
    };
    static std::shared_ptr<DropdownWithLabelComponent> dropdown(const IdGenerator &ids, const DropdownArgs &args);

    // A vertical fader, 340 high.
    static std::shared_ptr<SliderComponent> slider(quint32 activeColor, const IdGenerator &ids,
                                                   const std::optional<QString> &variableId, double width, double x,
                                                   double y);

    struct StreamTileArgs
    {
        double height = 0;
        double width = 0;
        double x = 0;
        double y = 0;
        StreamUrlMap streamUrlByValue{};
        QList<LayoutActionItem> tapActions{};
        std::optional<QString> variableId{};
        qint64 zIndex = 0;
    };
    static std::shared_ptr<RTSPComponent> streamTile(const IdGenerator &ids, const StreamTileArgs &args);
    // One entry per camera: picking it sets the variable to the camera's name.
    static QList<LayoutActionItem> streamPickTapActions(const QString &variableId);

    struct CameraTileArgs
    {
        QString home{}; // not a camera name: the first camera
        QString label{};
        qint64 linearIndex = 0;
        qint64 zIndex = 0;
        double height = 0;
        double width = 0;
        double x = 0;
        double y = 0;
    };
    static CameraTile multiStreamCameraTile(const IdGenerator &ids, const CameraTileArgs &args);

    // "Src 1".."Src n" and "Out 1".."Out n".
    static QStringList sampleMatrixSources(int n);
    static QStringList sampleMatrixOutputs(int n);

    // One labelled dropdown per output, two per row, each with its own variable.
    static TemplateChromeSet outputSourceDropdownMatrix(const IdGenerator &ids, const QStringList &outputs,
                                                        const QStringList &sources);
    // Column headers, then per output its label and one button per source,
    // the row sharing one variable and one group.
    static TemplateChromeSet crosspointTapMatrix(const IdGenerator &ids, const QStringList &outputs,
                                                 const QStringList &sources);
    // A deck of matrix actions and the lock and AFV toggles below a matrix.
    static TemplateChromeSet matrixUtilityChrome(const IdGenerator &ids, double top);

    static void recolorButtons(ComponentPresetResult &preset, quint32 color);
    // Moves every component and records the moved geometry in the group.
    static void offsetPreset(ComponentPresetResult &preset, double dx, double dy);
};

} // namespace kelzo::layout
