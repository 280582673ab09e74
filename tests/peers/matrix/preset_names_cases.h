#pragma once

// The preset names editor as a family's page opens it, case by case: what
// the user types and presses, and what the record, the device and the page
// then hold and say. A family's test hands over its page through
// PresetNamesHost and runs the same table; what it can tell apart (its
// device keeps names or not) the host answers.
#include "peers/matrix/editor_fixture.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/devices/framework/preset_aliases_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace kelzo::test::matrix {

// The texts of the overlay message bars shown since it was made: a bar goes
// again after a few seconds, and a loaded machine may look after that.
class ShownOverlays : public QObject
{
public:
    ShownOverlays() { qApp->installEventFilter(this); }
    const QStringList &texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("overlayMessageBar"))
            if (auto *label = watched->findChild<QLabel *>(QStringLiteral("messageText")))
                m_texts << label->text();
        return false;
    }

private:
    QStringList m_texts;
};

struct PresetNamesCase
{
    // Preset number -> the text typed into its field; "@1" stands for the
    // present name of preset 1.
    QMap<int, QString> typed;
    // Preset number -> the message under its field once typed.
    QMap<int, QString> errors;
    enum class Press { save, resetCancel, resetContinue };
    Press press = Press::save;
};

// The page of one family, as the cases use it.
struct PresetNamesHost
{
    // Runs the page's menu entry; the dialog once it shows, else nullptr.
    std::function<PresetAliasesDialog *()> open;
    // The preset names the record keeps, presets 1 to n; empty when it keeps none.
    std::function<QStringList()> stored;
    // What the device received since `open` (or since the last call): "n=name"
    // per preset renamed; always empty for a device that keeps no names.
    std::function<QStringList()> sent;
    // The names the page shows now, presets 1 to n.
    std::function<QStringList()> shown;
    QString tag;
    QString shot;
};

inline void addPresetNamesCases()
{
    using Press = PresetNamesCase::Press;
    QTest::addColumn<PresetNamesCase>("row");
    QTest::newRow("empty field") << PresetNamesCase{{{2, QString()}}, {{2, QStringLiteral("Preset name is empty.")}}};
    QTest::newRow("spaces only") << PresetNamesCase{{{2, QStringLiteral("   ")}}, {{2, QStringLiteral("Preset name is empty.")}}};
    QTest::newRow("the present name of preset 1")
        << PresetNamesCase{{{2, QStringLiteral("@1")}}, {{2, QStringLiteral("Preset name is duplicated!")}}};
    QTest::newRow("a tab inside") << PresetNamesCase{{{2, QStringLiteral("Sh\tow")}}, {{2, QStringLiteral("Invalid character input.")}}};
    QTest::newRow("a tab at the end") << PresetNamesCase{{{3, QStringLiteral("Show\t")}}, {{3, QStringLiteral("Invalid character input.")}}};
    QTest::newRow("an accented letter")
        << PresetNamesCase{{{2, QStringLiteral("Caf\u00e9")}}, {{2, QStringLiteral("Invalid character input.")}}};
    QTest::newRow("one field wrong of two")
        << PresetNamesCase{{{2, QStringLiteral("Stage")}, {4, QString()}}, {{4, QStringLiteral("Preset name is empty.")}}};
    QTest::newRow("the same new name in two fields") << PresetNamesCase{{{2, QStringLiteral("Stage")}, {3, QStringLiteral("Stage")}}, {}};
    QTest::newRow("its own name kept") << PresetNamesCase{{{1, QStringLiteral("@1")}, {5, QStringLiteral("Lobby")}}, {}};
    QTest::newRow("reset answered Cancel") << PresetNamesCase{{{2, QStringLiteral("Stage")}}, {}, Press::resetCancel};
    QTest::newRow("reset answered Continue") << PresetNamesCase{{{2, QStringLiteral("Stage")}}, {}, Press::resetContinue};
}

inline QStringList presetRenames(const QStringList &before, const QStringList &after)
{
    QStringList renames;
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i) != before.value(i))
            renames << QStringLiteral("%1=%2").arg(i + 1).arg(after.at(i));
    return renames;
}

