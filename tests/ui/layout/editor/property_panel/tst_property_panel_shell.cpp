// The property panel beside a real editing canvas, driven as a user drives
// it: what each kind of selection shows, how fields are refilled or kept
// across rebuilds, the commit-on-blur number fields, z-order, the placeholder
// recovery card, the delete confirmation and the label typography block.
#include "support/component_edit_fixture.h"
#include "ui/widgets/number_field.h"
#include "support/test_env.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/text_fit.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/property_panel_field_help.h"
#include "ui/layout/editor/property_panel/property_panel_help_label.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QGuiApplication>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// A kind outside the panel's dispatch.
class GaugeComponent : public UIComponent
{
public:
    // A fixed id and size are enough here, because the component is handed straight to a
    // standalone panel and is never put in a document.
    GaugeComponent() : UIComponent(QStringLiteral("gauge"), QStringLiteral("gauge1"), 5, 6, 70, 80) {}
    Json toJson() const override { return commonJson(); }
};

// Stands in for the receiver of the panel's edits when there is no host. It accepts each edit and
// only counts it, and the edited component or group is dropped.
class RecordingSink : public EditSink
{
public:
    // The comma expression counts the call first and then returns true, so the caller sees every
    // update as accepted.
    bool componentUpdated(ComponentPtr) override { return ++reports, true; }
    bool componentsUpdated(QList<ComponentPtr>) override { return ++reports, true; }
    bool groupUpdated(ButtonGroup) override { return ++reports, true; }
    int reports = 0;
};

// Collects the object names of the frames that end in "Card". isVisibleTo(body) asks whether a
// card would show once the body does, so a hidden ancestor above the body does not matter, while a
// card hidden inside it is left out. The names come in child order, so a caller that compares them
// with a list has to sort first. The body must not be null.
QStringList cardNames(QWidget *body)
{
    QStringList names;
    for (QFrame *frame : body->findChildren<QFrame *>())
        if (frame->objectName().endsWith(QLatin1String("Card")) && frame->isVisibleTo(body))
            names << frame->objectName();
    return names;
}

} // namespace

// Each test selects through the controller, the canvas or the document, waits for the panel to
// show the result, and then reads it back from the panel, from the stored component or from the
// host's records. The panel builds a new body when its content changes, so widgets are looked up
// again after a change instead of being kept in members.
class PropertyPanelShellTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PropertyPanelHost> m_host;

    // This and the two accessors below dereference m_host without a check, so they may only be
    // used between init() and cleanup().
    test::PropertyPanelHost &host() { return *m_host; }
    PropertyPanel &panel() { return m_host->panel(); }
    EditModeController &controller() { return m_host->controller(); }
    // Returns a copy, which a test can edit freely; nothing changes in the document until the copy
    // goes back through putGroup(). An unknown id yields a default group, not a failure.
    ButtonGroup group(const QString &id)
    {
        for (const ButtonGroup &g : host().document().layout().buttonGroups)
            if (g.id == id)
                return g;
        return {};
    }
    // Searches the body of the moment and treats a hidden widget like a missing one, so null
    // covers both. That lets QTRY_VERIFY(shown(...)) wait across a rebuild, and !shown(...) hold
    // whether the panel hides a card or does not build it. A name that belongs to a widget of a
    // type other than T gives null too.
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        QWidget *body = panel().body();
        T *found = body ? body->findChild<T *>(name) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
    QLineEdit *field(const QString &key) { return panel().lineField(key); }
    // The selection shown, with the window active for typing.
    void showSelected(const QString &id, const QString &fieldName)
    {
        // The field has to exist before the window is activated. Activation matters because Qt
        // gives keyboard focus only within the active window, and the callers go on to check
        // hasFocus() or depend on focus leaving a field.
        controller().selectOnlyComponent(id);
        QTRY_VERIFY(shown<QLineEdit>(fieldName));
        host().activate();
    }

