// The preset dialogs and the File menu in the main window, against the virtual device on a
// pseudo-terminal: store and recall through the two dialogs, Open while off line and on line,
// Upload and Download through the menu with answered file dialogs, and pictures of the dialogs.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <map>

#include "device/demo.h"
#include "link/comm_proc.h"
#include "model/preset_files.h"
#include "response/response_set.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/tfm_process.h"
#include "ui/dialogs/tfm_store_name.h"
#include "ui/dialogs/tfm_store_recall.h"
#include "ui/file_commands.h"
#include "ui/session/file_transfer.h"
#include "ui/tfm_main.h"
#include "ui_test_support.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

// Answers the file dialogs with prepared paths (empty = Cancel) and records which were shown.
class ScriptedChooser : public LFileChooser {
public:
    QString Choose(QWidget*, LFileDialog which) override {
        asked.append(which);
        return answers[which];
    }
    std::map<LFileDialog, QString> answers;
    QList<LFileDialog> asked;
};

struct PresetFixture {
    explicit PresetFixture(const QString& port = {}) {
        LEditorOptions o;
        if (!port.isEmpty()) {
            o.extraPorts = {port};
        }
        o.includeSystemPorts = false;
        o.timings = FastTimings();
        o.messenger = &messenger;
        o.fileChooser = &chooser;
        o.autoConnect = !port.isEmpty();
        window = std::make_unique<TfmMain>(o);
        QObject::connect(window.get(), &TfmMain::stateRead, [this] { ++statesRead; });
        window->show();
    }
    // On line with the device's state shown. On a loaded machine a state request may be
    // written again and answered twice, and each answer refreshes the image: the chains start
    // once every answer of the state read has been taken.
    bool WaitOnLine(const Line& line) {
        // A rewrite goes out a reply wait after its request, so the state must hold that long.
        return WaitFor([&] { return window->Unit().Image() == line.Device()->Current(); }, 5000) &&
               HoldsFor([&] { return statesRead == LastChunkAnswers(line); },
                        3 * FastTimings().scanCompleteReplyWait, 5000) &&
               WaitFor([&] { return window->Link() != nullptr && window->Link()->IsIdle(); }, 2000);
    }
    TfmStoreRecall* List() const { return window->findChild<TfmStoreRecall*>("fmStoreRecall"); }
    TfmStoreName* NameDialog() const { return window->findChild<TfmStoreName*>("fmStoreName"); }
    QTableWidget* Grid() const { return List()->findChild<QTableWidget*>("vledPresetName"); }
    QString Edit(const char* name) const { return window->findChild<QLineEdit*>(name)->text(); }
    void Click(const char* name) const {
        QTest::mouseClick(window->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    void ClickIn(QWidget* dialog, const char* name) const {
        QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    void ClickRow(int row) const {
        QTableWidget* g = Grid();
        const QRect r = g->visualRect(g->model()->index(row - 1, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    void Trigger(const char* action) const { window->findChild<QAction*>(action)->trigger(); }
    RecordingMessenger messenger;
    ScriptedChooser chooser;
    int statesRead = 0;
    std::unique_ptr<TfmMain> window;
};

UnitImage FileImage() {
    UnitImage image = DemoImage();
    const char name[] = "From File     ";
    std::copy(name, name + kNameLength, image.name.begin());
    image.outMute = 0x04; // Out3 muted: its mute frame carries 4
    image.inMute = 0x01;
    image.out[3].peq[2].gain = 5;
    image.outBypass[3] = 0x04; // band 2 of Out4 bypassed
    image.in[1].delay = 777;
    return image;
}

} // namespace

class PresetsTest : public QObject {
    Q_OBJECT

private slots:
    void storeIntoSlotZeroWithAFourLetterName();
    void recallRows_data();
    void recallRows();
    void cancelAndLayouts();
    void storeOffLineOnlyRenamesTheLine();
    void openOffLineChangesOnlyTheEditor();
    void openOnLineSendsTheFileInOrder();
    void fileMenuTransfers();
    void saveWritesThePresetFile();
    void progressWindowPicture();
    void qtFileDialogsStartInTheFolderLastUsed();
};

void PresetsTest::storeIntoSlotZeroWithAFourLetterName() {
    Line line;
    line.Device()->SetCurrent(DemoImage());
    PresetFixture f(line.Path());
    QVERIFY(f.WaitOnLine(line));
    const int from = static_cast<int>(line.Log().size());

    f.Click("bStore");
    QTRY_VERIFY(f.List()->isVisible());
    QVERIFY(f.List()->isModal());
    QCOMPARE(f.List()->findChild<QLabel*>("lPresetSelect")->text(), QString("Store Preset"));
    QCOMPARE(f.Grid()->rowCount(), 32);
    QCOMPARE(f.Grid()->item(0, 0)->text(), QString("     U00"));
    QVERIFY(f.List()->grab().save(BuildDir() + "/quarix-store-recall.png"));

    f.ClickRow(1);
    QTRY_VERIFY(f.NameDialog()->isVisible());
    auto* edName = f.NameDialog()->findChild<QLineEdit*>("edName");
    QCOMPARE(f.NameDialog()->findChild<QLabel*>("lTitle")->text(), QString("U00 : "));
    QCOMPARE(edName->text(), QString("Default Preset"));
    QVERIFY(edName->isEnabled());
    edName->clear();
    QTest::keyClicks(edName, "Kick");
    QVERIFY(f.NameDialog()->grab().save(BuildDir() + "/quarix-store-name.png"));
    QTest::keyClick(edName, Qt::Key_Return); // Enter acts as OK
    QTRY_VERIFY(f.NameDialog()->isHidden() && f.List()->isHidden());

    QTRY_VERIFY_WITH_TIMEOUT(line.Device()->IsSlotUsed(0), 3000);
    QCOMPARE(line.Device()->SlotName(0), std::string("Kick          "));
    QCOMPARE(RequestsSince(line, from), (QStringList{"38:75", "33:1"}));
    // The name frame carries the four letters and ten blanks.
    for (const LoggedFrame& fr : line.Log().mid(from)) {
        if (fr.dir == "rx" && fr.code == kCodePresetName) {
            QCOMPARE(fr.bytes.mid(6, kNameLength), QByteArray("Kick          "));
        }
    }
    QCOMPARE(f.window->PresetList().at(1), QString("     U00=  Kick          "));
    QCOMPARE(f.Edit("edPresetNum"), QString("U00"));
    QCOMPARE(f.Edit("edPreset"), QString("Kick"));
    QCOMPARE(f.messenger.texts, QStringList());
}

void PresetsTest::recallRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("number");
    QTest::newRow("row 1: factory") << 1 << 0 << "F00 : "
                                    << "F00";
    QTest::newRow("row 3: U01") << 3 << 2 << "U01 : "
                                << "U01";
}

void PresetsTest::recallRows() {
    QFETCH(int, row);
    QFETCH(int, preset);
    QFETCH(QString, title);
    QFETCH(QString, number);
    Line line;
    UnitImage stored = DemoImage();
    stored.in[0].gain = 3;
    line.Device()->StorePreset(1, "Second", stored);
    line.Device()->SetCurrent(FileImage());
    PresetFixture f(line.Path());
    QVERIFY(f.WaitOnLine(line));
    const int from = static_cast<int>(line.Log().size());

    f.Click("bRecall");
    QTRY_VERIFY(f.List()->isVisible());
    QCOMPARE(f.List()->findChild<QLabel*>("lPresetSelect")->text(), QString("Recall Preset"));
    QCOMPARE(f.Grid()->rowCount(), 33);
    f.ClickRow(row);
    QTRY_VERIFY(f.NameDialog()->isVisible());
    QCOMPARE(f.NameDialog()->findChild<QLabel*>("lTitle")->text(), title);
    QVERIFY(!f.NameDialog()->findChild<QLineEdit*>("edName")->isEnabled());
    f.ClickIn(f.NameDialog(), "btnOK");
    QTRY_VERIFY(f.NameDialog()->isHidden() && f.List()->isHidden());

    QTRY_VERIFY_WITH_TIMEOUT(RequestsSince(line, from).contains("39:7"), 3000);
    QCOMPARE(RequestsSince(line, from),
             (QStringList{QString("32:%1").arg(preset), "39:0", "39:1", "39:2", "39:3", "39:4",
                          "39:5", "39:6", "39:7"}));
    QTRY_VERIFY(f.window->Unit().Image() == line.Device()->Current());
    // The factory settings, or the stored ones under the slot's name.
    QCOMPARE(f.window->Unit().Image().in[0].gain,
             (preset == 0 ? DefaultImage() : stored).in[0].gain);
    QCOMPARE(f.Edit("edPresetNum"), number);
}

void PresetsTest::cancelAndLayouts() {
    PresetFixture f;
    // Store twice in a row: 32 lines each time; Cancel in the name dialog returns to the list.
    for (int round = 0; round < 2; ++round) {
        f.Click("bStore");
        QTRY_VERIFY(f.List()->isVisible());
        QCOMPARE(f.Grid()->rowCount(), 32);
        QCOMPARE(f.List()->Lines().first(), QString("     U00=  Default Preset"));
        f.ClickRow(2);
        QTRY_VERIFY(f.NameDialog()->isVisible());
        QCOMPARE(f.NameDialog()->findChild<QLabel*>("lTitle")->text(), QString("U01 : "));
        f.ClickIn(f.NameDialog(), "bnCancel");
        QTRY_VERIFY(f.NameDialog()->isHidden());
        QVERIFY(f.List()->isVisible());
        f.ClickIn(f.List(), "bnCancel");
        QTRY_VERIFY(f.List()->isHidden());
        // Closed, the list is in the recall layout again.
        QCOMPARE(f.List()->Lines().size(), 33);
    }
    // Recall after store: 33 lines, the factory line first; Cancel closes both windows.
    f.Click("bRecall");
    QTRY_VERIFY(f.List()->isVisible());
    QCOMPARE(f.Grid()->rowCount(), 33);
    QCOMPARE(f.List()->Lines().first(), QString("     F00=  Default Preset"));
    f.ClickRow(2);
    QTRY_VERIFY(f.NameDialog()->isVisible());
    f.ClickIn(f.NameDialog(), "bnCancel");
    QTRY_VERIFY(f.NameDialog()->isHidden() && f.List()->isHidden());
    QCOMPARE(f.window->Session().OpState(), LOpState::Idle);
    QCOMPARE(f.Edit("edPresetNum"), QString("F00"));
}

void PresetsTest::storeOffLineOnlyRenamesTheLine() {
    PresetFixture f;
    const UnitImage before = f.window->Unit().Image();
    f.Click("bStore");
    QTRY_VERIFY(f.List()->isVisible());
    f.ClickRow(6);
    QTRY_VERIFY(f.NameDialog()->isVisible());
    auto* edName = f.NameDialog()->findChild<QLineEdit*>("edName");
    edName->clear();
    QTest::keyClicks(edName, "Offline");
    f.ClickIn(f.NameDialog(), "btnOK");
    QTRY_VERIFY(f.NameDialog()->isHidden() && f.List()->isHidden());
    QCOMPARE(f.window->PresetList().at(6), QString("     U05=  Offline       "));
    QCOMPARE(f.window->Session().OpState(), LOpState::Idle);
    QVERIFY(f.window->Unit().Image() == before);
    QVERIFY(!f.window->Unit().IsPresetUsed(5));
    QCOMPARE(f.Edit("edPresetNum"), QString("F00"));
}

void PresetsTest::openOffLineChangesOnlyTheEditor() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/mix.prs";
    QVERIFY(SavePresetFile(path.toStdString(), FileImage()).ok);
    PresetFixture f;
    const double before = f.window->ResponseSet(2).Total()[4000];
    f.chooser.answers[LFileDialog::OpenPreset] = path;
    f.Trigger("bnOpen");
    QCOMPARE(f.chooser.asked, QList<LFileDialog>{LFileDialog::OpenPreset});
    UnitImage expected = FileImage();
    expected.lead = f.window->Unit().Image().lead; // the file does not hold the leading byte
    QVERIFY(f.window->Unit().Image() == expected);
    QCOMPARE(f.Edit("edPreset"), QString("From File     "));
    QVERIFY(f.window->ResponseSet(2).Total()[4000] != before); // graphs follow the image
    QVERIFY(f.window->Link() == nullptr);
    QCOMPARE(f.messenger.texts, QStringList());

    // A file of the wrong length is refused and changes nothing.
    QFile bad(dir.path() + "/bad.prs");
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write(QByteArray(295, 'x')) == 295);
    bad.close();
    f.chooser.answers[LFileDialog::OpenPreset] = bad.fileName();
    f.Trigger("miOpen");
    QCOMPARE(f.messenger.texts, QStringList{" The unit type is unmatched!! "});
    QVERIFY(f.window->Unit().Image() == expected);
}

void PresetsTest::openOnLineSendsTheFileInOrder() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/mix.prs";
    QVERIFY(SavePresetFile(path.toStdString(), FileImage()).ok);
    Line line;
    PresetFixture f(line.Path());
    QVERIFY(f.WaitOnLine(line));
    QTest::qWait(50);
    const int from = static_cast<int>(line.Log().size());
    f.chooser.answers[LFileDialog::OpenPreset] = path;
    f.Trigger("miOpen");

    const std::vector<LCmd> expected = PresetFileCommands(f.window->Unit(), 1);
    QCOMPARE(int(expected.size()), 83);
    // The frames the device read, keep-alives, level polls and a late state-read rewrite left out,
    // a rewrite after a silence once.
    const auto sentFrames = [&] {
        QList<QByteArray> sent;
        for (const LoggedFrame& fr : line.Log().mid(from)) {
            if (fr.dir == "rx" && fr.code != kCodeKeepAlive && fr.code != kCodeGetState &&
                fr.code != kCodeGetLevels && (sent.isEmpty() || sent.last() != fr.bytes)) {
                sent.append(fr.bytes);
            }
        }
        return sent;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sentFrames().size() >= 83, 5000);
    QTest::qWait(100);
    const QList<QByteArray> sent = sentFrames();
    QCOMPARE(int(sent.size()), 83);
    QStringList codes;
    for (int i = 0; i < 83; ++i) {
        const Bytes b = expected[static_cast<std::size_t>(i)].Encode(kModeFramed);
        QCOMPARE(sent[i], QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())));
        codes.append(QString::number(expected[static_cast<std::size_t>(i)].Code()));
    }
    // Name, InA and InB (gate, gain, polarity, high, low, 8 bands, delay), the four outputs
    // (routing, high, low, 5 bands, gain, polarity, limiter, delay), six mutes.
    QStringList order{"38"};
    for (int in = 0; in < 2; ++in) {
        order << "48"
              << "52"
              << "54"
              << "50"
              << "49";
        for (int b = 0; b < 8; ++b) {
            order << "51";
        }
        order << "56";
    }
    for (int out = 0; out < 4; ++out) {
        order << "58"
              << "50"
              << "49";
        for (int b = 0; b < 5; ++b) {
            order << "51";
        }
        order << "52"
              << "54"
              << "55"
              << "56";
    }
    for (int m = 0; m < 6; ++m) {
        order << "53";
    }
    QCOMPARE(codes, order);
    // A muted Out3 sends 4 (its bit of the mute byte); Out4's band 2 goes out bypassed.
    QCOMPARE(int(static_cast<unsigned char>(sent[82 - 1].at(8))), 4);

    // The device now holds what the file holds.
    UnitImage expectedImage = FileImage();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            UnitImage device = line.Device()->Current();
            device.lead = expectedImage.lead;
            return device == expectedImage;
        }(),
        3000);
}

