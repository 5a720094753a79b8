// What a user at the rack meets first: messages in front of the scan window, the ID dialog
// starting from the ID in use, the keyboard reaching the block labels and the panels, the
// shortcuts, readable block captions, a window that fits its content and sits in the middle,
// the connect button naming its action and every named control speakable.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "ui/accessible_names.h"
#include "ui/dialogs/tfm_id_select.h"
#include "ui/dialogs/tfm_network.h"
#include "ui/messenger.h"
#include "ui/panels/block_diagram.h"
#include "ui/tfm_main.h"
#include "ui/usability.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

QString CurrentPanel(TfmMain& w) {
    return w.findChild<QStackedWidget*>("ipPanels")->currentWidget()->objectName();
}

// Runs `inspect` on the modal window that the next exec() opens, then closes that window.
// The check runs from inside the modal loop, so it sees the dialog as the user would.
void WhenModalOpens(std::function<void(QWidget*)> inspect) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        inspect(modal);
        if (auto* d = qobject_cast<QDialog*>(modal)) {
            d->reject();
        } else {
            modal->close();
        }
    });
    poll->start();
}

} // namespace

class Usability : public QObject {
    Q_OBJECT

private slots:
    void spokenNames_data();
    void spokenNames();
    void everyNamedControlIsSpeakable();
    void messagesDuringScanOpenInFrontOfIt();
    void realMessageBoxFollowsTheScanWindow();
    void idDialogFromScanWindowOpensInFrontWithCurrentId();
    void anyDialogShownDuringScanGoesInFront();
    void idDialogStartsFromCurrentIdEachTime();
    void tabWalksTheBlockLabelsAndKeysSelect();
    void blockLabelsArePressableButtons();
    void focusMarkIsDrawn();
    void ctrlPageStepsThroughPanels();
    void menuShortcuts();
    void blockCaptionsFit();
    void windowFitsItsContent();
    void windowIsCentred();
    void connectButtonSaysWhatItWillDo();
};