// Runs one row on the host's page; `keepsNames` says whether its device is sent names.
inline void runPresetNamesCase(const PresetNamesHost &host, const PresetNamesCase &row, bool keepsNames)
{
    using Press = PresetNamesCase::Press;
    ShownOverlays overlays;
    const QStringList before = host.shown();
    QVERIFY(before.size() >= 5);
    const QStringList storedBefore = host.stored();
    PresetAliasesDialog *dialog = host.open();
    QVERIFY(dialog);
    QPointer<PresetAliasesDialog> alive(dialog);
    QCOMPARE(dialog->fields().size(), before.size());
    QVERIFY(dialog->resetButton());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(dialog->fields().at(i)->text(), before.at(i));

    QStringList typed = before;
    for (auto it = row.typed.cbegin(); it != row.typed.cend(); ++it) {
        const QString text = it.value() == QLatin1String("@1") ? before.at(0) : it.value();
        dialog->fields().at(it.key() - 1)->setText(text);
        typed[it.key() - 1] = text.trimmed();
    }
    // Each field says what is wrong with it as soon as it is typed.
    for (int n = 1; n <= before.size(); ++n)
        QCOMPARE(dialog->fieldError(n - 1), row.errors.value(n));
    saveScreenshot(dialog, host.shot + QStringLiteral("_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));

    if (!row.errors.isEmpty()) {
        // Save keeps nothing of a form with a wrong field.
        QVERIFY(!waitTask(dialog->save()));
        QVERIFY(dialog->isVisible());
        QCOMPARE(host.stored(), storedBefore);
        QCOMPARE(host.sent(), QStringList());
        // Mended, the field's message goes at once and the form is kept.
        for (auto it = row.errors.cbegin(); it != row.errors.cend(); ++it) {
            const QString fixed = QStringLiteral("Fixed %1").arg(it.key());
            dialog->fields().at(it.key() - 1)->setText(fixed);
            typed[it.key() - 1] = fixed;
            QCOMPARE(dialog->fieldError(it.key() - 1), QString());
        }
    }

    switch (row.press) {
    case Press::save: {
        QVERIFY2(waitTask(dialog->save()), qPrintable(alive ? alive->problem() : QString()));
        QTRY_VERIFY(!alive || !alive->isVisible());
        QCOMPARE(host.shown(), typed);
        QCOMPARE(host.stored(), typed);
        QCOMPARE(host.sent(), keepsNames ? presetRenames(before, typed) : QStringList());
        QCOMPARE(overlays.texts(), QStringList{QStringLiteral("Preset names saved for ") + host.tag});
        break;
    }
    case Press::resetCancel: {
        auto asking = dialog->reset();
        QVERIFY(answerConfirmation(false));
        QVERIFY(!waitTask(std::move(asking)));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fields().at(1)->text(), typed.at(1));
        QCOMPARE(host.shown(), before);
        QCOMPARE(host.stored(), storedBefore);
        QCOMPARE(host.sent(), QStringList());
        dialog->reject();
        break;
    }
    case Press::resetContinue: {
        QStringList defaults;
        for (int n = 1; n <= before.size(); ++n)
            defaults << QStringLiteral("Preset%1").arg(n);
        auto asking = dialog->reset();
        QVERIFY(answerConfirmation(true));
        QVERIFY(waitTask(std::move(asking)));
        QTRY_VERIFY(!alive || !alive->isVisible());
        QCOMPARE(host.shown(), defaults);
        // The record keeps no names of its own: its preset map is empty.
        QCOMPARE(host.stored(), QStringList());
        QCOMPARE(host.sent(), keepsNames ? presetRenames(before, defaults) : QStringList());
        QCOMPARE(overlays.texts(), QStringList{QStringLiteral("Preset names reset for ") + host.tag});
        break;
    }
    }
    // The page's menu entry has let the dialog go.
    QTRY_VERIFY(!alive);
}

// A demo's names: Save says that the demo is read only and closes, Reset says
// the names were reset; either way the demo's device takes the names in
// memory, and nothing is stored or sent.
inline void runPresetNamesDemo(const PresetNamesHost &host, const std::function<QString()> &lastPageMessage)
{
    ShownOverlays overlays;
    const QStringList before = host.shown();
    QVERIFY(before.size() >= 2);
    const QStringList storedBefore = host.stored();
    QStringList renamed = before;
    renamed[1] = QStringLiteral("Stage");
    QStringList defaults;
    for (int n = 1; n <= before.size(); ++n)
        defaults << QStringLiteral("Preset%1").arg(n);
    for (const bool reset : {false, true}) {
        PresetAliasesDialog *dialog = host.open();
        QVERIFY(dialog);
        QPointer<PresetAliasesDialog> alive(dialog);
        dialog->fields().at(1)->setText(QStringLiteral("Stage"));
        if (reset) {
            auto asking = dialog->reset();
            QVERIFY(answerConfirmation(true));
            QVERIFY(waitTask(std::move(asking)));
        } else {
            QVERIFY(!waitTask(dialog->save()));
        }
        QTRY_VERIFY(!alive || !alive->isVisible());
        if (reset) {
            QCOMPARE(overlays.texts(), QStringList{QStringLiteral("Preset names reset for ") + host.tag});
            QCOMPARE(host.shown(), defaults);
        } else {
            QTRY_COMPARE(lastPageMessage(), QStringLiteral("Save: Demo mode is read only"));
            QCOMPARE(overlays.texts(), QStringList());
            QCOMPARE(host.shown(), renamed);
        }
        QCOMPARE(host.stored(), storedBefore);
        QCOMPARE(host.sent(), QStringList());
        QTRY_VERIFY(!alive);
    }
}

// One step of a writer case: the user opens the dialog, a peer renames a
// preset in the stored record, the user types a name, or saves.
struct PresetWriterStep
{
    enum Kind { open, peer, type, save } kind;
    int number = 0;
    QString name = QString();
};

struct PresetWriterCase
{
    QList<PresetWriterStep> steps;
    // Preset number -> the name stored and shown at the end; the others keep theirs.
    QMap<int, QString> expected;
};

inline void addPresetWriterCases()
{
    using S = PresetWriterStep;
    QTest::addColumn<PresetWriterCase>("row");
    QTest::newRow("a peer renames another preset while the dialog is open")
        << PresetWriterCase{{{S::open}, {S::peer, 3, QStringLiteral("Peer 3")}, {S::type, 2, QStringLiteral("News 2")}, {S::save}},
                            {{2, QStringLiteral("News 2")}, {3, QStringLiteral("Peer 3")}}};
    QTest::newRow("both rename the same preset: the later write stands")
        << PresetWriterCase{{{S::open}, {S::peer, 2, QStringLiteral("Peer 2")}, {S::type, 2, QStringLiteral("News 2")}, {S::save}},
                            {{2, QStringLiteral("News 2")}}};
    QTest::newRow("the peer's rename comes after the save")
        << PresetWriterCase{{{S::open}, {S::type, 2, QStringLiteral("News 2")}, {S::save}, {S::peer, 2, QStringLiteral("Peer 2")}},
                            {{2, QStringLiteral("Peer 2")}}};
    // Save, then save the first name back, with a peer's rename between.
    QTest::newRow("round trip")
        << PresetWriterCase{{{S::open}, {S::type, 2, QStringLiteral("News 2")}, {S::save}, {S::peer, 3, QStringLiteral("Peer 3")},
                             {S::open}, {S::type, 2, QStringLiteral("@2")}, {S::save}},
                            {{2, QStringLiteral("@2")}, {3, QStringLiteral("Peer 3")}}};
}

// `peer(number, name)` renames a preset in the stored record as another
// writer (a peer's sync) does.
inline void runPresetWriterCase(const PresetNamesHost &host, const PresetWriterCase &row,
                                const std::function<bool(int, const QString &)> &peer)
{
    const QStringList before = host.shown();
    QVERIFY(before.size() >= 4);
    const auto named = [&before](const QString &text) {
        return text.startsWith(u'@') ? before.value(text.mid(1).toInt() - 1) : text;
    };
    QPointer<PresetAliasesDialog> dialog;
    for (const PresetWriterStep &step : row.steps) {
        switch (step.kind) {
        case PresetWriterStep::open:
            dialog = host.open();
            QVERIFY(dialog);
            break;
        case PresetWriterStep::peer:
            QVERIFY(peer(step.number, step.name));
            break;
        case PresetWriterStep::type:
            QVERIFY(dialog);
            dialog->fields().at(step.number - 1)->setText(named(step.name));
            break;
        case PresetWriterStep::save:
            QVERIFY(dialog);
            QVERIFY2(waitTask(dialog->save()), qPrintable(dialog ? dialog->problem() : QString()));
            QTRY_VERIFY(!dialog);
            break;
        }
    }
    QStringList expected = before;
    for (auto it = row.expected.cbegin(); it != row.expected.cend(); ++it)
        expected[it.key() - 1] = named(it.value());
    QCOMPARE(host.stored(), expected);
    // What the page shows is the record as stored after the save; a peer's
    // rename after it reaches the page with the next save.
    if (row.steps.last().kind == PresetWriterStep::save) {
        QCOMPARE(host.shown(), expected);
        // The dialog opened again shows the names as stored.
        PresetAliasesDialog *again = host.open();
        QVERIFY(again);
        QPointer<PresetAliasesDialog> alive(again);
        for (int i = 0; i < expected.size(); ++i)
            if (again->fields().at(i)->isEnabled())
                QCOMPARE(again->fields().at(i)->text(), expected.at(i));
        again->reject();
        QTRY_VERIFY(!alive);
    }
}

} // namespace kelzo::test::matrix

Q_DECLARE_METATYPE(kelzo::test::matrix::PresetNamesCase)
Q_DECLARE_METATYPE(kelzo::test::matrix::PresetWriterCase)