void PresetsTest::fileMenuTransfers() {
    QTemporaryDir dir;
    // Off line: Upload and Download say so and no dialog opens.
    {
        PresetFixture f;
        f.Trigger("miUpload");
        f.Trigger("miDownload");
        QCOMPARE(f.messenger.texts,
                 (QStringList{"You Must Connect First !!", "You Must Connect First !!"}));
        QVERIFY(f.chooser.asked.isEmpty());
    }
    Line line;
    line.Device()->StorePreset(2, "Three", DemoImage());
    line.Device()->StorePreset(16, "Seventeen", FileImage());
    PresetFixture f(line.Path());
    QVERIFY(f.WaitOnLine(line));
    auto* process = f.window->findChild<TfmProcess*>("fmProcess");
    QVERIFY(process != nullptr);
    f.chooser.answers[LFileDialog::SaveUnit] = dir.path() + "/show";
    f.Trigger("miUpload");
    QVERIFY(process->isVisible());
    QCOMPARE(process->StatusText(), QString("Upload preset now , please wait..."));
    QVERIFY(f.window->isEnabled()); // Upload leaves the window usable
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.path() + "/show.unt"), 5000);
    QVERIFY(process->isHidden());
    QCOMPARE(f.chooser.asked, QList<LFileDialog>{LFileDialog::SaveUnit});

    // Download of that file: the window is disabled while it runs and the device read again.
    f.chooser.answers[LFileDialog::OpenUnit] = dir.path() + "/show.unt";
    QSignalSpy read(f.window.get(), &TfmMain::stateRead);
    f.Trigger("miDownload");
    QVERIFY(!f.window->isEnabled());
    QVERIFY(process->isVisible());
    QCOMPARE(process->StatusText(), QString("Download preset now , please wait..."));
    QVERIFY(read.wait(10000));
    QVERIFY(f.window->isEnabled());
    QVERIFY(process->isHidden());
    QVERIFY(line.Device()->IsSlotUsed(2) && line.Device()->IsSlotUsed(16));
    QCOMPARE(f.window->PresetList().at(17), QString("     U16=  Seventeen     "));
    QCOMPARE(f.messenger.texts, QStringList());

    // A foreign file is refused with its message.
    QFile foreign(dir.path() + "/foreign.unt");
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray(kUnitFileSize, 'x'));
    foreign.close();
    f.chooser.answers[LFileDialog::OpenUnit] = foreign.fileName();
    f.Trigger("miDownload");
    QCOMPARE(f.messenger.texts, QStringList{" The file not match the machine !! "});
    QVERIFY(f.window->isEnabled());
}

