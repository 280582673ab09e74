#pragma once

// A layout page in edit mode as the device page shows it: the layout stored
// in a layout device's record and opened as its document, the device's own
// command "Power" (id "tcp_Power"), and the operation page of p1 in a window
// of the given size, which shows the editor screen. Counts the document's
// notices and the timer-macro rebuilds the page asks for.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_editor_services.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/text_component.h"
#include "support/sandbox.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_editor_collapsible_sidebar.h"
#include "ui/layout/editor/palette_entry.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/layout_page_clipboard_actions.h"
#include "ui/layout/page/layout_page_command_edits.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/page/layout_page_group_actions.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace kelzo::test {

// Page p1: the row group g1 "Row" of b1, b2, b3 (80 × 40, 10 apart at
// y 20); the buttons b4 "Four" (own variable v_b4) and b5 "Five"; the text
// t1; the button n1, which group g2 "Split" shares with f1 on page p2 (each
// with its own variable v_n1, v_f1; g2's shared variable v_g2). The
// layout's command "tcp_Power" carries the id of the device's own.
inline QString editorLayoutText()
{
    using namespace layout;
    LayoutModel model = LayoutModel::empty();
    const PagePtr page = model.pages.first();
    page->id = QStringLiteral("p1");
    page->name = QStringLiteral("Main");
    auto second = std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Second"));
    model.pages.append(second);
    const auto button = [](const char *id, const char *text, double x, double y, double w = 80, double h = 40) {
        return std::make_shared<ButtonComponent>(QString::fromLatin1(id), QString::fromLatin1(text), x, y, w, h);
    };
    page->components << button("b1", "One", 20, 20) << button("b2", "Two", 110, 20) << button("b3", "Three", 200, 20);
    auto b4 = button("b4", "Four", 40, 200, 120, 60);
    b4->variableId = QStringLiteral("v_b4");
    page->components << b4 << button("b5", "Five", 200, 200, 120, 60);
    page->components << std::make_shared<TextComponent>(QStringLiteral("t1"), QStringLiteral("Hello"), 400, 40, 160, 40);
    auto n1 = button("n1", "Near", 400, 200);
    n1->variableId = QStringLiteral("v_n1");
    page->components << n1;
    auto f1 = button("f1", "Far", 20, 20);
    f1->variableId = QStringLiteral("v_f1");
    second->components << f1;

    ButtonGroup row;
    row.id = QStringLiteral("g1");
    row.name = QStringLiteral("Row");
    row.componentIds = {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")};
    model.addGroup(row);
    ButtonGroup split;
    split.id = QStringLiteral("g2");
    split.name = QStringLiteral("Split");
    split.componentIds = {QStringLiteral("n1"), QStringLiteral("f1")};
    split.sharedVariableId = QStringLiteral("v_g2");
    model.addGroup(split);
    for (const auto &[id, component, pageId] :
         {std::tuple{"v_b4", "b4", "p1"}, std::tuple{"v_n1", "n1", "p1"}, std::tuple{"v_f1", "f1", "p2"}})
        model.variables << std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id),
                                                            VariableType::string, Json("0"),
                                                            QString::fromLatin1(pageId), QString::fromLatin1(component));
    model.variables << std::make_shared<LayoutVariable>(QStringLiteral("v_g2"), QStringLiteral("Shared"),
                                                        VariableType::string, Json("0"));
    model.commands << LayoutCommand::custom(QStringLiteral("tcp_Power"), QStringLiteral("Power (layout)"), Protocol::tcp,
                                            QStringLiteral("LAYOUT"), PayloadFormat::string,
                                            QStringLiteral("10.0.0.5"), 4000);
    return toJsonText(model.toJson());
}

