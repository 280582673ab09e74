/*
 * Composes six ready-made pages in code, each as a catalog entry, a page of components and the
 * button groups that tie those components together. A build function creates one id generator,
 * collects components and groups in a TemplateBuild and hands everything to finishTemplate. Ids
 * come from a running counter, so the order of the calls decides which id a control gets: a
 * control inserted in the middle shifts the ids drawn after it in that template. Positions are
 * absolute on an 1180 by 820 canvas.
 */
#include "core/layout/design/templates/page_template_builtins.h"

#include "core/layout/design/templates/page_template_chrome.h"
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/editor/presets/preset_support.h"

namespace kelzo::layout {

namespace {

using Chrome = PageTemplateChrome;

// Fills the catalog entry that goes with a page. Category, description, id and title are all plain
// strings in alphabetical parameter order, so two swapped arguments still compile; check the order
// at each call.
PageTemplateIndexEntry builtinEntry(const QString &category, const QString &description, const QString &id,
                                    const QStringList &tags, const QString &title)
{
    PageTemplateIndexEntry entry;
    entry.id = id;
    entry.title = title;
    entry.description = description;
    entry.designTargetId = QStringLiteral("ipad_air");
    // The same size is written again on the page in finishTemplate. Change both together, or the
    // catalog announces a canvas that the page does not have.
    entry.canvasWidth = 1180;
    entry.canvasHeight = 820;
    entry.tags = tags;
    entry.category = category;
    // The id doubles as the file name: "iptv_ipad_air" gives
    // "source/json/-2_page_templates/iptv_ipad_air.json". A file at that path takes precedence
    // over the built-in page when the repository loads the template, so renaming an id also
    // changes which file is looked for.
    entry.asset = pageTemplateDataFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
    return entry;
}

// Components and groups of one template page, in page order.
struct TemplateBuild
{
    QList<ComponentPtr> components;
    // Groups made here name their members by component id, so a group belongs in the same build as
    // the components it lists.
    QList<ButtonGroup> groups;

