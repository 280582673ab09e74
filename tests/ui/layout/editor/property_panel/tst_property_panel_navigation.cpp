// The popup menu, page jump dropdown, page jump button and device panel
// button cards of the property panel beside a real editing canvas, and the
// action items editor they share with the stream preview: stale targets
// shown and cleared, the pages a dropdown offers in the order they were
// ticked, the radius stored while typing, the missing-device warning, and
// the action items' kinds, fields, additions and removals; pictures of the
// four cards and of a menu of three items at the smallest and largest window.
#include "core/data/device_data.h"
#include "ui/widgets/number_field.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/action_items_editor.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The fixture's pj (to p2), dp (to device 7), pjd (pages p1, p2) and pm
// (One runs c1, Two runs m1), with `edit` applied to page p1's components.
QString navigationLayout(const std::function<void(Json &)> &edit = {})
{
    return test::sectionsLayoutText(edit);
}

// Without `fill` the item has a label and nothing else, and the editor then shows it as "Set
// variable".
LayoutActionItem actionItem(const QString &label, const std::function<void(LayoutActionItem &)> &fill = {})
{
    LayoutActionItem item(label);
    if (fill)
        fill(item);
    return item;
}

// A value that is not a string gives an empty text, so a wrong type shows up as a failed
// comparison and not as an exception.
QString actionValueText(const Json &value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }

// The tag serves as the display name too, so a test can build the expected picker entry from the
// text it passed in.
DeviceItem homeDevice(qint64 id, const QString &tag, const QString &kvId)
{
    DeviceItem device;
    device.id = id;
    device.tag = tag;
    device.kvId = kvId;
    device.displayName = tag;
    return device;
}

// The editor built on its own, as a section hosts it: every reported list
// is taken and the editor built again from it.
class EditorHarness : public QWidget
{
public:
    // The first build happens here, so `builds` is 1 once the harness exists. The width is the
    // panel's own, which lays the editor out as it would be in the panel.
    EditorHarness(PropertyPanel &panel, QList<LayoutActionItem> items, ActionItemsEditor::Options options)
        : items(std::move(items)), m_panel(panel), m_options(std::move(options))
    {
        setObjectName(QStringLiteral("actionItemsHarness"));
        new QVBoxLayout(this);
        resize(PropertyPanel::kWidth, 900);
        rebuild();
    }
    // Valid until the next rebuild, which deletes the widget; tests call this again after each
    // change and do not keep the pointer.
    QWidget *editor() const { return m_editor; }
    // The list last reported by the editor. It changes at once, while the widgets follow with the
    // next rebuild.
    QList<LayoutActionItem> items;
    // Lets a test wait until a rebuild is complete: the first change makes it 2.
    int builds = 0;

private:
    // Works in a fixed order: the panel's fields are moved out of the old editor, the old editor
    // is deleted, and a new one is built from `items`. Building may then place the same fields
    // again, with the texts they hold.
    void rebuild()
    {
        // The panel's fields outlive every build, as in the panel itself.
        QList<QWidget *> kept{m_panel.commandFilter(), m_panel.macroFilter()};
        for (const QString &key : m_panel.fieldKeys())
            kept << m_panel.field(key);
        for (QWidget *field : kept)
            if (field && m_editor && m_editor->isAncestorOf(field)) {
                // Qt deletes child widgets with their parent, so a field left inside the old
                // editor would be destroyed while the panel still refers to it. The harness takes
                // it in until the new editor places it.
                field->hide();
                field->setParent(this);
            }
        // Does nothing on the first build, when the pointer is still null.
        delete m_editor;
        m_editor = ActionItemsEditor::build(
            m_panel, items,
            [this](const QList<LayoutActionItem> &next) {
                // Stored before the rebuild is scheduled, because the rebuild reads `items`.
                items = next;
                // The report may come from a signal of a widget inside the editor, and deleting
                // that widget during its own signal would crash. The rebuild therefore waits for
                // the event loop, and having `this` as context cancels it if the harness is
                // destroyed first.
                QTimer::singleShot(0, this, [this] { rebuild(); });
            },
            m_options);
        layout()->addWidget(m_editor);
        // Counted last, so a test that sees the new number finds the new editor in place.
        ++builds;
    }