class LayoutEditorHost
{
public:
    explicit LayoutEditorHost(QSize size, const QString &layoutText = editorLayoutText())
    {
        using namespace layout;
        applyTheme(*qApp);
        AppContext &context = m_sandbox.context();
        waitTask(context.devices().initDatabase());
        const QList<DeviceItem> stored =
            waitTask(context.devices().insertDevices({layoutRecord(-1, QStringLiteral("Editor"), layoutText)}));
        m_document = context.layoutDocuments().open(stored.first().id.get());
        m_document->setEditing(true);
        QObject::connect(m_document.get(), &LayoutDocument::changed, &m_listener,
                         [this](const LayoutChange &) { ++notices; });
        QObject::connect(m_document.get(), &LayoutDocument::sessionChanged, &m_listener, [this] {
            if (m_document->isDirty())
                ++dirtyTurns;
        });
        auto device = std::make_shared<Device>(context);
        device->item = stored.first();
        device->tcp = Json{{"Power", "PWR"}};

        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("layoutEditorWindow"));
        window->resize(size);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        LayoutOperationPage::Inputs inputs;
        inputs.deviceId = stored.first().id.get();
        inputs.pageId = QStringLiteral("p1");
        inputs.device = device;
        inputs.enterEditMode = [this] {
            ++editModeRequests;
            m_page->setEditing(true);
        };
        inputs.rebuildScheduledMacros = [this] { ++timerRebuilds; };
        m_page = new LayoutOperationPage(context, m_document, inputs, true, window.get());
        column->addWidget(m_page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(editor() && editor()->canvas() && editor()->canvas()->visibleComponentIds().has_value());
    }
    ~LayoutEditorHost()
    {
        // Dialogs left open go before the page they ask for.
        for (QDialog *dialog : dialogs())
            delete dialog;
        window.reset();
    }

    AppContext &context() { return m_sandbox.context(); }
    layout::LayoutDocument &document() { return *m_document; }
    layout::LayoutOperationPage &page() { return *m_page; }
    layout::LayoutPageEditor *editor() const { return m_page ? m_page->editor() : nullptr; }
    layout::EditModeController &controller() { return *m_page->editController(); }
    layout::LayoutClipboard &clipboard() { return context().layoutEditor().clipboard(); }
    layout::PropertyPanel &panel() { return *editor()->panel(); }

    layout::PagePtr shown() const { return m_document->layout().getPageById(QStringLiteral("p1")); }
    layout::ComponentPtr stored(const QString &id) const
    {
        for (const layout::PagePtr &page : m_document->layout().pages)
            for (const layout::ComponentPtr &component : page->components)
                if (component->id == id)
                    return component;
        return nullptr;
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const layout::ComponentPtr &component : shown()->components)
            ids << component->id;
        return ids;
    }
    const layout::ButtonGroup *group(const QString &id) const
    {
        for (const layout::ButtonGroup &group : m_document->layout().buttonGroups)
            if (group.id == id)
                return &group;
        return nullptr;
    }
    bool hasVariable(const QString &id) const
    {
        for (const auto &variable : m_document->layout().variables)
            if (variable->id == id)
                return true;
        return false;
    }

    // A key as the editor's focus scope gets it from the canvas or another
    // widget of the screen that does not take it.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(editor(), &press);
    }
    // The window active again: the panel's builds may pass activation to a
    // window of their own on the offscreen platform.
    void activate()
    {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void focusCanvas()
    {
        activate();
        editor()->setFocus();
        QTRY_VERIFY(editor()->hasFocus());
    }

    QList<QDialog *> dialogs() const
    {
        QList<QDialog *> open;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                open << dialog;
        return open;
    }
    QDialog *dialog(const QString &name) const
    {
        for (QDialog *open : dialogs())
            if (open->objectName() == name)
                return open;
        return nullptr;
    }
    // Presses the dialog's button ("okButton", "cancelButton") once it shows.
    void answer(const QString &name, const QString &button)
    {
        QTRY_VERIFY2(dialog(name), qPrintable(name));
        auto *press = dialog(name)->findChild<QPushButton *>(button);
        QVERIFY2(press, qPrintable(button));
        press->click();
        QTRY_VERIFY(!dialog(name));
    }

    std::unique_ptr<QWidget> window;
    int notices = 0;
    int dirtyTurns = 0;
    int editModeRequests = 0;
    int timerRebuilds = 0;

private:
    Sandbox m_sandbox;
    std::shared_ptr<layout::LayoutDocument> m_document;
    QObject m_listener;
    QPointer<layout::LayoutOperationPage> m_page;
};

// One step a table row takes on the host.
using EditorStep = std::function<void(LayoutEditorHost &)>;

} // namespace kelzo::test

Q_DECLARE_METATYPE(kelzo::test::EditorStep)
