// A choice in a picker of the property panel (a click in its open list, Down
// on the focused picker, a row of the variable sheet) builds the panel anew;
// the focus stays on the picker in its new build, so the next Escape follows
// the picker's rule (it hands the focus to the canvas) instead of reaching
// the window, where it asks to leave the layout. Run on an X server: the
// offscreen platform hands out no activation, so the focus that went astray
// there went nowhere and the fault did not show.
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

// Page "Main" with the button b1 (a rounded rectangle, no command, no
// variable), page "Second", two commands and a variable.
QString choicesLayout()
{
    LayoutModel layout;
    auto main = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    main->components << std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("One"), 20, 20, 120, 48);
    layout.pages << main << std::make_shared<OperationPage>(QStringLiteral("second"), QStringLiteral("Second"));
    for (const char *id : {"power", "input"})
        layout.commands << LayoutCommand::custom(QLatin1String(id), QLatin1String(id), Protocol::tcp, QStringLiteral("X"),
                                                 PayloadFormat::string, QStringLiteral("127.0.0.1"), 9);
    layout.variables << std::make_shared<LayoutVariable>(QStringLiteral("level"), QStringLiteral("Level"),
                                                         VariableType::string, Json(""));
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

// The text the button b1 holds under the key; empty for none.
QString buttonText(LayoutDevicePage *page, const QString &key)
{
    for (const PagePtr &each : page->document()->layout().pages)
        for (const ComponentPtr &component : each->components)
            if (component->id == QLatin1String("b1")) {
                const Json object = component->toJson();
                const auto at = object.find(key.toStdString());
                return at != object.end() && at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString();
            }
    return QString();
}

QString focusName()
{
    const QWidget *focused = QApplication::focusWidget();
    return focused ? QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ') + focused->objectName()
                   : QStringLiteral("none");
}

} // namespace

class TestLayoutPanelChoiceEscape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapeAfterAChoiceStaysOnTheLayout_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("shape picker, a click in its list") << "shapePicker" << "click" << "shape" << "circle";
        QTest::newRow("command picker, Down") << "commandPicker" << "down" << "commandId" << "power";
        QTest::newRow("variable sheet, a click on a row") << "buttonVariable" << "sheet" << "variableId" << "level";
    }
    void escapeAfterAChoiceStaysOnTheLayout()
    {
        QFETCH(QString, picker);
        QFETCH(QString, how);
        QFETCH(QString, key);
        QFETCH(QString, value);
        DevicePageFixture f(QSize(1280, 800));
        DeviceItem record = test::layoutRecord(96, QStringLiteral("Hall"), choicesLayout());
        waitTask(f.devices().insertDevice(record));
        waitTask(f.devices().getAllDevice());
        auto *page = f.open<LayoutDevicePage>(f.stored(96), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        QVERIFY(waitTask(page->setEditMode(true)));
        // Unsaved edits: Escape reaching the window would ask to leave.
        QVERIFY(page->document()->renamePage(QStringLiteral("second"), QStringLiteral("Renamed")));
        LayoutPageEditor *editor = page->pageView()->editor();
        QVERIFY(editor);
        page->pageView()->editController()->selectOnlyComponent(QStringLiteral("b1"));
        QTRY_VERIFY(editor->panel() && editor->panel()->findChild<QWidget *>(picker));
        QWidget *holder = editor->panel()->findChild<QWidget *>(picker);
        auto *combo = qobject_cast<QComboBox *>(holder) ? qobject_cast<QComboBox *>(holder) : holder->findChild<QComboBox *>();
        auto *variable = qobject_cast<VariablePickerField *>(holder);
        QPointer<QWidget> field = combo ? static_cast<QWidget *>(combo) : variable ? variable->box() : nullptr;
        QVERIFY(field && field->isVisible());
        f.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window()));
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());

        if (how == QLatin1String("click")) {
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
            const QModelIndex circle = combo->model()->index(combo->findText(QStringLiteral("Circle")), 0);
            QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, combo->view()->visualRect(circle).center());
        } else if (how == QLatin1String("down")) {
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            QVERIFY(variable->openSheet());
            QTRY_VERIFY(variable->sheet()->search()->hasFocus());
            auto *row = variable->sheet()->findChild<QPushButton *>(QStringLiteral("variableRow_") + value);
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
        }
        QTRY_COMPARE(buttonText(page, key), value);
        // The picker is built anew, and the focus stays in the panel.
        QTRY_VERIFY(!field);
        QTRY_VERIFY2(QApplication::focusWidget() && editor->panel()->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(focusName()));
        test::settle(f.window());
        QVERIFY2(editor->panel()->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));
        f.screenshot(QStringLiteral("layout_panel_after_choice_") + picker);
        const QString chosen = toJsonText(page->document()->layout().toJson());

        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : QApplication::focusWidget(), Qt::Key_Escape);
        test::settle(f.window());
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<UnsavedLayoutDialog *>(widget) || !widget->isVisible(), "asked to leave");
        QCOMPARE(f.navigator()->depth(), 2);
        QVERIFY(page->isEditing());
        QCOMPARE(toJsonText(page->document()->layout().toJson()), chosen);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->canvas()));
    }
};

QTEST_MAIN(TestLayoutPanelChoiceEscape)
#include "tst_layout_panel_choice_escape.moc"