    // A chrome set can bring several groups, whereas a preset brings exactly one; the two
    // overloads hide that difference from the build functions. Both append, so the order of the
    // add calls is the order on the page.
    void add(const TemplateChromeSet &set)
    {
        components << set.components;
        groups << set.groups;
    }
    void add(const ComponentPresetResult &preset)
    {
        components << preset.components;
        groups << preset.group;
    }
};

// Joins the three parts of a template. Entry and build are taken by value and moved from, so a
// caller passes its build with std::move and must not read it afterwards. The page id is a fixed
// string from the caller and takes no number from the id generator.
PageTemplateDefinition finishTemplate(PageTemplateIndexEntry entry, const QString &pageId, const QString &pageName,
                                      TemplateBuild build)
{
    auto page = std::make_shared<OperationPage>(pageId, pageName);
    page->canvasWidth = 1180;
    page->canvasHeight = 820;
    page->navVisible = true;
    page->components = std::move(build.components);
    PageTemplateDefinition definition;
    definition.entry = std::move(entry);
    definition.page = std::move(page);
    definition.buttonGroups = std::move(build.groups);
    return definition;
}

// A group of template controls without a command: index -> index, the
// members' geometry recorded.
ButtonGroup templateGroup(const IdGenerator &ids, const QString &name, const QList<ComponentPtr> &members,
                          GroupChildType childType)
{
    ButtonGroup group;
    group.id = ids();
    group.name = name;
    group.componentIds = componentIdsOf(members);
    group.childType = childType;
    group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    // Records where the members stand at this moment, so they need their final position and size
    // before the group is made.
    group.storeOriginalLayouts(members);
    return group;
}

// Builds a preset by its id, then recolors its buttons and shifts it by dx and dy. The offset is
// added to the preset's own layout, so dx and dy are the page position of its top left corner only
// where that layout starts at 0, 0.
ComponentPresetResult placedPreset(const QString &presetId, const IdGenerator &ids, quint32 color, double dx,
                                   double dy)
{
    ComponentPresetResult preset = buildComponentPresetSync(presetId, ids);
    Chrome::recolorButtons(preset, color);
    Chrome::offsetPreset(preset, dx, dy);
    return preset;
}

// Draws the ids of the title before those of the subtitle, because the operands of << are
// evaluated from left to right. Where it is called relative to the plates therefore affects the
// ids of both.
void addHeading(TemplateBuild &build, const IdGenerator &ids, const QString &title, const QString &subtitle)
{
    build.components << Chrome::title(ids, title) << Chrome::subtitle(ids, subtitle);
}

} // namespace

// Has no trailing slash: builtinEntry and isPageTemplateAssetPath each append their own, and a
// slash added here would double it and make the path check fail on the empty segment.
QString pageTemplateDataFolder()
{
    return QStringLiteral("source/json/-2_page_templates");
}

IdGenerator pageTemplateStableIdFactory(const QString &prefix)
{
    // The counter lives behind a shared pointer, so copies of the generator continue one sequence
    // instead of each restarting at 0. With the prefix "tpl_iptv" the first calls give
    // "tpl_iptv_0" and "tpl_iptv_1". Two separate calls of the factory with the same prefix do
    // repeat ids, which is why each template has its own prefix and a rebuilt template gets the
    // same ids again.
    auto next = std::make_shared<qint64>(0);
    return [prefix, next] { return prefix + QLatin1Char('_') + QString::number((*next)++); };
}

PageTemplateDefinition buildVideoMatrixTemplate()
{
    const IdGenerator ids = pageTemplateStableIdFactory(QStringLiteral("tpl_vmatrix"));
    TemplateBuild build;
    // The numbers after the -1 are height, width, x and y. The plate spans x from 24 to 24 + 1132
    // = 1156, which leaves the same 24 free on the right of the 1180 canvas, and y from 96 to 796.
    build.components << Chrome::plate(Chrome::kPlateFill, ids, -1, 700, 1132, 24, 96);
    addHeading(build, ids, QStringLiteral("Video matrix"),
               QStringLiteral("Each output picks a source \u00B7 active variable per dropdown \u00B7 bind a shared route "
                              "command later"));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Outputs"), 40, 112, 200);
    // Outputs and sources are sized separately, but the entry's description promises eight
    // dropdowns, so a different output count needs a new text as well.
    build.add(Chrome::outputSourceDropdownMatrix(ids, Chrome::sampleMatrixOutputs(8), Chrome::sampleMatrixSources(8)));
    build.add(Chrome::matrixUtilityChrome(ids, 500));
    return finishTemplate(builtinEntry(QStringLiteral("video"),
                                       QStringLiteral("Eight output dropdowns plus Take/Blank/presets and lock toggles."),
                                       QStringLiteral("video_matrix_ipad_air"),
                                       {"video", "matrix", "routing", "dropdown"}, QStringLiteral("Video matrix")),
                          QStringLiteral("page_video_matrix"), QStringLiteral("Video matrix"), std::move(build));
}

// The tap-grid variant of the video matrix. Its page carries the same name and heading as the
// dropdown variant; the entry title, the template id and the page id tell the two apart.
PageTemplateDefinition buildVideoMatrixCrosspointTemplate()
{
    const IdGenerator ids = pageTemplateStableIdFactory(QStringLiteral("tpl_vcross"));
    TemplateBuild build;
    build.components << Chrome::plate(Chrome::kPlateFill, ids, -1, 700, 1132, 24, 96);
    addHeading(build, ids, QStringLiteral("Video matrix"),
               QStringLiteral("Tap a cell to route that source to that output \u00B7 one active variable per row"));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Crosspoint"), 40, 112, 200);
    // Four outputs by four sources make 16 cells. The "4×4" in the description is plain text and
    // has to follow if either number changes.
    build.add(Chrome::crosspointTapMatrix(ids, Chrome::sampleMatrixOutputs(4), Chrome::sampleMatrixSources(4)));
    build.add(Chrome::matrixUtilityChrome(ids, 520));
    return finishTemplate(builtinEntry(QStringLiteral("video"),
                                       QStringLiteral("4\u00D74 crosspoint grid plus Take/Blank/presets and lock toggles."),
                                       QStringLiteral("video_matrix_crosspoint_ipad_air"),
                                       {"video", "matrix", "routing", "crosspoint"},
                                       QStringLiteral("Video matrix (crosspoint)")),
                          QStringLiteral("page_video_matrix_crosspoint"), QStringLiteral("Video matrix"),
                          std::move(build));
}

// Lays out six equal zone columns and a master column beside them. Controls are appended to the
// page as each column is made, while the dropdowns, mutes and solos are also collected in lists of
// their own, from which the groups are built once all columns exist.
PageTemplateDefinition buildAudioMatrixTemplate()
{
    const IdGenerator ids = pageTemplateStableIdFactory(QStringLiteral("tpl_amatrix"));
    TemplateBuild build;
    addHeading(build, ids, QStringLiteral("Audio matrix"),
               QStringLiteral("Zone faders with source, mute, and solo \u00B7 master bus on the right \u00B7 bind later"));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Zones"), 40, 108, 160);

    const QStringList sources{"Program", "Mic A", "Mic B", "Bluetooth", "Off"};
    // Six columns share 956 units, about 159.33 each, starting at x 32. The last starts at 32 + 5
    // * 159.33 = 828.67 and its plate, 8 narrower than the pitch, ends at 980. That leaves 16
    // before the master plate at 996, which itself ends at 1156. A seventh zone needs a smaller
    // pitch, the loop bound, the divisor and the three gridColumns values changed together.
    const double pitch = 956.0 / 6;
    QList<ComponentPtr> sourceDropdowns, mutes, solos;
    for (int i = 0; i < 6; ++i) {
        const double x = 32 + i * pitch;
        build.components << Chrome::plate(Chrome::kPlateFill, ids, -1, 660, pitch - 8, x, 128);
        // Labels count from 1 while the group index below counts from 0, so "Zone 1" has index 0.
        build.components << Chrome::sectionLabel(ids, QStringLiteral("Zone ") + QString::number(i + 1), x + 8, 138,
                                                 pitch - 24);
        const QString sourceVariable = ids();
        // Designated initializers must keep the order in which the options struct declares its
        // members, so a new option has to go in its declared place rather than at the end. The
        // width of pitch - 24 at x + 8 leaves 8 free on both sides of the plate, which is pitch -
        // 8 wide.
        auto source = Chrome::dropdown(ids, {.color = Chrome::kControlFill,
                                             .label = QStringLiteral("Source"),
                                             .options = sources,
                                             .height = 56,
                                             .width = pitch - 24,
                                             .x = x + 8,
                                             .y = 164,
                                             .groupIndexValues = GroupIndexValues{{QStringLiteral("index"), i}},
                                             .variableId = sourceVariable,
                                             .zIndex = 1});
        const QString faderVariable = ids();
        // Narrower than the other controls but on the same axis: x + 24 plus half of pitch - 56
        // equals x + 8 plus half of pitch - 24. Faders go into no group, so they are not collected
        // in a list.
        auto fader = Chrome::slider(Chrome::kGreen, ids, faderVariable, pitch - 56, x + 24, 236);
        const QString muteVariable = ids();
        // State colors, labels and values match by position, and home names the value shown at the
        // start. Only zone 1 has home "1" and so starts as "Muted" in red; the others start at
        // "0", "Live".
        auto mute = Chrome::toggle(ids, {.home = i == 0 ? QStringLiteral("1") : QStringLiteral("0"),
                                         .stateColors = {Chrome::kControlFill, Chrome::kRed},
                                         .labels = {QStringLiteral("Live"), QStringLiteral("Muted")},
                                         .values = {QStringLiteral("0"), QStringLiteral("1")},
                                         .variableId = muteVariable,
                                         .height = 44,
                                         .width = pitch - 24,
                                         .x = x + 8,
                                         .y = 592,
                                         .zIndex = 3});
        const QString soloVariable = ids();
        // Built like the mute, but here only zone 2, with i equal to 1, starts in the "Solo"
        // state.
        auto solo = Chrome::toggle(ids, {.home = i == 1 ? QStringLiteral("1") : QStringLiteral("0"),
                                         .stateColors = {Chrome::kControlFill, Chrome::kBlue},
                                         .labels = {QStringLiteral("Off"), QStringLiteral("Solo")},
                                         .values = {QStringLiteral("0"), QStringLiteral("1")},
                                         .variableId = soloVariable,
                                         .height = 44,
                                         .width = pitch - 24,
                                         .x = x + 8,
                                         .y = 644,
                                         .zIndex = 3});
        build.components << source << fader << mute << solo;
        sourceDropdowns << source;
        mutes << mute;
        solos << solo;
    }

    build.components << Chrome::plate(Chrome::kInactiveTrack, ids, -1, 660, 160, 996, 128);
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Master"), 1006, 138, 140);
    const QString busVariable = ids();
    // The bus dropdown stands alone: it gets no group index and is not added to the sources group,
    // so the zone option list does not apply to it.
    build.components << Chrome::dropdown(ids, {.color = Chrome::kControlFill,
                                               .label = QStringLiteral("Bus"),
                                               .options = {QStringLiteral("PGM")},
                                               .height = 56,
                                               .width = 140,
                                               .x = 1006,
                                               .y = 164,
                                               .groupIndexValues = std::nullopt,
                                               .variableId = busVariable,
                                               .zIndex = 1});
    const QString masterVariable = ids();
    // Centered in the master column: 1028 + 96 / 2 = 1076, the same axis as the 140 wide controls
    // at 1006 and the 160 wide plate at 996.
    build.components << Chrome::slider(Chrome::kBlue, ids, masterVariable, 96, 1028, 236);
    const QString duckVariable = ids();
    auto duck = Chrome::toggle(ids, {.home = QStringLiteral("1"),
                                     .stateColors = {Chrome::kControlFill, Chrome::kGreen},
                                     .labels = {QStringLiteral("Duck Off"), QStringLiteral("Duck On")},
                                     .values = {QStringLiteral("0"), QStringLiteral("1")},
                                     .variableId = duckVariable,
                                     .height = 44,
                                     .width = 140,
                                     .x = 1006,
                                     .y = 592,
                                     .zIndex = 3});
    const QString dimVariable = ids();
    // Home "0" starts the page on "Full", whereas the duck toggle above starts with home "1" on
    // "Duck On".
    auto dim = Chrome::toggle(ids, {.home = QStringLiteral("0"),
                                    .stateColors = {Chrome::kControlFill, Chrome::kAmber},
                                    .labels = {QStringLiteral("Full"), QStringLiteral("Dim -20")},
                                    .values = {QStringLiteral("0"), QStringLiteral("1")},
                                    .variableId = dimVariable,
                                    .height = 44,
                                    .width = 140,
                                    .x = 1006,
                                    .y = 644,
                                    .zIndex = 3});
    build.components << duck << dim;
    // Two buttons of 66 with a gap of 8 fill exactly the 140 of the controls above. The components
    // join the page here, but the group is held back until the end so that it comes after the zone
    // groups; build.add would append both at once.
    const ComponentPresetResult actions =
        Chrome::buttonGrid(ids, {.color = Chrome::kAccentFill,
                                 .columns = 2,
                                 .labels = {QStringLiteral("All Mute"), QStringLiteral("Reset")},
                                 .groupName = QStringLiteral("Audio master actions"),
                                 .height = 44,
                                 .width = 66,
                                 .gap = 8,
                                 .x0 = 1006,
                                 .y0 = 700});
    build.components << actions.components;

    // The groups are made after all controls, so their ids follow the component ids in the
    // sequence. Creating one earlier would renumber the controls that come after it.
    ButtonGroup sourcesGroup =
        templateGroup(ids, QStringLiteral("Audio zone sources"), sourceDropdowns, GroupChildType::dropdownWithLabel);
    sourcesGroup.labelTemplate = QStringLiteral("Zone {{index}}");
    sourcesGroup.gridColumns = 6;
    // Must be the list that each zone dropdown received as its options; both use the same variable
    // so that the group and its members agree.
    sourcesGroup.optionsList = sources;
    ButtonGroup mutesGroup = templateGroup(ids, QStringLiteral("Audio zone mutes"), mutes, GroupChildType::toggleButton);
    mutesGroup.gridColumns = 6;
    ButtonGroup solosGroup = templateGroup(ids, QStringLiteral("Audio zone solos"), solos, GroupChildType::toggleButton);
    solosGroup.gridColumns = 6;
    const ButtonGroup masterToggles =
        templateGroup(ids, QStringLiteral("Audio master toggles"), {duck, dim}, GroupChildType::toggleButton);
    // The order here is the order of the groups in the definition, independent of where their
    // components stand on the page.
    build.groups << sourcesGroup << mutesGroup << solosGroup << masterToggles << actions.group;
    return finishTemplate(
        builtinEntry(QStringLiteral("audio"),
                     QStringLiteral("Six mixer columns (source, fader, mute/solo) plus master bus chrome."),
                     QStringLiteral("audio_matrix_ipad_air"), {"audio", "matrix", "zones", "fader"},
                     QStringLiteral("Audio matrix")),
        QStringLiteral("page_audio_matrix"), QStringLiteral("Audio matrix"), std::move(build));
}

// Puts the stream and channel choice on the left, favorites and keypad on the right. The left
// plate ends at x 724 and the right one covers 740 to 1156, which leaves a gutter of 16.
PageTemplateDefinition buildIptvTemplate()
{
    const IdGenerator ids = pageTemplateStableIdFactory(QStringLiteral("tpl_iptv"));
    TemplateBuild build;
    build.components << Chrome::plate(Chrome::kPlateFill, ids, -1, 460, 700, 24, 96)
                     << Chrome::plate(Chrome::kPlateFill, ids, -1, 680, 416, 740, 96);
    addHeading(build, ids, QStringLiteral("IPTV"), QStringLiteral("Watch, punch a channel, favorites on the side"));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Now playing"), 40, 112)
                     << Chrome::sectionLabel(ids, QStringLiteral("Channels"), 756, 112, 280);
    // 668 by 376 is 16:9 to within a fraction of a unit, and the tile keeps 16 free on either side
    // of the 700 wide plate. Change width and height together to keep the shape.
    build.components << Chrome::streamTile(ids, {.height = 376, .width = 668, .x = 40, .y = 140});
    build.components << Chrome::dropdown(
        ids, {.color = Chrome::kAccentFill,
              .label = QStringLiteral("Channel"),
              .options = {"101 News", "202 Sports", "303 Movies", "404 Kids", "505 Music"},
              .height = 52,
              .width = 320,
              .x = 40,
              .y = 532});
    // Starts at x 380, to the right of the channel dropdown, which ends at 40 + 320 = 360.
    build.add(placedPreset(QStringLiteral("transport"), ids, Chrome::kControlFill, 380, 540));
    // Eight labels in two columns make four rows. The width is 2 * 180 + 10 = 370, so the grid
    // ends at x 1130 inside the plate; with the same gap between rows it ends at y 140 + 4 * 52 +
    // 3 * 10 = 378, above the keypad placed at 420. A ninth label would start a fifth row that
    // runs into the keypad.
    build.add(Chrome::buttonGrid(ids, {.color = Chrome::kControlFill,
                                       .columns = 2,
                                       .labels = {"News", "Sports", "Movies", "Kids", "Music", "Local", "Guide", "Last"},
                                       .groupName = QStringLiteral("IPTV favorites"),
                                       .height = 52,
                                       .width = 180,
                                       .gap = 10,
                                       .x0 = 760,
                                       .y0 = 140}));
    build.add(placedPreset(QStringLiteral("numpad12"), ids, Chrome::kAccentFill, 820, 420));
    return finishTemplate(
        builtinEntry(QStringLiteral("iptv"),
                     QStringLiteral("Hero stream, favorites, channel keypad, and transport \u2014 lounge TV shape."),
                     QStringLiteral("iptv_ipad_air"), {"iptv", "tv", "channels"}, QStringLiteral("IPTV")),
        QStringLiteral("page_iptv"), QStringLiteral("IPTV"), std::move(build));
}

// Places the presentation preview and source buttons on the left and the room controls on the
// right. The left plate ends at y 496, so the source row at 520 stands below it, not on it.
PageTemplateDefinition buildMeetingRoomTemplate()
{
    const IdGenerator ids = pageTemplateStableIdFactory(QStringLiteral("tpl_meet"));
    TemplateBuild build;
    build.components << Chrome::plate(Chrome::kPlateFill, ids, -1, 400, 640, 24, 96)
                     << Chrome::plate(Chrome::kPlateFill, ids, -1, 680, 476, 680, 96);
    addHeading(build, ids, QStringLiteral("Meeting room"), QStringLiteral("Share, switch sources, camera, and room audio"));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Presentation"), 40, 112)
                     << Chrome::sectionLabel(ids, QStringLiteral("Room controls"), 700, 112);
    build.components << Chrome::streamTile(ids, {.height = 342, .width = 608, .x = 40, .y = 140});
    // Four buttons of 140 with three gaps of 12 take 596 units, from x 40 to 636, and so stay
    // within the 608 wide preview above.
    build.add(Chrome::buttonGrid(ids, {.color = Chrome::kAccentFill,
                                       .columns = 4,
                                       .labels = {"Laptop", "Wireless", "Camera", "Blank"},
                                       .groupName = QStringLiteral("Meeting sources"),
                                       .height = 56,
                                       .width = 140,
                                       .gap = 12,
                                       .x0 = 40,
                                       .y0 = 520}));
    build.add(Chrome::buttonGrid(ids, {.color = Chrome::kControlFill,
                                       .columns = 2,
                                       .labels = {"Display On", "Display Off"},
                                       .groupName = QStringLiteral("Display power"),
                                       .height = 56,
                                       .width = 200,
                                       .gap = 12,
                                       .x0 = 700,
                                       .y0 = 140}));
    const QString micVariable = ids();
    // Starts muted: home "1" is the second value, which pairs with "Mic Mute" and red.
    build.components << Chrome::toggle(ids, {.home = QStringLiteral("1"),
                                             .stateColors = {Chrome::kControlFill, Chrome::kRed},
                                             .labels = {QStringLiteral("Mic Live"), QStringLiteral("Mic Mute")},
                                             .values = {QStringLiteral("0"), QStringLiteral("1")},
                                             .variableId = micVariable,
                                             .height = 56,
                                             .width = 200,
                                             .x = 700,
                                             .y = 220});
    const QString camVariable = ids();
    // The values run the other way round than for the microphone: "1" comes first and pairs with
    // "Cam On" and green, so home "1" means the camera starts on. Reversing one of the three lists
    // alone would show the wrong label or color for a value.
    build.components << Chrome::toggle(ids, {.home = QStringLiteral("1"),
                                             .stateColors = {Chrome::kGreen, Chrome::kControlFill},
                                             .labels = {QStringLiteral("Cam On"), QStringLiteral("Cam Off")},
                                             .values = {QStringLiteral("1"), QStringLiteral("0")},
                                             .variableId = camVariable,
                                             .height = 56,
                                             .width = 200,
                                             .x = 920,
                                             .y = 220});
    build.add(placedPreset(QStringLiteral("volume"), ids, Chrome::kControlFill, 700, 310));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Camera"), 780, 460);
    build.add(placedPreset(QStringLiteral("dpad5"), ids, Chrome::kAccentFill, 820, 490));
    ComponentPresetResult calls = Chrome::buttonGrid(ids, {.color = Chrome::kControlFill,
                                                           .columns = 3,
                                                           .labels = {"Join", "Share", "Leave"},
                                                           .groupName = QStringLiteral("Call actions"),
                                                           .height = 52,
                                                           .width = 132,
                                                           .gap = 10,
                                                           .x0 = 700,
                                                           .y0 = 700});
    // Index 2 is "Leave", the third label, so reordering the labels moves the red to another
    // button. The size check guards the index; the cast to a reference throws std::bad_cast if
    // that component is not a button. The list holds pointers, so the recolored button is the very
    // one that build.add puts on the page.
    if (calls.components.size() >= 3)
        dynamic_cast<ButtonComponent &>(*calls.components[2]).backgroundColor = QColor::fromRgba(Chrome::kRed);
    build.add(calls);
    return finishTemplate(
        builtinEntry(QStringLiteral("room"),
                     QStringLiteral("Presentation preview, sources, display power, mic/cam, volume, and PTZ pad."),
                     QStringLiteral("meeting_room_ipad_air"), {"meeting", "room", "collab"},
                     QStringLiteral("Meeting room")),
        QStringLiteral("page_meeting_room"), QStringLiteral("Meeting room"), std::move(build));
}

// Builds a large camera tile with three small ones at its side, then one group over the four
// camera dropdowns. The mosaic is centered: it starts at x 164 and the small tiles end at 164 +
// 652 + 200 = 1016, again 164 from the right edge.
PageTemplateDefinition buildNvrTemplate()
{
    const IdGenerator ids = pageTemplateStableIdFactory(QStringLiteral("tpl_nvr"));
    TemplateBuild build;
    addHeading(build, ids, QStringLiteral("NVR"),
               QStringLiteral("Tap a preview to pick another camera \u00B7 bind RTSP URLs on each tile"));
    build.components << Chrome::sectionLabel(ids, QStringLiteral("Cameras"), 40, 100);
    const StreamUrlMap cameras = Chrome::cameraTable();
    QList<ComponentPtr> dropdowns;
    // Takes x and y relative to the mosaic's corner at 164, 128, so the whole mosaic moves by
    // changing those two numbers. The starting camera is chosen modulo the table size: with three
    // cameras the tile of index 3 would start on camera 0 again. The table must not be empty,
    // since its size is the divisor.
    const auto addTile = [&](const QString &label, qint64 index, qint64 z, double x, double y, double w, double h) {
        const CameraTile pair = Chrome::multiStreamCameraTile(ids, {.home = cameras[index % cameras.size()].first,
                                                                    .label = label,
                                                                    .linearIndex = index,
                                                                    .zIndex = z,
                                                                    .height = h,
                                                                    .width = w,
                                                                    .x = 164 + x,
                                                                    .y = 128 + y});
        build.components << pair.tile << pair.dropdown;
        dropdowns << pair.dropdown;
    };
    addTile(QStringLiteral("Main"), 0, 0, 0, 0, 640, 360);
    // Gives the tiles linear indexes 1 to 3, after 0 for the main tile, and z values 10, 12 and
    // 14. On the page they start at y 128, 300 and 472, each 112 high, so 60 units stay free
    // between one tile and the next.
    for (int k = 0; k < 3; ++k)
        addTile(QStringLiteral("Tile ") + QString::number(k + 1), k + 1, 10 + 2 * k, 652, 172.0 * k, 200, 112);
    ButtonGroup selectors =
        templateGroup(ids, QStringLiteral("NVR camera selectors"), dropdowns, GroupChildType::dropdownWithLabel);
    QStringList names;
    // Keeps the order of the camera table, the same order that the tiles' starting cameras are
    // picked from.
    for (const auto &camera : cameras)
        names << camera.first;
    selectors.optionsList = names;
    build.groups << selectors;
    // The row is 4 * 160 + 3 * 12 = 676 wide, so x 252 leaves 252 on the right too and centers it.
    build.add(Chrome::buttonGrid(ids, {.color = Chrome::kControlFill,
                                       .columns = 4,
                                       .labels = {"Live", "Playback", "Export", "Lock"},
                                       .groupName = QStringLiteral("NVR modes"),
                                       .height = 52,
                                       .width = 160,
                                       .gap = 12,
                                       .x0 = 252,
                                       .y0 = 652}));
    build.add(placedPreset(QStringLiteral("transport"), ids, Chrome::kAccentFill, 464, 724));
    return finishTemplate(
        builtinEntry(QStringLiteral("security"),
                     QStringLiteral("1+3 mosaic; shared camera slots + tap menu to switch; bind RTSP URLs later."),
                     QStringLiteral("nvr_ipad_air"), {"nvr", "cameras", "security", "rtsp"}, QStringLiteral("NVR")),
        QStringLiteral("page_nvr"), QStringLiteral("NVR"), std::move(build));
}

QList<PageTemplateDefinition> buildBuiltinPageTemplates()
{
    return {buildVideoMatrixTemplate(), buildVideoMatrixCrosspointTemplate(), buildAudioMatrixTemplate(),
            buildIptvTemplate(),        buildMeetingRoomTemplate(),           buildNvrTemplate()};
}

QList<PageTemplateIndexEntry> builtinPageTemplateIndex()
{
    QList<PageTemplateIndexEntry> entries;
    // Builds all six pages just to read their entries, so that index and templates cannot
    // disagree. The cost is a full build on each call; keep the result rather than calling it in a
    // loop.
    for (const PageTemplateDefinition &definition : buildBuiltinPageTemplates())
        entries << definition.entry;
    return entries;
}

} // namespace kelzo::layout