void Usability::spokenNames_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("spoken");
    auto row = [](const char* name, const char* window, const char* spoken) {
        QTest::newRow(name) << QString(name) << QString(window) << QString(spoken);
    };
    // Channel strip, dynamics, crossover, matrix (prefix, channel, parameter).
    row("tbInAGain", "fmMain", "InA gain");
    row("edInAGain", "fmMain", "InA gain value");
    row("tbOut2GainBackup", "fmMain", "Out2 gain on the PEQ page");
    row("plInBMute", "fmMain", "InB mute");
    row("plInAMuteBackup", "fmMain", "InA mute on the PEQ page");
    row("cbOut3Pola", "fmMain", "Out3 polarity");
    row("cbOut3PolaBackup", "fmMain", "Out3 polarity on the PEQ page");
    row("tbInADelay", "fmMain", "InA delay");
    row("edOut4Delay", "fmMain", "Out4 delay value");
    row("rdDelayUnit", "fmMain", "Delay unit");
    row("edInBThreshold", "fmMain", "InB threshold");
    row("udInAThreshold", "fmMain", "InA threshold spinner");
    row("edOut3Attach", "fmMain", "Out3 attack");
    row("udOut1Release", "fmMain", "Out1 release spinner");
    row("edOut1Ratio", "fmMain", "Out1 ratio");
    row("udOut4Ratio", "fmMain", "Out4 ratio spinner");
    row("edOut3LpFreq", "fmMain", "Out3 low-pass frequency");
    row("udInALpFreq", "fmMain", "InA low-pass frequency spinner");
    row("cbInBHpSlop", "fmMain", "InB high-pass slope");
    row("edInALpSlop", "fmMain", "InA low-pass slope value");
    row("udInALpSlop", "fmMain", "InA low-pass slope spinner");
    row("cbOut1MatrixInA", "fmMain", "Out1 fed by InA");
    row("cbOut2MatrixInB", "fmMain", "Out2 fed by InB");
    // PEQ band editor and graph.
    row("peqInBPeq", "fmMain", "InB PEQ band editor");
    row("fftOut4Draw", "fmMain", "Out4 response graph");
    row("edFreq0", "fmMain", "Band 1 frequency");
    row("udQ4", "fmMain", "Band 5 Q spinner");
    row("edGain7", "fmMain", "Band 8 gain");
    row("cbType2", "fmMain", "Band 3 type");
    row("ckBypass1", "fmMain", "Band 2 bypass");
    // Meters.
    row("pbInALevel", "fmMain", "InA level meter");
    row("pbOut1LimitBackup", "fmMain", "Out1 limiter meter on the PEQ page");
    // Block diagram, panels and groups.
    row("ilbOut4Phase", "fmMain", "Out4 phase block");
    row("ilbInAXover", "fmMain", "InA crossover block");
    row("ilbOut2Comp", "fmMain", "Out2 compressor block");
    row("ipPanelGain", "fmMain", "Gain and phase panel");
    row("ipPanelPeqOut1", "fmMain", "Out1 PEQ and crossover panel");
    row("gbGateInA", "fmMain", "InA gate group");
    row("gbCompOut4", "fmMain", "Out4 compressor group");
    row("pbRouting", "fmMain", "Routing sketch");
    // Window, presets, transfers, test signal, lock (dialog names).
    row("cbIdNumber", "fmMain", "Device ID");
    row("edPresetNum", "fmMain", "Preset number");
    row("bStore", "fmMain", "Store preset");
    row("vledPresetName", "fmStoreRecall", "Presets");
    row("lTitle", "fmStoreName", "Chosen preset");
    QTest::newRow("edName preset") << "edName"
                                   << "fmStoreName"
                                   << "Preset name";
    QTest::newRow("edName lock") << "edName"
                                 << "fmLockSetup"
                                 << "Lock password";
    QTest::newRow("edName unlock") << "edName"
                                   << "fmLockPassWord"
                                   << "Unlock password";
    row("rgSignalSel", "fmTest", "Test signal");
    row("cbSineFreq", "fmTest", "Sine frequency");
    row("edId", "fmIdSelect", "Device ID to scan for");
    row("pbScan", "fmNetwork", "Scan progress");
    // Names the scheme does not know are still split into words; Qt's own stay unnamed.
    row("gbSomethingNew", "fmMain", "Something new");
    row("spacer", "fmMain", "spacer");
    row("qt_scrollarea_viewport", "fmMain", "");
}

void Usability::spokenNames() {
    QFETCH(QString, objectName);
    QFETCH(QString, window);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenName(objectName, window), spoken);
}

// Every control of the window and its dialogs that has an objectName has a name a screen reader
// speaks and its objectName as description. Walks the widgets as they are, so controls other
// parts add later are covered too.
void Usability::everyNamedControlIsSpeakable() {
    UiFixture f;
    QList<QWidget*> roots = {f.window.get()};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != f.window.get() && top->window() == top) {
            roots.append(top);
        }
    }
    int checked = 0;
    for (QWidget* root : roots) {
        root->ensurePolished(); // what showing a dialog does first
        for (QWidget* w : root->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            if (name.isEmpty() || name.startsWith("qt_") || w->isWindow() ||
                // Plain containers carry no control of their own.
                QByteArray(w->metaObject()->className()) == "QWidget") {
                continue;
            }
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(iface != nullptr, qPrintable(name));
            QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(name));
            QCOMPARE(w->accessibleDescription(), name);
            ++checked;
        }
    }
    QVERIFY(checked > 100);
    // The named examples, and a PEQ row, which gets its channel from the editor it sits in.
    QCOMPARE(f.window->findChild<QWidget*>("fftInADraw")->accessibleName(),
             QString("InA response graph"));
    QCOMPARE(f.window->findChild<QWidget*>("ilbOut4Phase")->accessibleName(),
             QString("Out4 phase block"));
    QWidget* peq = f.window->findChild<QWidget*>("peqInBPeq");
    if (peq != nullptr) {
        QWidget* gain = peq->findChild<QWidget*>("edGain0");
        QVERIFY(gain != nullptr);
        QCOMPARE(gain->accessibleName(), QString("InB band 1 gain"));
    }

    // A dialog made after the window still gets its names, when Qt polishes it.
    QDialog later(f.window.get());
    later.setObjectName("fmStoreName");
    auto* edit = new QLineEdit(&later);
    edit->setObjectName("edName");
    later.show();
    QCOMPARE(edit->accessibleName(), QString("Preset name"));
    QCOMPARE(edit->accessibleDescription(), QString("edName"));
}

