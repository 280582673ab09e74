// The six built-in page templates: stable ids, what each one holds where the
// catalog relies on it, the index entries, and the template file form that
// reads back as the in-code template.
#include "core/common/json.h"
#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/toggle_button_component.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Builds the six built-in page templates in memory and checks the parts other code leans on: their
// ids, order, positions, start marks and colours. The two helpers pull components of one type out
// of a definition and read a toggle's start mark. Many checks go by index, so the order of
// components on a page and of groups in a definition is part of what is tested. The last slot
// sends each template through its file form and compares the result with the one built in code.
QString builtinHome(const ComponentPtr &component)
{
    // Casting to a reference throws std::bad_cast for another type, so only toggles may be passed
    // in.
    const auto &toggle = dynamic_cast<const ToggleButtonComponent &>(*component);
    // A toggle without a mark gives an empty text, which differs from "0", so a missing mark isn't
    // taken for an off state.
    return toggle.customValueMappings.value("_templateHome", QString());
}

QList<ComponentPtr> builtinComponentsOfType(const PageTemplateDefinition &definition, const QString &type)
{
    // Keeps the page's order, which the callers need when they slice the list by row or pair it by
    // zone.
    QList<ComponentPtr> list;
    for (const ComponentPtr &component : definition.page->components)
        if (component->type == type)
            list << component;
    return list;
}

} // namespace

class TestPageTemplateBuiltins : public QObject
{
    Q_OBJECT

private slots:
    void stableIds()
    {
        const QList<PageTemplateDefinition> first = buildBuiltinPageTemplates();
        const QList<PageTemplateDefinition> second = buildBuiltinPageTemplates();
        QCOMPARE(first.size(), 6);
        // Two separate builds must give the same file text, so nothing in it may depend on a
        // random id or a counter that runs on between calls.
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(toJsonText(first[i].toAssetJson()), toJsonText(second[i].toAssetJson()));
        // Component ids are a template prefix plus a running number from 0, so inserting a
        // component early would shift the ids after it.
        QCOMPARE(first[0].page->components[0]->id, QStringLiteral("tpl_vmatrix_0"));
        QCOMPARE(first[0].page->components[1]->id, QStringLiteral("tpl_vmatrix_1"));
        QCOMPARE(first[0].page->id, QStringLiteral("page_video_matrix"));
    }

    void index()
    {
        const QList<PageTemplateIndexEntry> entries = builtinPageTemplateIndex();
        QStringList ids, categories;
        for (const PageTemplateIndexEntry &entry : entries) {
            ids << entry.id;
            categories << entry.category;
            QCOMPARE(entry.designTargetId, QStringLiteral("ipad_air"));
            // The escape takes exactly four hex digits, so the 820 after it stays part of the
            // size.
            QCOMPARE(entry.dimensions(), QStringLiteral("1180\u00D7820"));
            // The file path is made from the entry's id, so renaming an id also moves its file.
            // The text is wrapped in an optional because QCOMPARE needs the same type on both
            // sides.
            QCOMPARE(entry.asset, std::optional<QString>(QStringLiteral("source/json/-2_page_templates/") + entry.id
                                                         + QStringLiteral(".json")));
            // The target id has to resolve to a known design target, not merely be filled in.
            QVERIFY(entry.designTarget());
        }
        QCOMPARE(ids, QStringList({"video_matrix_ipad_air", "video_matrix_crosspoint_ipad_air", "audio_matrix_ipad_air",
                                   "iptv_ipad_air", "meeting_room_ipad_air", "nvr_ipad_air"}));
        QCOMPARE(categories, QStringList({"video", "video", "audio", "iptv", "room", "security"}));
    }

    void crosspoint()
    {
        const PageTemplateDefinition crosspoint = buildVideoMatrixCrosspointTemplate();
        QList<ComponentPtr> cells;
        // Only crosspoint cells carry a selection value; this keeps the page's other buttons out
        // of the count.
        for (const ComponentPtr &component : builtinComponentsOfType(crosspoint, QStringLiteral("button")))
            if (dynamic_cast<const ButtonComponent &>(*component).selectionValue)
                cells << component;
        QCOMPARE(cells.size(), 16);
        int headers = 0, rowLabels = 0;
        for (const ComponentPtr &component : builtinComponentsOfType(crosspoint, QStringLiteral("text"))) {
            const double y = component->y;
            // Headers and row labels are recognised by position alone, headers by y 140 and labels
            // by x 48. Moving the grid means changing these numbers too. Whole numbers like these
            // are exact in a double, so == is reliable.
            headers += y == 140 ? 1 : 0;
            rowLabels += component->x == 48 ? 1 : 0;
        }
        QCOMPARE(headers, 4);
        QCOMPARE(rowLabels, 4);
        QStringList groupNames;
        for (const ButtonGroup &group : crosspoint.buttonGroups)
            groupNames << group.name;
        // The four route groups have to come first, since the loop below uses the row number as
        // the group index.
        QCOMPARE(groupNames, QStringList({"Route Out 1", "Route Out 2", "Route Out 3", "Route Out 4",
                                          "Matrix deck actions", "Matrix deck toggles"}));
        for (int row = 0; row < 4; ++row) {
            const ButtonGroup &group = crosspoint.buttonGroups[row];
            // Cells are stored row by row, so row 1 takes cells 4 to 7, and all four must share
            // the variable of that row's group.
            for (const ComponentPtr &cell : cells.mid(row * 4, 4))
                QCOMPARE(dynamic_cast<const ButtonComponent &>(*cell).variableId, group.sharedVariableId);
        }
    }