void PresetsTest::saveWritesThePresetFile() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("data.old"));
    PresetFixture f;
    const QString cwd = QDir::currentPath();
    f.Trigger("bnSave"); // cancelled: nothing written
    QCOMPARE(QDir(dir.path() + "/data.old").entryList(QDir::Files), QStringList());
    f.chooser.answers[LFileDialog::SavePreset] = dir.path() + "/data.old/mix.old.prs";
    f.Trigger("miSave");
    QFile file(dir.path() + "/data.old/mix.prs");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), kPresetFileSize);
    const PresetBlock block = PackPresetBlock(f.window->Unit().Image());
    QCOMPARE(bytes.left(kPresetBlockSize),
             QByteArray(reinterpret_cast<const char*>(block.data()), kPresetBlockSize));
    QCOMPARE(QDir::currentPath(), cwd);
    // A folder that cannot be written: the system's reason.
    f.chooser.answers[LFileDialog::SavePreset] = dir.path() + "/missing/mix";
    f.Trigger("bnSave");
    QCOMPARE(f.messenger.texts.size(), 1);
    QVERIFY(!f.messenger.texts.at(0).isEmpty());
}

void PresetsTest::progressWindowPicture() {
    PresetFixture f;
    auto* process = f.window->findChild<TfmProcess*>("fmProcess");
    process->Start("Download preset now , please wait...", 32);
    process->SetPosition(12);
    QVERIFY(process->isVisible());
    QCOMPARE(process->windowTitle(), QString("Process"));
    process->close(); // the user cannot close it
    QVERIFY(process->isVisible());
    QVERIFY(process->grab().save(BuildDir() + "/quarix-process.png"));
    process->Finish();
    QVERIFY(process->isHidden());
    QCOMPARE(process->StatusText(), QString());
}