// A port that cannot be opened during a scan: "COM Port Error!!" goes in front of the scan
// window, which stays on top of everything else.
void Usability::messagesDuringScanOpenInFrontOfIt() {
    UiFixture f({"/nonexistent/ttyUSB9"}, true);
    QTRY_COMPARE_WITH_TIMEOUT(f.messenger.texts, QStringList{"COM Port Error!!"}, 3000);
    QVERIFY(f.window->Network()->isVisible());
    QCOMPARE(f.messenger.parents.size(), 1);
    QCOMPARE(f.messenger.parents.at(0).data(), static_cast<QWidget*>(f.window->Network()));

    // With the scan window closed, messages belong to the main window again.
    f.window->Network()->close();
    QCOMPARE(FrontParent(f.window.get()), static_cast<QWidget*>(f.window.get()));
}

void Usability::realMessageBoxFollowsTheScanWindow() {
    UiFixture f;
    TfmNetwork* network = f.window->Network();
    network->show();
    QVERIFY(QTest::qWaitForWindowExposed(network));
    bool seen = false;
    WhenModalOpens([&](QWidget* modal) {
        seen = true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QString("COM Port Error!!"));
        QCOMPARE(box->parentWidget(), static_cast<QWidget*>(network));
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(box->windowHandle() != nullptr);
        QCOMPARE(box->windowHandle()->transientParent(), network->windowHandle());
        // Modal to the application: the scan window takes no input while it shows.
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    });
    LMessageBoxMessenger().Information(f.window.get(), "COM Port Error!!");
    QVERIFY(seen);
}