    // Held by reference, so the panel must outlive the harness.
    PropertyPanel &m_panel;
    ActionItemsEditor::Options m_options;
    // Becomes null by itself when the editor is deleted, which keeps the isAncestorOf() check
    // above valid.
    QPointer<QWidget> m_editor;
};

} // namespace

// Opens a layout for each test, selects one component so that its card is shown, works the card's
// widgets and reads the stored component back. A change may rebuild the card, so widgets are
// looked up again after each step and not kept. The action items editor is tested inside the popup
// menu card and, for the options a stream preview gives it, on its own in EditorHarness.
class PropertyPanelNavigationTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_panel;

    template <typename T>
    std::shared_ptr<T> stored(const QString &id)
    {
        return m_panel.storedAs<T>(id);
    }
    // Returns a copy of the list as stored at this moment, so it has to be called again after an
    // edit.
    QList<LayoutActionItem> menuItems() { return stored<PopupMenuComponent>(QStringLiteral("pm"))->items; }
    // Gives null while the card or its picker is absent, so it can be polled with QTRY_VERIFY
    // during a rebuild. `index` counts from 0.
    QComboBox *cardPicker(int index, const QString &name)
    {
        QWidget *card = m_panel.shown(QStringLiteral("actionItemCard_") + QString::number(index));
        return card ? card->findChild<QComboBox *>(name) : nullptr;
    }
    // A reference to the document's own list, so an added device is seen by a card built later.
    // Add devices before the step that builds the picker.
    QList<DeviceItem> &homeList() { return m_panel.panel().config().document->owner()->devices().allDevices; }
    // The items pass through their JSON form on the way into the layout, so only what listToJson()
    // writes reaches the card.
    void openMenu(const QList<LayoutActionItem> &items, QSize size = QSize(1280, 900))
    {
        m_panel.open(navigationLayout([&](Json &components) {
                         test::componentJson(components, "pm")["items"] = LayoutActionItem::listToJson(items);
                     }),
                     size);
        m_panel.select(QStringLiteral("pm"), QStringLiteral("popupMenuCard"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        // The device tests give their device this kind and expect the pickers to offer it as a
        // remote. If it stopped counting as one, the run fails here with the plain reason.
        QVERIFY(hub::RemoteHubStore::isRemoteKvId(hub::RemoteHubStore::kIp694Kind));
    }
    void cleanup() { m_panel.host.reset(); }

    void deletedTargetPageShowsAndClears()
    {
        m_panel.open(navigationLayout([](Json &components) { test::componentJson(components, "pj")["targetPageId"] = "old-id"; }));
        m_panel.select(QStringLiteral("pj"), QStringLiteral("pageJumpButtonCard"));
        QComboBox *target = m_panel.picker(QStringLiteral("targetPagePicker"));
        // The stale target gets an entry of its own between the empty choice and the real pages,
        // so the card shows what is stored and does not look unset.
        QCOMPARE(m_panel.entries(target), (QStringList{"(missing page)", "(missing) old-id", "Page 1", "Two"}));
        QCOMPARE(target->currentIndex(), 1);
        QCOMPARE(target->itemData(1, Qt::ForegroundRole).value<QColor>(), kSectionMissingAmber);
        test::SectionPanel::choose(target, QStringLiteral("Two"));
        QTRY_COMPARE(stored<PageJumpButtonComponent>(QStringLiteral("pj"))->targetPageId, QStringLiteral("p2"));
        // With a valid target stored the stale entry is gone, so the deleted page cannot be picked
        // again.
        QTRY_COMPARE(m_panel.entries(m_panel.picker(QStringLiteral("targetPagePicker"))),
                     (QStringList{"(missing page)", "Page 1", "Two"}));
        test::SectionPanel::choose(m_panel.picker(QStringLiteral("targetPagePicker")), QStringLiteral("(missing page)"));
        // The empty choice stores no target at all, not an empty id.
        QTRY_COMPARE(stored<PageJumpButtonComponent>(QStringLiteral("pj"))->targetPageId, std::nullopt);
    }

    void withoutPagesOnlyTheMissingEntry()
    {
        // A panel given no layout: no pages to offer.
        auto jump = std::make_shared<PageJumpButtonComponent>(QStringLiteral("pj"), QStringLiteral("Go"), 0, 0, 100, 40);
        jump->targetPageId = QStringLiteral("gone");
        auto list = std::make_shared<PageJumpDropdownComponent>(QStringLiteral("pjd"), QStringLiteral("Pages"), 0, 50,
                                                                150, 40);
        // The two components share a page, but each round builds its own panel with just one of
        // them selected.
        for (const ComponentPtr &component : QList<ComponentPtr>{jump, list}) {
            PropertyPanelConfig config;
            config.selectedComponent = component;
            config.selectedComponents = {component};
            config.pageComponents = {jump, list};
            config.selectionCount = 1;
            PropertyPanel panel(config);
            panel.resize(PropertyPanel::kWidth, 900);
            panel.show();
            // The body may be built only after show(), so its widgets can be searched only once it
            // exists.
            QTRY_VERIFY(panel.body());
            if (component == jump) {
                auto *target = panel.body()->findChild<QComboBox *>(QStringLiteral("targetPagePicker"));
                QVERIFY(target);
                QCOMPARE(m_panel.entries(target), (QStringList{"(missing page)", "(missing) gone"}));
            } else {
                auto *all = panel.body()->findChild<ToggleSwitch *>(QStringLiteral("includeAllPages"));
                QVERIFY(all);
                // The new dropdown lists no page ids, which means "all pages". The switch is
                // disabled as well, since without pages there would be nothing to tick after
                // turning it off.
                QVERIFY(all->isChecked());
                QVERIFY(!all->isEnabled());
            }
        }
    }

    void includeAllPagesAndTicking()
    {
        m_panel.open(navigationLayout());
        m_panel.select(QStringLiteral("pjd"), QStringLiteral("pageJumpDropdownCard"));
        const auto pageIds = [this] { return stored<PageJumpDropdownComponent>(QStringLiteral("pjd"))->pageIds; };
        auto *all = m_panel.shown<ToggleSwitch>(QStringLiteral("includeAllPages"));
        // The fixture's dropdown names p1 and p2, so the switch starts off, even though these are
        // the only two pages.
        QVERIFY(all && !all->isChecked() && all->isEnabled());
        QCOMPARE(m_panel.shown<QLabel>(QStringLiteral("includeAllPagesNote"))->text(),
                 QStringLiteral("Only checked pages appear in the dropdown"));
        // Finds the box anew on each call, since every click in this test rebuilds the card.
        const auto box = [this](const QString &id) { return m_panel.shown<QCheckBox>(QStringLiteral("pageInDropdown_") + id); };
        m_panel.clickAndRebuild(box(QStringLiteral("p1")));
        QCOMPARE(pageIds(), QStringList{"p2"});
        QVERIFY(!box(QStringLiteral("p1"))->isChecked());
        // Ticked after p2, so listed after it.
        m_panel.clickAndRebuild(box(QStringLiteral("p1")));
        // The list keeps the order of ticking and not that of the pages, and this is the order the
        // dropdown offers.
        QCOMPARE(pageIds(), (QStringList{"p2", "p1"}));
        QVERIFY(box(QStringLiteral("p1"))->isChecked());
        m_panel.clickAndRebuild(box(QStringLiteral("p2")));
        QCOMPARE(pageIds(), QStringList{"p1"});
        m_panel.clickAndRebuild(box(QStringLiteral("p1")));
        // The last one gone: every page again.
        QCOMPARE(pageIds(), QStringList{});
        // An empty list is the stored form of "all pages", so unticking the last box turns the
        // switch on and takes the boxes away.
        QVERIFY(m_panel.shown<ToggleSwitch>(QStringLiteral("includeAllPages"))->isChecked());
        QVERIFY(!box(QStringLiteral("p1")));
        QCOMPARE(m_panel.shown<QLabel>(QStringLiteral("includeAllPagesNote"))->text(),
                 QStringLiteral("Dropdown lists every operation page at runtime"));
        m_panel.clickAndRebuild(m_panel.shown<ToggleSwitch>(QStringLiteral("includeAllPages")));
        // Turning the switch off writes out the ids of the pages, in page order. An empty list
        // would mean "all pages" and turn it straight on again.
        QCOMPARE(pageIds(), (QStringList{"p1", "p2"}));
        QVERIFY(box(QStringLiteral("p1"))->isChecked() && box(QStringLiteral("p2"))->isChecked());
    }

    void deletedPageIdStays()
    {
        m_panel.open(navigationLayout([](Json &components) {
            test::componentJson(components, "pjd")["pageIds"] = Json::array({"gone"});
        }));
        m_panel.select(QStringLiteral("pjd"), QStringLiteral("pageJumpDropdownCard"));
        // A list that names only a deleted page is still a choice of the user's, so the switch
        // stays off although no box is ticked.
        QVERIFY(!m_panel.shown<ToggleSwitch>(QStringLiteral("includeAllPages"))->isChecked());
        QVERIFY(!m_panel.shown(QStringLiteral("pageInDropdown_gone")));
        QVERIFY(!m_panel.shown<QCheckBox>(QStringLiteral("pageInDropdown_p1"))->isChecked());
        QVERIFY(!m_panel.shown<QCheckBox>(QStringLiteral("pageInDropdown_p2"))->isChecked());
        m_panel.shown<QCheckBox>(QStringLiteral("pageInDropdown_p2"))->click();
        // Ticking a page adds to the stored list and leaves the id it cannot show in place.
        QTRY_COMPARE(stored<PageJumpDropdownComponent>(QStringLiteral("pjd"))->pageIds, (QStringList{"gone", "p2"}));
    }

    void radiusStoredWhileTyping_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("card");
        QTest::newRow("page jump button") << "pj" << "pageJumpButtonCard";
        QTest::newRow("device panel button") << "dp" << "devicePanelButtonCard";
    }
    void radiusStoredWhileTyping()
    {
        QFETCH(QString, id);
        QFETCH(QString, card);
        m_panel.open(navigationLayout());
        m_panel.select(id, card);
        const QString key = id == u"pj" ? QStringLiteral("pjb_borderRadius") : QStringLiteral("dpb_borderRadius");
        // Reads the component again on each call. What is no page jump button must be a device
        // panel button, so a third row would need a branch here.
        const auto radius = [&] {
            const ComponentPtr c = m_panel.stored(id);
            if (auto jump = std::dynamic_pointer_cast<PageJumpButtonComponent>(c))
                return jump->borderRadius;
            return std::dynamic_pointer_cast<DevicePanelButtonComponent>(c)->borderRadius;
        };
        QLineEdit *field = m_panel.field(key);
        QCOMPARE(field->text(), shownNumber(4.0, 1));
        // The text is replaced by "1", then "2" is typed behind it. The radius goes 1, then 12,
        // which shows that storing the first digit neither resets the field's text nor moves the
        // cursor.
        test::retype(field, QStringLiteral("1"));
        QTRY_COMPARE(radius(), 1.0);
        QTest::keyClicks(m_panel.field(key), QStringLiteral("2"));
        QTRY_COMPARE(radius(), 12.0);
        // Remembered so that the refused text below can be shown to cause no notice as well as no
        // stored change.
        const int notices = m_panel.host->sink().notices;
        test::retype(m_panel.field(key), QStringLiteral("-3"));
        QCOMPARE(radius(), 12.0);
        QCOMPARE(m_panel.host->sink().notices, notices);
        // The refused text stays in the field, so the user can go on correcting it.
        QTRY_COMPARE(m_panel.field(key)->text(), QStringLiteral("-3"));
        test::SectionPanel::choose(m_panel.picker(QStringLiteral("shapePicker")), QStringLiteral("Circle"));
        // A circle has no use for a corner radius, so its field is taken off the card.
        QTRY_VERIFY(!m_panel.shown(QStringLiteral("field_") + key));
    }

    void missingDeviceWarning()
    {
        m_panel.open(navigationLayout());
        // Added before the selection, so the card is built with this device in the list. The
        // button is bound to device 7, which the list lacks.
        homeList() << homeDevice(31, QStringLiteral("Den remote"), hub::RemoteHubStore::kIp694Kind);
        m_panel.select(QStringLiteral("dp"), QStringLiteral("devicePanelButtonCard"));
        QVERIFY(m_panel.shown<QLabel>(QStringLiteral("missingDeviceWarning")));
        QCOMPARE(m_panel.shown<QLabel>(QStringLiteral("missingDeviceWarning"))->text(),
                 QStringLiteral("Bound device is missing from the home list."));
        QComboBox *target = m_panel.picker(QStringLiteral("targetRemotePicker"));
        const QString remote = QStringLiteral("Den remote (") + hub::RemoteHubStore::kIp694Kind + u')';
        // The missing device is listed last, after the remotes that exist, and is the current
        // entry.
        QCOMPARE(m_panel.entries(target), (QStringList{"(select remote)", remote, "Missing device (7)"}));
        QCOMPARE(target->currentIndex(), 2);
        test::SectionPanel::choose(target, QStringLiteral("(select remote)"));
        QTRY_COMPARE(stored<DevicePanelButtonComponent>(QStringLiteral("dp"))->targetDeviceId, std::nullopt);
        // A button without a device is not the same as one whose device is gone: once the binding
        // is cleared, the warning disappears.
        QTRY_VERIFY(m_panel.picker(QStringLiteral("targetRemotePicker"))
                    && !m_panel.shown(QStringLiteral("missingDeviceWarning")));
        // Chosen by the stored id and not by the text, with the id's own type, qint64.
        test::SectionPanel::chooseData(m_panel.picker(QStringLiteral("targetRemotePicker")), qint64(31));
        QTRY_COMPARE(stored<DevicePanelButtonComponent>(QStringLiteral("dp"))->targetDeviceId, qint64(31));
    }

    void emptyPopupMenu()
    {
        openMenu({});
        auto *empty = m_panel.shown<QLabel>(QStringLiteral("actionItemsEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("No menu items yet. Add one below, or build from the URL map."));
        QWidget *card = m_panel.shown(QStringLiteral("popupMenuCard"));
        // The popup menu's card offers neither a shape nor a background colour.
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("shapePicker")));
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("backgroundColorRow")));
        auto *add = m_panel.shown<QPushButton>(QStringLiteral("addActionItem"));
        QCOMPARE(add->text(), QStringLiteral("Add action"));
        add->click();
        QTRY_COMPARE(menuItems().size(), 1);
        // The label counts from 1, while the widget names and field keys count from 0: "Menu item
        // 1" is edited in action_pm_label_0.
        QCOMPARE(menuItems().first().label, QStringLiteral("Menu item 1"));
        // The new item has no command, macro, page or device, and "Set variable" is the kind that
        // remains.
        QCOMPARE(ActionItemsEditor::kindForItem(menuItems().first()), ActionItemsEditor::Kind::variableOnly);
        QTRY_VERIFY(cardPicker(0, QStringLiteral("actionType")));
        QCOMPARE(cardPicker(0, QStringLiteral("actionType"))->currentText(), QStringLiteral("Set variable"));
        QCOMPARE(m_panel.field(QStringLiteral("action_pm_label_0"))->text(), QStringLiteral("Menu item 1"));
        QVERIFY(!m_panel.shown(QStringLiteral("actionItemsEmpty")));
    }

    void kindSwitchClearsTheOldField()
    {
        openMenu({actionItem(QStringLiteral("One"), [](LayoutActionItem &i) { i.commandId = QStringLiteral("c1"); })});
        QCOMPARE(cardPicker(0, QStringLiteral("actionType"))->currentText(), QStringLiteral("Run command"));
        test::SectionPanel::choose(cardPicker(0, QStringLiteral("actionType")), QStringLiteral("Run macro"));
        // The old command is dropped as soon as the kind changes, before a macro has been picked,
        // so the item cannot keep running it unseen.
        QTRY_COMPARE(menuItems().first().commandId, std::nullopt);
        QTRY_VERIFY(cardPicker(0, QStringLiteral("actionMacro")));
        QCOMPARE(cardPicker(0, QStringLiteral("actionType"))->currentText(), QStringLiteral("Run macro"));
        test::SectionPanel::choose(cardPicker(0, QStringLiteral("actionType")), QStringLiteral("Run command"));
        QTRY_VERIFY(m_panel.shown<CommandFieldFrame>(QStringLiteral("actionCommand")));
        // Switching back does not bring c1 back; the user has to choose again.
        QCOMPARE(menuItems().first().commandId, std::nullopt);
        QCOMPARE(m_panel.shown<CommandFieldFrame>(QStringLiteral("actionCommand"))->picker()->currentText(),
                 QStringLiteral("(select command)"));
    }

    void openDevicePanelWritesNoIdUntilChosen()
    {
        openMenu({actionItem(QStringLiteral("Panel"))});
        homeList() << homeDevice(31, QStringLiteral("Den remote"), hub::RemoteHubStore::kIp694Kind);
        test::SectionPanel::choose(cardPicker(0, QStringLiteral("actionType")), QStringLiteral("Open device panel"));
        // -1 means that the kind is chosen but no device is yet. It keeps "Open device panel"
        // selected when the card is built again.
        QTRY_COMPARE(menuItems().first().openDeviceId, qint64(-1));
        // The marker lives only in memory; written out, it would read as a real device id.
        QVERIFY(!menuItems().first().toJson().contains("openDeviceId"));
        QTRY_VERIFY(cardPicker(0, QStringLiteral("actionDevice")));
        QCOMPARE(cardPicker(0, QStringLiteral("actionDevice"))->currentText(), QStringLiteral("(select remote)"));
        test::SectionPanel::chooseData(cardPicker(0, QStringLiteral("actionDevice")), qint64(31));
        QTRY_COMPARE(menuItems().first().openDeviceId, qint64(31));
        QCOMPARE(menuItems().first().toJson().value("openDeviceId", qint64(0)), qint64(31));
    }

    void missingDeviceEntry()
    {
        openMenu({actionItem(QStringLiteral("Gone"), [](LayoutActionItem &i) { i.openDeviceId = 42; })});
        QComboBox *device = cardPicker(0, QStringLiteral("actionDevice"));
        QVERIFY(device);
        // An unknown id is shown with its number, so the stored target stays visible and is not
        // mistaken for an empty choice.
        QCOMPARE(device->currentText(), QStringLiteral("Missing device (42)"));
        QCOMPARE(device->itemData(device->currentIndex(), Qt::ForegroundRole).value<QColor>(), kSectionWarningOrange);
    }

    void deletingMovesTextsAndKindChoices()
    {
        openMenu({actionItem(QStringLiteral("A")),
                  actionItem(QStringLiteral("B"), [](LayoutActionItem &i) { i.macroId = QStringLiteral("m1"); }),
                  actionItem(QStringLiteral("C"))});
        // Picked kinds with nothing filled in yet.
        test::SectionPanel::choose(cardPicker(0, QStringLiteral("actionType")), QStringLiteral("Run command"));
        QTRY_VERIFY(cardPicker(0, QStringLiteral("actionType"))
                    && cardPicker(0, QStringLiteral("actionType"))->currentText() == QStringLiteral("Run command"));
        // A kind without a value cannot be worked out from the item, so the editor has to remember
        // it by position. Deleting a card must move these choices along with the items.
        test::SectionPanel::choose(cardPicker(2, QStringLiteral("actionType")), QStringLiteral("Go to page"));
        QTRY_VERIFY(cardPicker(2, QStringLiteral("actionTargetPage")));
        // Typed and not loaded, so the test also covers a field text that has changed since the
        // card was first built.
        test::retype(m_panel.field(QStringLiteral("action_pm_label_1")), QStringLiteral("B typed"));
        QTRY_COMPARE(menuItems().at(1).label, QStringLiteral("B typed"));

        auto *remove = m_panel.shown(QStringLiteral("actionItemCard_0"))->findChild<QToolButton *>(QStringLiteral("removeActionItem"));
        // Reached by Tab like the card's fields.
        QVERIFY(remove->focusPolicy() & Qt::TabFocus);
        QCOMPARE(remove->toolTip(), QStringLiteral("Remove"));
        // Removing A moves B from 1 to 0 and C from 2 to 1; the checks below follow the labels,
        // the fields and the kinds.
        remove->click();
        QTRY_COMPARE(menuItems().size(), 2);
        QCOMPARE(menuItems().at(0).label, QStringLiteral("B typed"));
        QTRY_VERIFY(!m_panel.shown(QStringLiteral("actionItemCard_2")) && cardPicker(1, QStringLiteral("actionType")));
        QCOMPARE(m_panel.field(QStringLiteral("action_pm_label_0"))->text(), QStringLiteral("B typed"));
        QCOMPARE(m_panel.field(QStringLiteral("action_pm_label_1"))->text(), QStringLiteral("C"));
        // The field behind the last position is removed as well; if it were kept, an item added
        // later could start with C's old label.
        QVERIFY(!m_panel.field(QStringLiteral("action_pm_label_2")));
        QCOMPARE(cardPicker(0, QStringLiteral("actionType"))->currentText(), QStringLiteral("Run macro"));
        // C's choice has moved from position 2 to 1, and A's "Run command" has not stayed behind
        // at position 0.
        QCOMPARE(cardPicker(1, QStringLiteral("actionType"))->currentText(), QStringLiteral("Go to page"));
        QCOMPARE(cardPicker(0, QStringLiteral("actionMacro"))->currentData().toString(), QStringLiteral("m1"));
    }

    void macroWinsOverCommand()
    {
        const LayoutActionItem both = actionItem(QStringLiteral("Both"), [](LayoutActionItem &i) {
            i.commandId = QStringLiteral("c1");
            i.macroId = QStringLiteral("m2");
        });
        // An item may hold both ids; the macro then decides which kind is shown.
        QCOMPARE(ActionItemsEditor::kindForItem(both), ActionItemsEditor::Kind::macro);
        openMenu({both});
        QCOMPARE(cardPicker(0, QStringLiteral("actionType"))->currentText(), QStringLiteral("Run macro"));
        QCOMPARE(cardPicker(0, QStringLiteral("actionMacro"))->currentText(), QStringLiteral("Evening"));
    }

    void streamSourceChoices()
    {
        // The harness borrows this panel's fields, and the selected menu "pm" supplies the id in
        // their keys, such as action_pm_label_0.
        openMenu({});
        ActionItemsEditor::Options options;
        options.addButtonLabel = QStringLiteral("Add menu item");
        options.preferredVariableId = QStringLiteral("v_mode");
        options.variableOnlyTypeLabel = QStringLiteral("Switch source");
        options.variableValueChoices = QStringList{"hdmi1", "hdmi2"};
        options.variableValueFieldLabel = QStringLiteral("Source key");
        // Starts with no items, so the first one comes from the add button and takes its variable
        // from the options.
        EditorHarness harness(m_panel.panel(), {}, options);
        harness.show();
        auto *add = harness.editor()->findChild<QPushButton *>(QStringLiteral("addActionItem"));
        QCOMPARE(add->text(), QStringLiteral("Add menu item"));
        add->click();
        // One build came from the constructor and one from the added item.
        QTRY_COMPARE(harness.builds, 2);
        QCOMPARE(harness.items.first().setVariableId, QStringLiteral("v_mode"));
        // Goes through editor() each time, since each change replaces the editor.
        const auto pickIn = [&](const QString &name) { return harness.editor()->findChild<QComboBox *>(name); };
        QCOMPARE(pickIn(QStringLiteral("actionType"))->currentText(), QStringLiteral("Switch source"));
        test::SectionPanel::choose(pickIn(QStringLiteral("actionValueChoice")), QStringLiteral("hdmi2"));
        QTRY_COMPARE(harness.builds, 3);
        QCOMPARE(actionValueText(harness.items.first().setVariableValue), QStringLiteral("hdmi2"));
        // The label was not written by the user, so it takes the name of the chosen source.
        QCOMPARE(harness.items.first().label, QStringLiteral("hdmi2"));
        // The fields outlive the builds with their texts, so the editor has to write the new label
        // and value into them too.
        QCOMPARE(m_panel.field(QStringLiteral("action_pm_label_0"))->text(), QStringLiteral("hdmi2"));
        QCOMPARE(m_panel.field(QStringLiteral("action_pm_varval_0"))->text(), QStringLiteral("hdmi2"));

        // A label of the user's own stays.
        test::retype(m_panel.field(QStringLiteral("action_pm_label_0")), QStringLiteral("Camera"));
        QTRY_COMPARE(harness.items.first().label, QStringLiteral("Camera"));
        // The new label is stored before the delayed rebuild runs. Waiting for one more build
        // makes sure that the pick below goes to the new editor and not to the one about to be
        // deleted.
        const int builds = harness.builds;
        QTRY_VERIFY(harness.builds > builds);
        test::SectionPanel::choose(pickIn(QStringLiteral("actionValueChoice")), QStringLiteral("hdmi1"));
        QTRY_COMPARE(actionValueText(harness.items.first().setVariableValue), QStringLiteral("hdmi1"));
        // "Camera" differs from the old source name hdmi2, so it counts as the user's own and is
        // kept.
        QCOMPARE(harness.items.first().label, QStringLiteral("Camera"));

        // A value outside the map is named.
        test::retype(m_panel.field(QStringLiteral("action_pm_varval_0")), QStringLiteral("sdi"));
        // The typed value is stored although it is not among the choices; the note names it, and
        // nothing is corrected or refused.
        QTRY_COMPARE(actionValueText(harness.items.first().setVariableValue), QStringLiteral("sdi"));
        QTRY_VERIFY(harness.editor()->findChild<QLabel *>(QStringLiteral("actionValueNotInMap")));
        QCOMPARE(harness.editor()->findChild<QLabel *>(QStringLiteral("actionValueNotInMap"))->text(),
                 QStringLiteral("Current value \"sdi\" is not in the URL map."));
    }

    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("id");
        // Two window sizes and four cards make eight rows, named like "pm 800".
        for (const QString &size : QStringList{"800", "1920"})
            for (const QString &id : QStringList{"pm", "pjd", "pj", "dp"})
                QTest::addRow("%s %s", qPrintable(id), qPrintable(size)) << size << id;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, id);
        const QMap<QString, QString> cards{{"pm", "popupMenuCard"},
                                           {"pjd", "pageJumpDropdownCard"},
                                           {"pj", "pageJumpButtonCard"},
                                           {"dp", "devicePanelButtonCard"}};
        const QMap<QString, QString> names{{"pm", "popup_menu"},
                                           {"pjd", "page_jump_dropdown"},
                                           {"pj", "page_jump_button"},
                                           {"dp", "device_panel_button"}};
        // Each picture uses this same layout; the three items show a command, a macro and a page,
        // one kind each.
        m_panel.open(navigationLayout([](Json &components) {
                         test::componentJson(components, "pm")["items"] = LayoutActionItem::listToJson(
                             {actionItem(QStringLiteral("Projector on"),
                                         [](LayoutActionItem &i) { i.commandId = QStringLiteral("c1"); }),
                              actionItem(QStringLiteral("Evening scene"),
                                         [](LayoutActionItem &i) { i.macroId = QStringLiteral("m2"); }),
                              actionItem(QStringLiteral("To page two"),
                                         [](LayoutActionItem &i) { i.targetPageId = QStringLiteral("p2"); })});
                     }),
                     test::sectionWindowSize(size));
        m_panel.select(id, cards.value(id));
        // The name joins the card and the size, for example property_panel_popup_menu_800, so no
        // row overwrites another's picture.
        m_panel.screens(QStringLiteral("property_panel_") + names.value(id) + u'_' + size);
    }
};

QTEST_MAIN(PropertyPanelNavigationTest)
#include "tst_property_panel_navigation.moc"