void PresetsTest::qtFileDialogsStartInTheFolderLastUsed() {
    QTemporaryDir settingsDir;
    QTemporaryDir files;
    QVERIFY(QDir(files.path()).mkdir("show"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName("quarix-test");
    const QString cwd = QDir::currentPath();
    LQtFileChooser chooser;
    // Answers the dialog that opens next: checks it, then picks `file` in its folder.
    QString shownFolder;
    QString shownName;
    bool asksBeforeOverwrite = false;
    const auto answer = [&](const QString& file) {
        QTimer::singleShot(0, [&, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            shownFolder = dialog->directory().absolutePath();
            shownName = dialog->objectName();
            asksBeforeOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            QCOMPARE(dialog->nameFilters().size(), 1);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // as the Save/Open button does
        });
    };
    answer(files.path() + "/show/mix.prs");
    QCOMPARE(chooser.Choose(nullptr, LFileDialog::SavePreset), files.path() + "/show/mix.prs");
    QCOMPARE(shownName, QString("sdSavePreset"));
    QVERIFY(asksBeforeOverwrite);
    QVERIFY(SavePresetFile((files.path() + "/show/mix.prs").toStdString(), DefaultImage()).ok);
    // The open dialog of the same kind starts where the save went, also in a later run.
    LQtFileChooser later;
    answer(files.path() + "/show/mix.prs");
    QCOMPARE(later.Choose(nullptr, LFileDialog::OpenPreset), files.path() + "/show/mix.prs");
    QCOMPARE(shownName, QString("odOpenPreset"));
    QCOMPARE(shownFolder, QDir(files.path() + "/show").absolutePath());
    QCOMPARE(QDir::currentPath(), cwd);
}

QTEST_MAIN(PresetsTest)
#include "test_presets.moc"