// "Set ID" on the scan window: the ID dialog opens in front of it, modal, with the keyboard in
// its box and the ID in use selected; afterwards it belongs to the main window again.
void Usability::idDialogFromScanWindowOpensInFrontWithCurrentId() {
    DeadPort dead;
    UiFixture f({dead.path}, true);
    TfmMain& w = *f.window;
    auto* setId = w.Network()->findChild<QPushButton*>("btnSetId");
    QTRY_VERIFY_WITH_TIMEOUT(w.Network()->isVisible() && !setId->isEnabled(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(setId->isEnabled(), 8000); // "No Device found."
    w.SetDeviceID(7);
    w.SetScanLimit(7);
    bool seen = false;
    WhenModalOpens([&](QWidget* modal) {
        seen = true;
        QCOMPARE(modal->objectName(), QString("fmIdSelect"));
        QCOMPARE(modal->parentWidget(), static_cast<QWidget*>(w.Network()));
        QCOMPARE(modal->windowHandle()->transientParent(), w.Network()->windowHandle());
        QVERIFY(modal->windowFlags() & Qt::WindowStaysOnTopHint);
        auto* edit = modal->findChild<QLineEdit*>("edId");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QCOMPARE(edit->text(), QString("7"));
        QCOMPARE(edit->selectedText(), QString("7"));
    });
    QTest::mouseClick(setId, Qt::LeftButton);
    QVERIFY(seen);

    // Opened from the menu with no scan window: in front of the main window, not on top.
    w.Network()->close();
    WhenModalOpens([&](QWidget* modal) {
        QCOMPARE(modal->parentWidget(), static_cast<QWidget*>(&w));
        QVERIFY(!(modal->windowFlags() & Qt::WindowStaysOnTopHint));
    });
    w.findChild<QAction*>("miSettingId")->trigger();
}

// A dialog some other part opens with plain exec() while the scan window shows still goes in
// front of it; shown again without the scan window it is an ordinary child of its owner.
void Usability::anyDialogShownDuringScanGoesInFront() {
    UiFixture f;
    TfmNetwork* network = f.window->Network();
    network->show();
    QVERIFY(QTest::qWaitForWindowExposed(network));
    QDialog other(f.window.get());
    other.setObjectName("fmOther");
    bool seen = false;
    WhenModalOpens([&](QWidget* modal) {
        seen = true;
        QCOMPARE(modal, static_cast<QWidget*>(&other));
        QCOMPARE(other.windowHandle()->transientParent(), network->windowHandle());
        QVERIFY(other.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        QTRY_VERIFY(other.isActiveWindow());
    });
    other.exec();
    QVERIFY(seen);

    network->close();
    WhenModalOpens([&](QWidget*) {
        QCOMPARE(other.windowHandle()->transientParent(), f.window->windowHandle());
        QVERIFY(!(other.windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    });
    other.exec();
}

void Usability::idDialogStartsFromCurrentIdEachTime() {
    UiFixture f;
    TfmMain& w = *f.window;
    // Something half typed and cancelled is gone at the next opening.
    WhenModalOpens([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("edId");
        edit->setText("9x");
    });
    w.ShowIdSelect();
    // The device in use (chosen from the ID list, say) while the scan range reaches further.
    w.SetDeviceID(12);
    w.SetScanLimit(20);
    QString shown;
    WhenModalOpens([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("edId");
        shown = edit->text();
        QCOMPARE(edit->selectedText(), shown);
    });
    w.ShowIdSelect();
    QCOMPARE(shown, QString("12"));
    QCOMPARE(int(w.GetDeviceID()), 12);
}

void Usability::tabWalksTheBlockLabelsAndKeysSelect() {
    UiFixture f;
    TfmMain& w = *f.window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keyboard starts on the selected block.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString("ilbInAGain"));
    for (int tag = 1; tag < kBlockCount; ++tag) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), BlockLabelName(tag));
    }
    // Back again with Shift+Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), BlockLabelName(38));

    // Space on Out4's PHASE selects it: pressed, lime, "Gain & Phase" in front.
    auto* out4Phase = w.findChild<LBlockLabel*>("ilbOut4Phase");
    auto* inBPeq = w.findChild<LBlockLabel*>("ilbInBPeq");
    w.findChild<LBlockLabel*>("ilbOut1Matrix")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(CurrentPanel(w), QString("ipPanelMatrix"));
    out4Phase->setFocus();
    QTest::keyClick(out4Phase, Qt::Key_Space);
    QVERIFY(out4Phase->IsPressed());
    QCOMPARE(CurrentPanel(w), QString("ipPanelGain"));
    // Enter, and Enter on the keypad, on InB's PEQ.
    inBPeq->setFocus();
    QTest::keyClick(inBPeq, Qt::Key_Return);
    QVERIFY(inBPeq->IsPressed() && !out4Phase->IsPressed());
    QCOMPARE(CurrentPanel(w), QString("ipPanelPeqInB"));
    auto* inADelay = w.findChild<LBlockLabel*>("ilbInADelay");
    inADelay->setFocus();
    QTest::keyClick(inADelay, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(CurrentPanel(w), QString("ipPanelDelay"));
}

// To a screen reader or an automation tool a block label is a button that presses.
void Usability::blockLabelsArePressableButtons() {
    UiFixture f;
    TfmMain& w = *f.window;
    auto* label = w.findChild<LBlockLabel*>("ilbOut3Xover");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QString("Out3 crossover block"));
    QVERIFY(!iface->state().checked);
    QVERIFY(iface->actionInterface() != nullptr);
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(CurrentPanel(w), QString("ipPanelPeqOut3"));
    QVERIFY(iface->state().checked);
}

void Usability::focusMarkIsDrawn() {
    UiFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto* label = f.window->findChild<LBlockLabel*>("ilbInBGate");
    const QImage without = label->grab().toImage();
    label->setFocus();
    QTRY_VERIFY(label->hasFocus());
    const QImage with = label->grab().toImage();
    QVERIFY(with != without);
    // Only the inside changes: the bevel is the same with and without the focus.
    for (int x = 0; x < with.width(); ++x) {
        QCOMPARE(with.pixel(x, 0), without.pixel(x, 0));
    }
}

void Usability::ctrlPageStepsThroughPanels() {
    UiFixture f;
    TfmMain& w = *f.window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QStringList order = {
        "ipPanelGain",   "ipPanelGate",    "ipPanelPeqInA",  "ipPanelDelay",   "ipPanelPeqInB",
        "ipPanelMatrix", "ipPanelPeqOut1", "ipPanelPeqOut2", "ipPanelPeqOut3", "ipPanelPeqOut4"};
    QCOMPARE(CurrentPanel(w), order.at(0));
    for (int i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(CurrentPanel(w), order.at(i % order.size()));
        // The pressed label follows: the panel's first label.
        QCOMPARE(BlockPanelName(w.findChild<LBlockDiagram*>("ipDiagram")->SelectedBlock()),
                 order.at(i % order.size()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(CurrentPanel(w), order.last());
    // From a panel reached by a later label (Out3's COMP shows "Gate & Limit").
    QTest::mouseClick(w.findChild<QWidget*>("ilbOut3Comp"), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(CurrentPanel(w), QString("ipPanelPeqInA"));
}

void Usability::menuShortcuts() {
    UiFixture f;
    TfmMain& w = *f.window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const struct {
        const char* item;
        QKeySequence keys;
    } cases[] = {{"miOpen", QKeySequence("Ctrl+O")},
                 {"miSave", QKeySequence("Ctrl+S")},
                 {"miExit", QKeySequence("Ctrl+Q")},
                 {"miAbout", QKeySequence("F1")}};
    for (const auto& c : cases) {
        auto* action = w.findChild<QAction*>(c.item);
        QVERIFY2(action != nullptr, c.item);
        QCOMPARE(action->shortcut(), c.keys);
    }
    // F1 opens the About box.
    QString opened;
    WhenModalOpens([&](QWidget* modal) { opened = modal->objectName(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(opened, QString("fmAbout"));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // A disabled item's shortcut does nothing.
    auto* open = w.findChild<QAction*>("miOpen");
    if (!open->isEnabled()) {
        QSignalSpy triggered(open, &QAction::triggered);
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 0);
    }
    // Ctrl+Q closes the window. A shortcut counts only while its window has the keyboard, which
    // the About box's closing may still be handing back on a loaded machine: the key is pressed
    // once the window is active.
    QTRY_VERIFY([&] {
        if (w.isVisible() && w.isActiveWindow()) {
            QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        }
        return !w.isVisible();
    }());
}

// The system's small font where it fits; every caption whole inside its bevel.
void Usability::blockCaptionsFit() {
    UiFixture f;
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    for (int tag = 0; tag < kBlockCount; ++tag) {
        auto* label = f.window->findChild<LBlockLabel*>(BlockLabelName(tag));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), BlockCaption(tag)); // the captions keep their blanks
        QCOMPARE(label->size(), QSize(42, 28));
        QCOMPARE(label->font().family(), small.family());
        QVERIFY(QFontInfo(label->font()).pixelSize() <= QFontInfo(small).pixelSize());
        const QFontMetrics metrics(label->font());
        const QRect inside = label->contentsRect();
        QVERIFY2(metrics.horizontalAdvance(label->text().trimmed()) <= inside.width(),
                 qPrintable(label->objectName()));
        QVERIFY2(metrics.height() <= inside.height(), qPrintable(label->objectName()));
    }
    // Out4's "   PHASE", clipped at the bevel before, draws the same as the other PHASE labels.
    auto* out4 = f.window->findChild<LBlockLabel*>("ilbOut4Phase");
    auto* out3 = f.window->findChild<LBlockLabel*>("ilbOut3Phase");
    QCOMPARE(out4->grab().toImage(), out3->grab().toImage());

    // A large system font is brought down until the widest caption fits.
    QFont large = small;
    large.setPixelSize(30);
    const QFont fitted = BlockCaptionFont(large, 36);
    QVERIFY(QFontMetrics(fitted).horizontalAdvance("HP/LP") <= 36);
    QVERIFY(QFontMetrics(fitted).horizontalAdvance("MATRIX") <= 36);
    QCOMPARE(fitted.family(), large.family());
}

void Usability::windowFitsItsContent() {
    UiFixture f;
    TfmMain& w = *f.window;
    QWidget* central = w.centralWidget();
    // Nothing of the content is cut, and no band is left: the content ends at its children.
    QRect used;
    for (QWidget* child : central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        used |= child->geometry();
    }
    QVERIFY(central->rect().contains(used));
    QVERIFY(central->width() - used.right() - 1 <= 3);
    QVERIFY(central->height() - used.bottom() - 1 <= 3);
    QCOMPARE(w.width(), central->width());
    QCOMPARE(central->geometry().bottom() + 1, w.statusBar()->geometry().top());
    QCOMPARE(w.statusBar()->geometry().bottom() + 1, w.height());
    QCOMPARE(w.menuBar()->geometry().bottom() + 1,
             w.findChild<QToolBar*>("tbMain")->geometry().top());

    // The bars' toggles change the height by the bar's height, and back.
    const int full = w.height();
    const int statusHeight = w.statusBar()->height();
    w.findChild<QAction*>("miStatusBar")->trigger();
    QVERIFY(w.statusBar()->isHidden());
    QCOMPARE(w.height(), full - statusHeight);
    QCOMPARE(central->geometry().bottom() + 1, w.height());
    w.findChild<QAction*>("miStatusBar")->trigger();
    QCOMPARE(w.height(), full);
    auto* bar = w.findChild<QToolBar*>("tbMain");
    const int toolHeight = bar->height();
    w.findChild<QAction*>("miToolBar")->trigger();
    QVERIFY(bar->isHidden());
    QCOMPARE(w.height(), full - toolHeight);
    w.findChild<QAction*>("miToolBar")->trigger();
    QCOMPARE(w.height(), full);
}

void Usability::windowIsCentred() {
    UiFixture f;
    const QRect area = f.window->screen()->availableGeometry();
    // The window is placed before the window manager has put its frame around it, so the
    // frame's thickness is allowed for.
    const QRect frame = f.window->frameGeometry();
    const QRect inner = f.window->geometry();
    const int slack = 1 + std::max(frame.height() - inner.height(), frame.width() - inner.width());
    auto centredOn = [slack](const QRect& r, const QRect& area, bool horizontal) {
        const int d =
            horizontal ? r.center().x() - area.center().x() : r.center().y() - area.center().y();
        return std::abs(d) <= slack;
    };
    // The test screen may be narrower than the window: then it starts at the left edge.
    if (frame.width() <= area.width()) {
        QVERIFY(centredOn(frame, area, true));
    } else {
        QVERIFY(std::abs(frame.left() - area.left()) <= slack);
    }
    if (frame.height() <= area.height()) {
        QVERIFY(centredOn(frame, area, false));
    } else {
        QVERIFY(std::abs(frame.top() - area.top()) <= slack);
    }
    // A window that fits is centred both ways.
    QWidget small;
    small.resize(300, 200);
    CentreOnScreen(&small);
    QVERIFY(centredOn(small.frameGeometry(), small.screen()->availableGeometry(), true));
    QVERIFY(centredOn(small.frameGeometry(), small.screen()->availableGeometry(), false));
}

void Usability::connectButtonSaysWhatItWillDo() {
    Line line;
    UiFixture f({line.Path()}, true);
    TfmMain& w = *f.window;
    auto* connect = w.findChild<QAction*>("bnConnect");
    QCOMPARE(connect->toolTip(), QString("Connect"));
    const QImage offIcon = connect->icon().pixmap(16).toImage();
    QTRY_COMPARE_WITH_TIMEOUT(w.ConnectionState(), QString("OnLine"), 5000);
    QCOMPARE(connect->toolTip(), QString("Disconnect"));
    QCOMPARE(connect->text(), QString("Disconnect"));
    QVERIFY(connect->icon().pixmap(16).toImage() != offIcon);
    connect->trigger();
    QCOMPARE(w.ConnectionState(), QString("OffLine"));
    QCOMPARE(connect->toolTip(), QString("Connect"));
    QCOMPARE(connect->icon().pixmap(16).toImage(), offIcon);
}

QTEST_MAIN(Usability)
#include "test_usability.moc"