    void audioHomes()
    {
        const PageTemplateDefinition audio = buildAudioMatrixTemplate();
        const QList<ComponentPtr> toggles = builtinComponentsOfType(audio, QStringLiteral("toggleButton"));
        QCOMPARE(toggles.size(), 14);
        QStringList mutes, solos;
        for (int zone = 0; zone < 6; ++zone) {
            // Toggles come in pairs, mute before solo: zone 0 uses 0 and 1, zone 5 uses 10 and 11.
            // The last two of the 14 belong to no zone and aren't read here.
            mutes << builtinHome(toggles[2 * zone]);
            solos << builtinHome(toggles[2 * zone + 1]);
        }
        QCOMPARE(mutes, QStringList({"1", "0", "0", "0", "0", "0"}));
        QCOMPARE(solos, QStringList({"0", "1", "0", "0", "0", "0"}));
        QCOMPARE(audio.buttonGroups.size(), 5);
        QCOMPARE(audio.buttonGroups[0].name, QStringLiteral("Audio zone sources"));
        // The placeholder is stored as written; it is not filled in when the template is built.
        QCOMPARE(audio.buttonGroups[0].labelTemplate, QStringLiteral("Zone {{index}}"));
        QCOMPARE(audio.buttonGroups[4].name, QStringLiteral("Audio master actions"));
    }

    void meetingRoomCallColours()
    {
        const PageTemplateDefinition meeting = buildMeetingRoomTemplate();
        QHash<QString, quint32> colours;
        for (const ComponentPtr &component : builtinComponentsOfType(meeting, QStringLiteral("button"))) {
            const auto &button = dynamic_cast<const ButtonComponent &>(*component);
            // Reads the colour unchecked, so each button of this template needs a background
            // colour. Buttons with the same text overwrite each other, and those without text
            // share the empty key.
            colours.insert(button.text.value_or(QString()), argbOf(*button.backgroundColor));
        }
        // A text that isn't found gives 0, which matches none of the expected colours, so a
        // renamed button fails here.
        QCOMPARE(colours.value(QStringLiteral("Leave")), 0xFFE35D6Au);
        QCOMPARE(colours.value(QStringLiteral("Join")), 0xFF252C38u);
        QCOMPARE(colours.value(QStringLiteral("Share")), 0xFF252C38u);
    }

    void nvrCameras()
    {
        const PageTemplateDefinition nvr = buildNvrTemplate();
        QHash<QString, QStringList> options;
        QStringList places;
        for (const ComponentPtr &component : builtinComponentsOfType(nvr, QStringLiteral("dropdownWithLabel"))) {
            const auto &dropdown = dynamic_cast<const DropdownWithLabelComponent &>(*component);
            // Keyed by label, so the lists can be checked by name, while places keeps the page
            // order.
            options.insert(dropdown.label, dropdown.options);
            places << QStringLiteral("%1 %2").arg(dropdown.x).arg(dropdown.y);
        }
        // Tile 2 offers the same four cameras as Main but with "Hall" moved to the front; the
        // others keep their order.
        QCOMPARE(options.value(QStringLiteral("Tile 2")), QStringList({"Hall", "Lobby", "Entrance", "Parking"}));
        QCOMPARE(options.value(QStringLiteral("Main")), QStringList({"Lobby", "Entrance", "Hall", "Parking"}));
        QCOMPARE(places, QStringList({"164 492", "816 244", "816 416", "816 588"}));
    }

    void fileFormReadsBack_data()
    {
        QTest::addColumn<int>("index");
        // One row per template, named after its index entry so that a failure shows the id. The
        // index and the built list therefore need the same order.
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(builtinPageTemplateIndex()[i].id)) << i;
    }

    void fileFormReadsBack()
    {
        QFETCH(int, index);
        const PageTemplateDefinition builtin = buildBuiltinPageTemplates()[index];
        // Goes through real bytes and the parser rather than handing the Json value over, so
        // anything lost in writing or reading shows up.
        const Json file = parseJson(toJsonBytes(builtin.toAssetJson()));
        const PageTemplateDefinition read = PageTemplateDefinition::fromAssetJson(file);
        QCOMPARE(read.entry, builtin.entry);
        // The page sits behind a pointer, so comparing the members directly would compare
        // addresses; the JSON text compares the content.
        QCOMPARE(toJsonText(read.page->toJson()), toJsonText(builtin.page->toJson()));
        QCOMPARE(read.buttonGroups, builtin.buttonGroups);
    }
};

QTEST_GUILESS_MAIN(TestPageTemplateBuiltins)
#include "tst_page_template_builtins.moc"