private Q_SLOTS:
    // Runs once, before the first host is built, so all widgets in the tests are created under the
    // same theme.
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        // Qt Test calls init() before every test function and again before every data row, so no
        // selection, typed text or edit carries over from one row to the next.
        m_host = std::make_unique<test::PropertyPanelHost>(test::propertyPanelLayoutText(), QSize(1280, 900));
        m_host->showAndSettle();
    }
    // Destroys the host while the application still runs, and before the next init() builds
    // another.
    void cleanup() { m_host.reset(); }

    void nothingSelectedShowsOnlyTheNote()
    {
        QVERIFY(shown<QLabel>(QStringLiteral("noSelection")));
        QVERIFY(!shown(QStringLiteral("panelHeader")));
        QVERIFY(panel().fieldKeys().isEmpty());
    }

    // The key "text" exists for both the button and the text component. The half typed text must
    // therefore give way to "Hello" when the selected component changes, although the key stays
    // the same.
    void selectingAnotherComponentRefillsAndClearsTheFilters()
    {
        controller().selectOnlyComponent(QStringLiteral("b1"));
        QTRY_COMPARE(panel().fieldText(QStringLiteral("text")), QStringLiteral("Button 0"));
        QCOMPARE(panel().fieldText(QStringLiteral("borderRadius")), shownNumber(4.0, 1));
        panel().commandFilter()->setText(QStringLiteral("tcp"));
        panel().macroFilter()->setText(QStringLiteral("timer"));
        field(QStringLiteral("text"))->setText(QStringLiteral("half typed"));

        controller().selectOnlyComponent(QStringLiteral("txt"));
        QTRY_COMPARE(panel().fieldText(QStringLiteral("text")), QStringLiteral("Hello"));
        QCOMPARE(panel().fieldText(QStringLiteral("text_fontSize")), QStringLiteral("14"));
        QCOMPARE(panel().fieldText(QStringLiteral("x")), QStringLiteral("300"));
        // The text component has no such field, and lineField() must give null for it instead of
        // the field of the button shown before.
        QVERIFY(!field(QStringLiteral("borderRadius")));
        QVERIFY(panel().commandFilter()->text().isEmpty());
        QVERIFY(panel().macroFilter()->text().isEmpty());
    }

    void draggingTheSelectedComponentUpdatesItsPositionOnly()
    {
        controller().selectOnlyComponent(QStringLiteral("sl"));
        QTRY_VERIFY(field(QStringLiteral("slider_label")));
        QCOMPARE(panel().fieldText(QStringLiteral("x")), QStringLiteral("0"));
        // Typed but not committed, so it lives only in the field. If the drag refilled the whole
        // panel instead of the position, the check at the end would find the stored label.
        field(QStringLiteral("slider_label"))->setText(QStringLiteral("Typed label"));

        host().canvasHost().drag(QPointF(150, 428), QPointF(200, 458));
        // However many moves the drag is made of, it must reach the document as one commit.
        QTRY_COMPARE(host().canvasHost().commits.size(), 1);
        const ComponentPtr moved = host().stored(QStringLiteral("sl"));
        // The exact landing point is left open: the slider only has to have left x 0 and y 400.
        // The fields are then compared with what was stored, rounded to whole numbers as the panel
        // shows them.
        QVERIFY(moved->x > 0 && moved->y > 400);
        QTRY_COMPARE(panel().fieldText(QStringLiteral("x")), QString::number(moved->x, 'f', 0));
        QCOMPARE(panel().fieldText(QStringLiteral("y")), QString::number(moved->y, 'f', 0));
        QCOMPARE(panel().fieldText(QStringLiteral("slider_label")), QStringLiteral("Typed label"));
    }

    // A new version of the selected slider, stream or image from outside the
    // panel (an agent, an undo): the slider's fields follow it except its
    // label; a stream's and an image's fields follow only where the user has
    // not typed; a change outside their configuration writes nothing.
    void kindFieldsFollowANewVersion_data()
    {
        // Each row names the component, a field to type in before the outside change, the text
        // typed there, and what the fields must read after the change.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("typedKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected"); // key=text
        // The slider's typed minimum of 7 is overwritten by the outside 5, but its label stays
        // "Typed" although the new version brings "From outside".
        QTest::newRow("slider") << "sl" << "slider_min" << "7"
                                << QStringList{"slider_min=5", "slider_max=200", "slider_label=Typed",
                                               "slider_levels=a|b"};
        // Only the options were typed, so they stay while the other two fields follow: 16.0 / 9 is
        // shown with four decimals as 1.7778, and the appended address becomes a second line
        // written as value|address.
        QTest::newRow("stream, typed options stay") << "st" << "rtsp_mpvOptions" << "my opts"
                                                   << QStringList{"rtsp_mpvOptions=my opts", "rtsp_aspectRatio=1.7778",
                                                                  "rtsp_streamUrlByValue=0|rtsp://10.0.0.1/s\n1|rtsp://10.0.0.2/s"};
        // The new version differs only in its tap actions, so the typed ratio stays 2 and the
        // untouched options stay empty.
        QTest::newRow("stream, tap actions only") << "st" << "rtsp_aspectRatio" << "2"
                                                 << QStringList{"rtsp_aspectRatio=2", "rtsp_mpvOptions="};
        // The typed scale stays 3 while the address, which was not typed in, moves to the new
        // picture.
        QTest::newRow("image") << "img" << "img_scale" << "3"
                               << QStringList{"img_url=images/c.png", "img_scale=3"};
        QTest::newRow("image, typed address stays") << "img" << "img_url" << "https://typed"
                                                   << QStringList{"img_url=https://typed"};
    }

    void kindFieldsFollowANewVersion()
    {
        QFETCH(QString, id);
        QFETCH(QString, typedKey);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        controller().selectOnlyComponent(id);
        QTRY_VERIFY(panel().fieldKeys().contains(typedKey));
        // The label is typed in addition to the row's own key, since it is the one slider field
        // expected to survive.
        if (id == QLatin1String("sl"))
            panel().lineField(QStringLiteral("slider_label"))->setText(QStringLiteral("Typed"));
        // lineField() gives null for a key whose field takes several lines, and that field is then
        // reached through textField().
        if (QLineEdit *line = panel().lineField(typedKey))
            line->setText(typed);
        else
            panel().textField(typedKey)->setPlainText(typed);

        // The change names the page and the component it touches, and goes straight to the
        // document, past the panel, as an edit from elsewhere would.
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = QStringLiteral("p1");
        change.componentIds = {id};
        host().document().edit(change, [&](LayoutModel &model) {
            for (ComponentPtr &c : model.getPageById(QStringLiteral("p1"))->components) {
                if (c->id != id)
                    continue;
                if (auto *slider = dynamic_cast<SliderComponent *>(c.get())) {
                    // The component is copied, changed and swapped in, not altered in place.
                    // Whoever still holds the old pointer keeps the old values, so the old and the
                    // new version can be told apart. The stream and image branches do the same.
                    auto next = std::make_shared<SliderComponent>(*slider);
                    next->min = 5;
                    next->max = 200;
                    next->label = QStringLiteral("From outside");
                    next->levels = {QStringLiteral("a"), QStringLiteral("b")};
                    c = next;
                } else if (auto *stream = dynamic_cast<RTSPComponent *>(c.get())) {
                    auto next = std::make_shared<RTSPComponent>(*stream);
                    // The row is recognised by its name, so this text must stay the same as the
                    // one in the data function; otherwise the row would get the full change of the
                    // branch below.
                    if (QTest::currentDataTag() == QLatin1String("stream, tap actions only")) {
                        next->tapActions = {LayoutActionItem(QStringLiteral("Camera 2"))};
                    } else {
                        next->mpvOptions = QStringLiteral("--profile=low-latency");
                        next->aspectRatio = 16.0 / 9;
                        // Appends to the addresses the layout already has, which is why the row
                        // expects the entry for 0 first and this one after it.
                        next->streamUrlByValue << qMakePair(QStringLiteral("1"), QStringLiteral("rtsp://10.0.0.2/s"));
                    }
                    c = next;
                } else if (auto *image = dynamic_cast<ImageComponent *>(c.get())) {
                    auto next = std::make_shared<ImageComponent>(*image);
                    next->imagePath = QStringLiteral("images/c.png");
                    next->imageSource = ImageSource::asset;
                    c = next;
                }
            }
        });
        // The comparisons below do not retry, and a retry would not help with texts that must
        // stay: they would match at once, before a late refill could spoil them. So pending work
        // is delivered first.
        test::deliverPending();
        for (const QString &entry : expected) {
            // The entry is split at its first equals sign only; later ones belong to the text.
            // "rtsp_mpvOptions=" gives an empty expected text.
            const QString key = entry.section(u'=', 0, 0);
            // A number as the user's locale writes it; other text as it is.
            const QString text = entry.section(u'=', 1);
            static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
            QCOMPARE(panel().fieldText(key), number.match(text).hasMatch() ? test::inLocaleWriting(text) : text);
        }
    }

    void aWholeGroupsFieldsFollowADrag()
    {
        // A press on a member selects its whole group.
        host().canvasHost().click(QPointF(60, 40));
        QTRY_VERIFY(shown(QStringLiteral("groupIdCard")));
        QCOMPARE(panel().fieldText(QStringLiteral("group_x")), QStringLiteral("10"));
        QCOMPARE(panel().fieldText(QStringLiteral("group_width")), QStringLiteral("210"));
        QVERIFY(shown<QToolButton>(QStringLiteral("deleteButton")));
        QCOMPARE(shown<QToolButton>(QStringLiteral("deleteButton"))->toolTip(), QStringLiteral("Delete group"));
        QVERIFY(!shown(QStringLiteral("selectionChip")));

        host().canvasHost().drag(QPointF(60, 40), QPointF(100, 90));
        const ComponentPtr b1 = host().stored(QStringLiteral("b1"));
        QVERIFY(b1->x > 10 && b1->y > 20);
        // b1 lies at the group's top left corner, so its stored position is also the group's. The
        // size must stay 210 by 40, since a drag moves all members together.
        QTRY_COMPARE(panel().fieldText(QStringLiteral("group_x")), QString::number(b1->x, 'f', 0));
        QCOMPARE(panel().fieldText(QStringLiteral("group_y")), QString::number(b1->y, 'f', 0));
        QCOMPARE(panel().fieldText(QStringLiteral("group_width")), QStringLiteral("210"));
        QCOMPARE(panel().fieldText(QStringLiteral("group_height")), QStringLiteral("40"));
    }

    void aMemberInItsGroup_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("banner");
        QTest::newRow("a button of a button group") << "b1" << "Editing individual button in group";
        QTest::newRow("a labelled dropdown of its group") << "dwl" << "Editing individual dropdown button in group";
        // An empty banner text marks the row in which neither the banner nor the position card may
        // appear.
        QTest::newRow("a dropdown in a button group shows nothing") << "dd" << "";
    }
    void aMemberInItsGroup()
    {
        QFETCH(QString, member);
        QFETCH(QString, banner);
        ButtonGroup g = group(member == u"dwl" ? QStringLiteral("gd") : QStringLiteral("g"));
        // The dropdown is added to the button group for this row, so that a member's kind and its
        // group's kind do not match.
        if (member == u"dd")
            g.componentIds << QStringLiteral("dd");
        if (member == u"dwl")
            g.childType = GroupChildType::dropdownWithLabel;
        // The document gets the edited group before the controller selects in it, so both work
        // with the same members and child type.
        host().document().putGroup(g);
        controller().selectSingleInGroup(member, g);
        QTRY_VERIFY(shown(QStringLiteral("componentIdCard")));
        // The component's id card is already shown at this point, so a missing banner means it was
        // left out and not that the panel is still building. There is no way back to the group to
        // test here, hence the early return.
        if (banner.isEmpty()) {
            QVERIFY(!shown(QStringLiteral("memberBanner")));
            QVERIFY(!shown(QStringLiteral("positionCard")));
            return;
        }
        QCOMPARE(shown<QLabel>(QStringLiteral("memberBannerText"))->text(), banner);
        QVERIFY(shown(QStringLiteral("positionCard")));
        QVERIFY(!shown(QStringLiteral("zOrderCard")));
        // The chip counts the members of the group, not the single component being edited: with b1
        // and b2 in the group it reads "2 selected". A group of one is not checked for a chip.
        if (g.componentIds.size() > 1)
            QCOMPARE(shown<QLabel>(QStringLiteral("selectionChip"))->text(),
                     QString::number(g.componentIds.size()) + QStringLiteral(" selected"));

        QTest::mouseClick(shown<QPushButton>(QStringLiteral("backToGroup")), Qt::LeftButton);
        QTRY_VERIFY(shown(QStringLiteral("groupIdCard")));
        QVERIFY(!shown(QStringLiteral("memberBanner")));
        QCOMPARE(controller().selectedGroupId(), std::optional<QString>(g.id));
    }

    // Typed text survives a rebuild as long as the component and its group membership stay the
    // same, and is dropped once the membership changes. The test goes through both cases with the
    // same typed 999.
    void aFlippedMembershipRefillsTheFields()
    {
        controller().selectSingleInGroup(QStringLiteral("b1"), group(QStringLiteral("g")));
        QTRY_COMPARE(panel().lastGroupMemberIds(), std::optional<QStringList>(QStringList{"b1", "b2"}));
        field(QStringLiteral("x"))->setText(QStringLiteral("999"));
        // Same component, same group: a rebuild alone keeps the typed text.
        const QPointer<QWidget> before = panel().body();
        // A metadata value has nothing to do with b1, so it makes the panel rebuild without a
        // reason to refill.
        host().document().setMetadataValue(QStringLiteral("note"), Json("x"));
        // A new body proves that the rebuild has happened; without this wait the typed text would
        // be compared in the old field. The QPointer turns null when the old body is deleted, so a
        // new body at the same address is not taken for it.
        QTRY_VERIFY(panel().body() != before);
        QCOMPARE(panel().fieldText(QStringLiteral("x")), QStringLiteral("999"));

        ButtonGroup g = group(QStringLiteral("g"));
        // b1 leaves the group but stays selected. The document and the controller are both told,
        // and x goes back from the typed 999 to the stored 10.
        g.componentIds = {QStringLiteral("b2")};
        host().document().putGroup(g);
        controller().refreshSelectedGroup(g);
        QTRY_COMPARE(panel().fieldText(QStringLiteral("x")), QStringLiteral("10"));
    }

    void positionFieldsCommitOnEnterAndOnAClickElsewhere()
    {
        showSelected(QStringLiteral("sl"), QStringLiteral("field_x"));
        QLineEdit *x = field(QStringLiteral("x"));
        test::retype(x, QStringLiteral("abc"));
        // Return tries to commit, but "abc" is no number, so no report may reach the sink.
        QTest::keyClick(x, Qt::Key_Return);
        QVERIFY(host().sink().reports.isEmpty());

        test::retype(x, QStringLiteral("120"));
        // Typing alone must not send anything; the value leaves the field on Enter or when the
        // focus goes.
        QVERIFY(host().sink().reports.isEmpty());
        // The point near the card's corner is meant to hit the card itself and not a field in it,
        // so the click only takes the focus away from x and thereby commits 120.
        QTest::mouseClick(shown(QStringLiteral("sizeCard")), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_COMPARE(host().stored(QStringLiteral("sl"))->x, 120.0);
        QCOMPARE(host().stored(QStringLiteral("sl"))->y, 400.0);
        QVERIFY(!x->hasFocus());
        QTRY_COMPARE(panel().fieldText(QStringLiteral("x")), QStringLiteral("120"));
    }

    void tabWalksTheFieldsInOrder()
    {
        showSelected(QStringLiteral("sl"), QStringLiteral("field_x"));
        field(QStringLiteral("x"))->setFocus();
        QTRY_VERIFY(field(QStringLiteral("x"))->hasFocus());
        for (const QString &key : QStringList{"y", "width", "height"}) {
            // The key goes to whatever has the focus at that moment, not to a fixed field, so each
            // step starts where the previous Tab really ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY2(field(key)->hasFocus(), qPrintable(key));
        }
    }

    void aLockedImageFollowsItsRatio()
    {
        showSelected(QStringLiteral("img"), QStringLiteral("field_height"));
        QLineEdit *height = field(QStringLiteral("height"));
        test::retype(height, QStringLiteral("10"));
        QTest::keyClick(height, Qt::Key_Tab);
        // The typed height of 10 is not stored as it is: the image ends at 40 by 20, twice as wide
        // as high. The width field must show the 40 as well, although nobody typed there.
        QTRY_COMPARE(host().stored(QStringLiteral("img"))->height, 20.0);
        QCOMPARE(host().stored(QStringLiteral("img"))->width, 40.0);
        QTRY_COMPARE(panel().fieldText(QStringLiteral("width")), QStringLiteral("40"));
    }

    void bringToFrontLiftsTheSelectionAboveThePage()
    {
        // Gives b1 a z-index of its own before the lift. Afterwards all three components share the
        // value 10, so the lift sets one common index and does not keep the differences between
        // them.
        host().document().updateComponent(QStringLiteral("p1"), QStringLiteral("b1"),
                                          [](UIComponent &c) { c.zIndex = 1; });
        controller().selectMultiple({QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("sl")});
        QTRY_VERIFY(shown(QStringLiteral("alignmentCard")));
        QCOMPARE(shown<QLabel>(QStringLiteral("selectionChip"))->text(), QStringLiteral("3 selected"));
        QTest::mouseClick(shown<QPushButton>(QStringLiteral("bringToFront")), Qt::LeftButton);
        // QCOMPARE needs both sides to have the same type, hence the qint64 around the 10.
        for (const QString &id : QStringList{"b1", "b2", "sl"})
            QTRY_COMPARE(host().stored(id)->zIndex, qint64(10));
    }

    void alignLeftActsOnTheSelection()
    {
        controller().selectMultiple({QStringLiteral("sl"), QStringLiteral("txt2")});
        QTRY_VERIFY(shown(QStringLiteral("alignmentCard")));
        QTest::mouseClick(shown<QPushButton>(QStringLiteral("align_Left")), Qt::LeftButton);
        // The slider at x 0 is the leftmost of the two, so the text moves to it.
        QTRY_COMPARE(host().stored(QStringLiteral("txt2"))->x, 0.0);
        // Three are needed to distribute: two send nothing.
        const int before = int(host().sink().reports.size());
        QTest::mouseClick(shown<QPushButton>(QStringLiteral("align_DistributeH")), Qt::LeftButton);
        QCOMPARE(int(host().sink().reports.size()), before);
    }

    void aPlaceholderIsReplacedKeepingItsPlace()
    {
        controller().selectOnlyComponent(QStringLiteral("ph"));
        QTRY_VERIFY(shown(QStringLiteral("placeholderCard")));
        QCOMPARE(shown<QLabel>(QStringLiteral("originalType"))->text(), QStringLiteral("Original type: hologram"));
        QVERIFY(shown<QLabel>(QStringLiteral("parseError")));

        QTest::mouseClick(shown<QPushButton>(QStringLiteral("copyPreservedJson")), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        // The line break and the two spaces check that the JSON is copied in indented form, and
        // the next check that a key of the unknown kind is kept with its value.
        QVERIFY2(copied.contains(QStringLiteral("\n  \"type\": \"hologram\"")), qPrintable(copied));
        QVERIFY(copied.contains(QStringLiteral("\"beam\": 3")));

        auto *kinds = shown<QComboBox>(QStringLiteral("replaceWith"));
        // Nothing is chosen at first, so the list does not suggest a replacement and picking any
        // entry, even the first, is a change.
        QCOMPARE(kinds->currentIndex(), -1);
        QCOMPARE(kinds->count(), 13);
        // The entry is clicked in the open list because setting the index from code does not emit
        // activated(), the signal for a choice made by the user.
        kinds->showPopup();
        QAbstractItemView *view = kinds->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex slider = view->model()->index(kinds->findText(QStringLiteral("Slider")), 0);
        // An entry below the visible part of the list has a rectangle outside the viewport, and a
        // click there would miss it.
        view->scrollTo(slider);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(slider).center());
        QTRY_COMPARE(host().stored(QStringLiteral("ph"))->type, QStringLiteral("slider"));
        const ComponentPtr replaced = host().stored(QStringLiteral("ph"));
        // The new slider takes over the id as well as the position and size of the placeholder,
        // here 120 by 60 at 40, 700.
        QCOMPARE(QList<double>({replaced->x, replaced->y, replaced->width, replaced->height}),
                 QList<double>({40, 700, 120, 60}));
        QTRY_VERIFY(!shown(QStringLiteral("placeholderCard")));
    }

    void aKindOutsideTheDispatchShowsTheCommonCardsOnly()
    {
        // The config holds a plain pointer to the sink. Declared before the panel, the sink is
        // destroyed after it and stays valid for the panel's whole life.
        RecordingSink sink;
        PropertyPanelConfig config;
        config.selectedComponent = std::make_shared<GaugeComponent>();
        config.selectedComponents = {config.selectedComponent};
        config.pageComponents = {config.selectedComponent};
        config.selectionCount = 1;
        config.edits = &sink;
        PropertyPanel standalone(config);
        standalone.resize(PropertyPanel::kWidth, 600);
        standalone.show();
        QTRY_VERIFY(standalone.body() && standalone.body()->isVisible());
        QStringList cards = cardNames(standalone.body());
        cards.sort();
        QCOMPARE(cards, QStringList({"componentIdCard", "positionCard", "sizeCard", "zOrderCard"}));
        // The four are x, y, width and height from the position and size cards; a kind the panel
        // does not know adds no field of its own.
        QCOMPARE(standalone.fieldKeys().size(), 4);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("a button without text, cancelled") << "b2" << "Button" << false;
        // The dialog calls this component "text", after its kind, and not "Hello", which is what
        // it displays.
        QTest::newRow("a text, cancelled") << "txt" << "text" << false;
        QTest::newRow("a slider, deleted") << "sl" << "slider" << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        if (id == u"b2")
            host().document().updateComponent(QStringLiteral("p1"), id, [](UIComponent &c) {
                // The cast relies on b2 being a button, which is why only that row gets here.
                // Resetting the optional leaves the button with no text at all, which differs from
                // an empty one.
                static_cast<ButtonComponent &>(c).text.reset();
            });
        controller().selectOnlyComponent(id);
        QTRY_VERIFY(shown<QToolButton>(QStringLiteral("deleteButton")));
        QCOMPARE(shown<QToolButton>(QStringLiteral("deleteButton"))->toolTip(), QStringLiteral("Delete component"));
        QTest::mouseClick(shown<QToolButton>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("deleteComponentDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete Component"));
        // The message is three paragraphs with a blank line between them, so splitting at the
        // blank lines compares each sentence by itself.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text().split(QStringLiteral("\n\n")),
                 QStringList({QStringLiteral("Are you sure you want to delete this ") + name + u'?',
                              QStringLiteral("This will permanently remove it from the canvas."),
                              QStringLiteral("Commands associated with this component will be preserved and can be "
                                             "reused later.")}));
        KELZO_VERIFY_TEXT_FITS(dialog);
        // The pointer turns null only when the dialog is deleted, so the wait below covers its
        // destruction and not just its closing.
        QPointer<QDialog> watch(dialog);
        test::click(dialog, confirm ? QStringLiteral("deleteButton") : QStringLiteral("cancelButton"));
        QTRY_VERIFY(!watch);
        QCOMPARE(host().deleteComponentRequests, confirm ? QStringList{id} : QStringList{});
        // The component is still stored even after a confirmed delete: the panel only passes on
        // the request, which the host records, and does not remove anything itself.
        QVERIFY(host().stored(id));
    }

    void fontSizeSendsOnlyWhatItAccepts_data()
    {
        // Typed after selecting all and erasing it, which sends the clear;
        // then one change per key.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("empty clears") << "" << QStringList{"clear"};
        QTest::newRow("zero sends nothing") << "0" << QStringList{"clear"};
        QTest::newRow("not a number sends nothing") << "big" << QStringList{"clear"};
        // The keys give "1", "12", "12." and "12.5". The third still reads as 12, so 12 is sent
        // twice.
        QTest::newRow("a decimal size") << "12.5" << QStringList{"clear", "1", "12", "12", "12.5"};
    }
    void fontSizeSendsOnlyWhatItAccepts()
    {
        QFETCH(QString, typed);
        controller().selectOnlyComponent(QStringLiteral("b1"));
        QTRY_VERIFY(field(QStringLiteral("x")));
        QStringList sent;
        PropertyPanel::TypographyOptions options;
        options.fontSizeKey = QStringLiteral("btn_fontSize_b1");
        options.fontSize = 16;
        options.onTypographyChanged = [&](const PropertyPanel::TypographyChange &change) {
            // A change that carries neither a clear nor a size is recorded as -1, which no row
            // expects, so it would fail the comparison instead of passing unnoticed.
            sent << (change.clearFontSize ? QStringLiteral("clear") : QString::number(change.fontSize.value_or(-1)));
        };
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(panel().buildLabelTypographyControls(options));
        window.show();
        // The controls sit in a window of their own, yet the field is found through the panel,
        // because building them registers the field there under its key.
        QLineEdit *size = field(QStringLiteral("btn_fontSize_b1"));
        QTRY_VERIFY(size && size->isVisible());
        QCOMPARE(size->text(), QStringLiteral("16"));
        test::retype(size, typed);
        QTEST(sent, "sent");
        KELZO_VERIFY_TEXT_FITS(&window);
    }

    void colourRowsAndHelp()
    {
        controller().selectOnlyComponent(QStringLiteral("b1"));
        QTRY_VERIFY(field(QStringLiteral("x")));
        PropertyPanel::TypographyOptions options;
        options.fontSizeKey = QStringLiteral("btn_fontSize_b1");
        options.labelOutline = true;
        // The outline row is given a way to clear but no colour. It must still leave out its clear
        // button, as there is nothing to clear.
        options.onClearOutlineColor = [] {};
        std::optional<QColor> picked;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(panel().buildLabelTypographyControls(options));
        column->addWidget(panel().buildColorRow(QStringLiteral("Background"), QColor(255, 0, 0, 128),
                                                [&](const QColor &color) { picked = color; }, [] {}));
        column->addWidget(new PropertyPanelHelpLabel(QStringLiteral("Image"), QStringLiteral("Image source"),
                                                     QStringLiteral("Where the picture comes from.")));
        window.show();
        QTRY_VERIFY(window.isVisible());
        // The order follows the order of building: the outline swatch from the typography block
        // comes first, the background swatch second.
        const QList<ColorSwatchButton *> swatches = window.findChildren<ColorSwatchButton *>();
        QCOMPARE(swatches.size(), 2);
        // An outline colour that is not set shows black and offers no clear.
        QCOMPARE(swatches[0]->accessibleName(), QStringLiteral("Outline color"));
        QCOMPARE(swatches[0]->color(), QColor(Qt::black));
        // The one clear button belongs to the background row, which has a colour set.
        QCOMPARE(window.findChildren<QToolButton *>(QStringLiteral("clearColor")).size(), 1);
        test::saveScreenshot(&window, QStringLiteral("property_panel_shared_controls"));
        KELZO_VERIFY_TEXT_FITS(&window);

        QTest::mouseClick(swatches[1], Qt::LeftButton);
        auto *picker = test::shownWindow<LayoutColorPickerDialog>();
        QVERIFY(picker);
        // The dialog must open with the half transparent alpha of the swatch; losing it would make
        // the colour opaque on OK.
        QCOMPARE(picker->selectedColor().alpha(), 128);
        picker->okButton()->click();
        // The optional stays empty until the callback runs, so this waits for the call itself,
        // even though OK returns the colour unchanged.
        QTRY_VERIFY(picked);
        QCOMPARE(picked->red(), 255);

        QTest::mouseClick(window.findChild<PropertyPanelFieldHelp *>(), Qt::LeftButton);
        QDialog *help = test::shownWindow<QDialog>(QStringLiteral("fieldHelpDialog"));
        QVERIFY(help);
        QCOMPARE(help->windowTitle(), QStringLiteral("Image source"));
        QCOMPARE(help->findChild<QLabel *>(QStringLiteral("helpBody"))->text(),
                 QStringLiteral("Where the picture comes from."));
        QVERIFY(help->findChild<QScrollArea *>()->maximumWidth() <= 420);
        KELZO_VERIFY_TEXT_FITS(help);
        QPointer<QDialog> watch(help);
        test::click(help, QStringLiteral("closeButton"));
        QTRY_VERIFY(!watch);
    }
};

// Creates the application object that qApp refers to in initTestCase(), then runs the private
// slots. The include after it is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(PropertyPanelShellTest)
#include "tst_property_panel_shell.moc"
