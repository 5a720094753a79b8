/*
 * Builds the editor's main window and keeps its controls in step with the device session. The
 * constructor creates the session with device ID 0 and the refreshing flag set, builds the menus,
 * tool bar, a fixed-size central area (block diagram, stacked panels, preset strip), the status
 * bar and the dialogs, and only then wires the session, scan, preset, file and tool signals,
 * because those connections need the widgets to exist. RefreshFromImage fills every panel from the
 * session's unit image with the refreshing flag set, then redraws each channel's graph. An
 * application-wide event filter swallows wheel turns over this window, and the destructor removes
 * the filter and cuts the session's connections before the widgets go.
 */
#include "ui/tfm_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "graph/fft_draw.h"
#include "ui/accessible_names.h"
#include "ui/dialogs/tfm_about.h"
#include "ui/dialogs/tfm_id_select.h"
#include "ui/dialogs/tfm_network.h"
#include "ui/file_commands.h"
#include "ui/panels/block_diagram.h"
#include "ui/panels/delay_panel.h"
#include "ui/panels/gain_panel.h"
#include "ui/panels/gate_panel.h"
#include "ui/panels/matrix_panel.h"
#include "ui/panels/peq_page.h"
#include "ui/preset_commands.h"
#include "ui/session/device_scan.h"
#include "ui/session/preset_directory.h"
#include "ui/usability.h"

namespace quarix {

namespace {
// The content below the tool bar: the diagram, the panel area and the preset strip, with a
// margin of 2 pixels around them.
constexpr int kContentWidth = 823;
// The sizes follow from the geometry set in the constructor: the preset box ends at 568 + 54 =
// 622, plus the 2-pixel margin gives 624; the panels and preset box start at x 3 and are 817 wide,
// so 3 + 817 + 3 gives 823.
constexpr int kContentHeight = 624;
} // namespace

TfmMain::TfmMain(const LEditorOptions& options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      options_(options) {
    setObjectName(QStringLiteral("fmMain"));
    InstallAccessibleNames();
    setWindowTitle(QStringLiteral("Quarix Editor V1.41"));
    // A messenger passed in the options is used but not owned; otherwise the window makes its own
    // message-box messenger and ownMessenger_ keeps it alive as long as the window.
    if (options_.messenger != nullptr) {
        messenger_ = options_.messenger;
    } else {
        ownMessenger_ = std::make_unique<LMessageBoxMessenger>();
        messenger_ = ownMessenger_.get();
    }

    // Creation: device ID 0, refreshing until the controls hold the image.
    session_ = std::make_unique<LDeviceSession>(options_.timings);
    session_->SetDeviceID(0);
    session_->SetRefreshing(true);
    // The scan takes its extra port paths, and whether to list the system's ports, straight from
    // the options.
    session_->Scan().SetExtraPorts(options_.extraPorts);
    session_->Scan().SetIncludeSystemPorts(options_.includeSystemPorts);

    // The menus and tool bar create the file actions disabled and under fixed object names;
    // ConnectPresetsAndFiles later finds them by those names, so both places must use the same
    // names.
    BuildMenus();
    BuildToolBar();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    diagram_ = new LBlockDiagram(central);
    diagram_->move(2, 2);
    connect(diagram_, &LBlockDiagram::blockSelected, this, &TfmMain::ShowBlockPanel);
    panels_ = BuildPanels(central);
    // The panels cover y 157 to 566 and the preset box starts at 568, leaving a 2-pixel gap
    // between them.
    panels_->setGeometry(3, 157, 817, 409);

    auto* preset = new QGroupBox(QStringLiteral("Preset"), central);
    preset->setObjectName(QStringLiteral("gbPreset"));
    preset->setGeometry(3, 568, 817, 54);
    edPresetNum_ = new QLineEdit(QStringLiteral("F00"), preset);
    edPresetNum_->setObjectName(QStringLiteral("edPresetNum"));
    edPresetNum_->setReadOnly(true);
    edPresetNum_->setGeometry(12, 20, 50, 24);
    edPreset_ = new QLineEdit(kDefaultPresetName, preset);
    edPreset_->setObjectName(QStringLiteral("edPreset"));
    edPreset_->setReadOnly(true);
    edPreset_->setGeometry(70, 20, 160, 24);
    auto* store = new QPushButton(QStringLiteral("Store"), preset);
    store->setObjectName(QStringLiteral("bStore"));
    store->setGeometry(250, 18, 80, 28);
    auto* recall = new QPushButton(QStringLiteral("Recall"), preset);
    recall->setObjectName(QStringLiteral("bRecall"));
    recall->setGeometry(340, 18, 80, 28);
    central->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(central);

    BuildStatusBar();

    network_ = new TfmNetwork(this);
    KeepDialogsInFrontOf(network_);
    idSelect_ = new TfmIdSelect(*messenger_, this);
    about_ = new TfmAbout(this);
    // The wiring comes after every Build step and after the dialogs are created: it connects
    // stInfo_, cbIdNumber_, network_ and idSelect_, and a connection to a still-null widget would
    // not be made.
    ConnectSession();
    ConnectScan();
    ConnectPresetsAndFiles();
    ConnectTools();

    // Wheel turns over any control of the window are swallowed.
    qApp->installEventFilter(this);
    NameControls(this); // what was polished while being built
    AddMenuShortcuts(this);
    AddPanelStepping(this, diagram_);
    // The connect action starts in its off-line form, matching the "OffLine" text the status bar
    // was built with.
    ShowConnectAction(findChild<QAction*>(QStringLiteral("bnConnect")), false);

    ensurePolished(); // the bars take their final heights before the window is sized
    FitWindowToContent(this);
    CentreOnScreen(this);

    // Fills the controls from the image as it stands at creation, before any device has been read.
    RefreshFromImage();
    session_->SetRefreshing(false);
    ShowBlockPanel(0);
    diagram_->Label(0)->setFocus(); // the keyboard starts on the selected block
    // Construction ran with device ID 0; from here on the session addresses ID 1 with a scan limit
    // of 1 until the user picks another ID.
    session_->SetDeviceID(1);
    session_->SetScanLimit(1);
    if (options_.autoConnect) {
        session_->StartUpConnect();
    }
}

// The filter is installed on qApp, which outlives this window, so it must be removed first or
// later events would reach eventFilter on a destroyed object.
TfmMain::~TfmMain() {
    qApp->removeEventFilter(this);
    // The session's link goes first: nothing it reports may reach half-destroyed widgets.
    session_->disconnect(this);
    // The scan's signals also target this window and the network dialog, so they are cut as well.
    session_->Scan().disconnect(this);
}

void TfmMain::ConnectSession() {
    LDeviceSession* s = session_.get();
    connect(s, &LDeviceSession::onlineChanged, this, &TfmMain::ShowOnLine);
    // The first status panel shows whatever info text the session reports.
    connect(s, &LDeviceSession::infoTextChanged, stInfo_, &QLabel::setText);
    connect(s, &LDeviceSession::information, this,
            [this](const QString& text) { messenger_->Information(FrontParent(this), text); });
    connect(s, &LDeviceSession::scanStarted, this, [this] {
        network_->show();
        network_->raise();
    });
    // The combo box mirrors the session's device list: it is emptied on deviceListCleared, then
    // each found ID is appended and made current at the position the session reports.
    connect(s, &LDeviceSession::deviceListCleared, cbIdNumber_, &QComboBox::clear);
    connect(s, &LDeviceSession::deviceFound, this, [this](int id, int position) {
        cbIdNumber_->addItem(QString::number(id));
        cbIdNumber_->setCurrentIndex(position);
    });
    connect(s, &LDeviceSession::enableWindowRequested, this, [this] { setEnabled(true); });
    connect(s, &LDeviceSession::stateRead, this, [this] {
        RefreshFromImage();
        // Level polling starts here once the meters exist.
        emit stateRead();
    });
    // activated fires only on a user's choice, not on the setCurrentIndex calls made while devices
    // are found, so filling the list never calls ChooseDevice.
    connect(cbIdNumber_, &QComboBox::activated, s, &LDeviceSession::ChooseDevice);
    // An ID picked in the dialog becomes both the device ID and the scan limit.
    connect(idSelect_, &TfmIdSelect::idChosen, s, [s](int id) {
        s->SetDeviceID(id);
        s->SetScanLimit(id);
    });
}

// Routes the scan's progress reports to the network dialog, closes the dialog once a device is
// found, and lets its buttons start a scan or open the ID dialog.
void TfmMain::ConnectScan() {
    LDeviceScan* scan = &session_->Scan();
    connect(scan, &LDeviceScan::statusText, network_, &TfmNetwork::SetStatusText);
    connect(scan, &LDeviceScan::counterText, network_, &TfmNetwork::SetCounterText);
    connect(scan, &LDeviceScan::portsListed, network_, &TfmNetwork::SetPorts);
    connect(scan, &LDeviceScan::portSelected, network_, &TfmNetwork::SelectPort);
    connect(scan, &LDeviceScan::progressRange, network_, &TfmNetwork::SetProgressMaximum);
    connect(scan, &LDeviceScan::progressValue, network_, &TfmNetwork::SetProgressValue);
    connect(scan, &LDeviceScan::buttonsEnabled, network_, &TfmNetwork::SetButtonsEnabled);
    connect(scan, &LDeviceScan::found, network_, &QWidget::close);
    connect(network_, &TfmNetwork::scanClicked, scan, &LDeviceScan::Start);
    connect(network_, &TfmNetwork::setIdClicked, this, &TfmMain::ShowIdSelect);
}

void TfmMain::ConnectPresetsAndFiles() {
    // Both command objects are parented to the window, so Qt deletes them with it.
    presetCommands_ = new LPresetCommands(*session_, this);
    // The buttons are found by the names the constructor gave them; with a changed name findChild
    // returns null and the button stays unconnected.
    connect(findChild<QPushButton*>(QStringLiteral("bStore")), &QPushButton::clicked,
            presetCommands_, &LPresetCommands::StoreClicked);
    connect(findChild<QPushButton*>(QStringLiteral("bRecall")), &QPushButton::clicked,
            presetCommands_, &LPresetCommands::RecallClicked);
    connect(presetCommands_, &LPresetCommands::presetStripChanged, this,
            [this](const QString& number, const QString& name) {
                edPresetNum_->setText(number);
                edPreset_->setText(name);
            });
    fileCommands_ = new LFileCommands(*session_, *messenger_, this, options_.fileChooser);
    connect(fileCommands_, &LFileCommands::imageChanged, this, &TfmMain::RefreshFromImage);
    // Every action with the given name is enabled and connected; the menu entries start with "mi"
    // and the tool bar buttons with "bn", so Open and Save each need two calls.
    const auto wire = [this](const char* name, void (LFileCommands::*slot)()) {
        for (QAction* a : findChildren<QAction*>(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, fileCommands_, slot);
        }
    };
    wire("miOpen", &LFileCommands::Open);
    wire("bnOpen", &LFileCommands::Open);
    wire("miSave", &LFileCommands::Save);
    wire("bnSave", &LFileCommands::Save);
    wire("miUpload", &LFileCommands::Upload);
    wire("miDownload", &LFileCommands::Download);
}

void TfmMain::BuildMenus() {
    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    auto disabled = [](QAction* a) {
        a->setEnabled(false); // arrives with the file and transfer commands
        return a;
    };
    disabled(file->addAction(QStringLiteral("&Open")))->setObjectName("miOpen");
    disabled(file->addAction(QStringLiteral("&Save")))->setObjectName("miSave");
    file->addSeparator();
    disabled(file->addAction(QStringLiteral("&Upload")))->setObjectName("miUpload");
    disabled(file->addAction(QStringLiteral("&Download")))->setObjectName("miDownload");
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("&Exit"));
    exit->setObjectName("miExit");
    // Exit goes through close(), so closeEvent still closes the session and the network dialog.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    auto* view = menuBar()->addMenu(QStringLiteral("&View"));
    acStatusBar_ = view->addAction(QStringLiteral("&Status Bar"));
    acStatusBar_->setObjectName("miStatusBar");
    acStatusBar_->setCheckable(true);
    acStatusBar_->setChecked(true);
    // The check state is already toggled when triggered fires, so ToggleStatusBar reads the new
    // state.
    connect(acStatusBar_, &QAction::triggered, this, &TfmMain::ToggleStatusBar);
    acToolBar_ = view->addAction(QStringLiteral("&Tool Bar"));
    acToolBar_->setObjectName("miToolBar");
    acToolBar_->setCheckable(true);
    acToolBar_->setChecked(true);
    connect(acToolBar_, &QAction::triggered, this, &TfmMain::ToggleToolBar);
    view->addSeparator();
    acLevelDisplay_ = view->addAction(QStringLiteral("Level Display"));
    acLevelDisplay_->setObjectName("miLevelDisplay");
    acLevelDisplay_->setCheckable(true);
    acLevelDisplay_->setChecked(true);

    auto* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    QAction* setId = tools->addAction(QStringLiteral("Setting ID"));
    setId->setObjectName("miSettingId");
    connect(setId, &QAction::triggered, this, &TfmMain::ShowIdSelect);
    tools->addSeparator();
    QAction* testTone = tools->addAction(QStringLiteral("Test Tone"));
    testTone->setObjectName("miTestTone");
    connect(testTone, &QAction::triggered, this, &TfmMain::ShowTestTone);
    QAction* copy = tools->addAction(QStringLiteral("Copy"));
    copy->setObjectName("miCopy");
    connect(copy, &QAction::triggered, this, &TfmMain::ShowCopy);
    tools->addSeparator();
    QAction* lockSetup = tools->addAction(QStringLiteral("Lock Setup"));
    lockSetup->setObjectName("miLockSetup");
    connect(lockSetup, &QAction::triggered, this, &TfmMain::ShowLockSetup);

    auto* help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction* about = help->addAction(QStringLiteral("About"));
    about->setObjectName("miAbout");
    connect(about, &QAction::triggered, this, &TfmMain::ShowAbout);
}

void TfmMain::BuildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Tools"));
    toolBar_->setObjectName(QStringLiteral("tbMain"));
    toolBar_->setMovable(false);
    QStyle* s = style();
    QAction* save =
        toolBar_->addAction(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    save->setObjectName("bnSave");
    save->setEnabled(false);
    QAction* open =
        toolBar_->addAction(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Open"));
    open->setObjectName("bnOpen");
    open->setEnabled(false);
    QAction* conn =
        toolBar_->addAction(s->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("Connect"));
    conn->setObjectName("bnConnect");
    // The connect button leaves the choice between connecting and disconnecting to the session.
    connect(conn, &QAction::triggered, this, [this] { session_->ConnectButton(); });
    QAction* help =
        toolBar_->addAction(s->standardIcon(QStyle::SP_MessageBoxQuestion), QStringLiteral("Help"));
    help->setObjectName("bnHelp");
    connect(help, &QAction::triggered, this, &TfmMain::ShowAbout);

    // The expanding spacer pushes the ID label and combo box to the right end of the tool bar.
    auto* spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    toolBar_->addWidget(new QLabel(QStringLiteral("ID Number : "), toolBar_));
    cbIdNumber_ = new QComboBox(toolBar_);
    cbIdNumber_->setObjectName(QStringLiteral("cbIdNumber"));
    cbIdNumber_->setMinimumWidth(70);
    toolBar_->addWidget(cbIdNumber_);
}

void TfmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbMain"));
    bar->setSizeGripEnabled(false);
    // Without autoFillBackground the Window colour that ShowOnLine sets in the palette would not
    // be painted.
    bar->setAutoFillBackground(true);
    stInfo_ = new QLabel(LDeviceSession::InfoText(), bar);
    stInfo_->setObjectName(QStringLiteral("stInfo"));
    // The three fixed widths add up to 650 + 60 + 50 = 760 pixels.
    stInfo_->setFixedWidth(650);
    stStatus_ = new QLabel(QStringLiteral("Status: "), bar);
    stStatus_->setObjectName(QStringLiteral("stStatus"));
    stStatus_->setFixedWidth(60);
    stStatus_->setAlignment(Qt::AlignCenter);
    stConnection_ = new QLabel(QStringLiteral("OffLine"), bar);
    stConnection_->setObjectName(QStringLiteral("stConnection"));
    stConnection_->setFixedWidth(50);
    stConnection_->setAlignment(Qt::AlignCenter);
    bar->addWidget(stInfo_);
    bar->addWidget(stStatus_);
    bar->addWidget(stConnection_);
}

void TfmMain::ShowOnLine(bool online) {
    stConnection_->setText(online ? QStringLiteral("OnLine") : QStringLiteral("OffLine"));
    QPalette pal = statusBar()->palette();
    // Off line the bar goes back to the default palette's Button colour rather than keeping the
    // last colour set.
    pal.setColor(QPalette::Window, online ? QColor(Qt::red) : QPalette().color(QPalette::Button));
    statusBar()->setPalette(pal);
    ShowConnectAction(findChild<QAction*>(QStringLiteral("bnConnect")), online);
}

// Returns the label's text, so callers get "OnLine" or "OffLine" exactly as shown.
QString TfmMain::ConnectionState() const {
    return stConnection_->text();
}

void TfmMain::ToggleStatusBar() {
    // The action toggled itself before this runs.
    statusBar()->setVisible(acStatusBar_->isChecked());
    FitWindowToContent(this);
}

void TfmMain::ToggleToolBar() {
    toolBar_->setVisible(acToolBar_->isChecked());
    FitWindowToContent(this);
}

void TfmMain::ShowIdSelect() {
    idSelect_->SetCurrentId(session_->GetDeviceID()); // the device in use, not the last typing
    ExecInFront(idSelect_, this);
}

void TfmMain::ShowAbout() {
    ExecInFront(about_, this);
}

// Only widgets whose top-level window is this one are affected; dialogs are windows of their own,
// so wheel turns over them pass through.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && w->window() == this) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QStackedWidget* TfmMain::BuildPanels(QWidget* parent) {
    // Each panel and each channel's PEQ page edits the same unit object of the session;
    // ShowBlockPanel finds pages by object name, so the order they are added here does not matter
    // to it.
    auto* stack = new QStackedWidget(parent);
    stack->setObjectName(QStringLiteral("ipPanels"));
    LUnitControl& unit = session_->Unit();
    gainPanel_ = new LGainPanel(unit, stack);
    stack->addWidget(gainPanel_->Widget());
    delayPanel_ = new LDelayPanel(unit, stack);
    stack->addWidget(delayPanel_->Widget());
    gatePanel_ = new LGatePanel(unit, stack);
    stack->addWidget(gatePanel_->Widget());
    matrixPanel_ = new LMatrixPanel(unit, stack);
    stack->addWidget(matrixPanel_->Widget());
    for (int tag = 0; tag < kChannelCount; ++tag) {
        auto* page = new LPeqPage(tag, unit, stack);
        peqPages_[static_cast<std::size_t>(tag)] = page;
        stack->addWidget(page->Widget());
    }
    return stack;
}

void TfmMain::ShowBlockPanel(int tag) {
    // A tag with no matching page leaves the stack on its current page.
    auto* panel = panels_->findChild<QWidget*>(BlockPanelName(tag));
    if (panel != nullptr) {
        panels_->setCurrentWidget(panel);
    }
}

void TfmMain::ShowPresetStrip() {
    edPresetNum_->setText(PresetNumberText(session_->Presets().currentPreset));
    edPreset_->setText(PresetNameText(std::span<const char>(session_->Unit().Name())));
}

void TfmMain::RefreshFromImage() {
    const LUnitControl& unit = session_->Unit();
    session_->SetRefreshing(true);
    ShowPresetStrip();
    // Per input: strip, gate, crossover and bands, delay. Per output: routing, crossover and
    // bands, strip, limiter, delay.
    for (int tag = 0; tag < kInputCount; ++tag) {
        const std::array<LChannelView*, 4> order{
            gainPanel_, gatePanel_, peqPages_[static_cast<std::size_t>(tag)], delayPanel_};
        for (LChannelView* view : order) {
            view->ShowChannel(tag, unit);
        }
    }
    for (int tag = kInputCount; tag < kChannelCount; ++tag) {
        const std::array<LChannelView*, 5> order{matrixPanel_,
                                                 peqPages_[static_cast<std::size_t>(tag)],
                                                 gainPanel_, gatePanel_, delayPanel_};
        for (LChannelView* view : order) {
            view->ShowChannel(tag, unit);
        }
    }
    ShowRouting();
    // The refreshing flag is cleared before the graphs are redrawn, since the redraw only paints
    // and does not change controls.
    session_->SetRefreshing(false);
    for (int tag = 0; tag < kChannelCount; ++tag) {
        DrawChannelResponse(tag);
    }
}

void TfmMain::ShowRouting() {
    // One routing byte per output, indexed by output number (0 upward) rather than by channel tag.
    std::array<std::uint8_t, 4> bits{};
    for (int o = 0; o < kOutputCount; ++o) {
        bits[static_cast<std::size_t>(o)] = session_->Unit().GetMatrix(o);
    }
    diagram_->Sketch()->SetMatrix(bits);
}

void TfmMain::DrawChannelResponse(int tag) {
    // Tags outside 0..kChannelCount-1 are ignored here, while ResponseSet, Graph and PeqPage use
    // at() and throw std::out_of_range for them.
    if (tag >= 0 && tag < kChannelCount) {
        peqPages_[static_cast<std::size_t>(tag)]->DrawChannelResponse();
    }
}

const LResponseSet& TfmMain::ResponseSet(int tag) const {
    return peqPages_.at(static_cast<std::size_t>(tag))->ResponseSet();
}

LMyFFTDraw* TfmMain::Graph(int tag) const {
    return peqPages_.at(static_cast<std::size_t>(tag))->Graph();
}

LPeqPage* TfmMain::PeqPage(int tag) const {
    return peqPages_.at(static_cast<std::size_t>(tag));
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // The session is closed before the window, and the network dialog, a separate window, is
    // closed explicitly so it does not stay open.
    session_->Close();
    network_->close();
    QMainWindow::closeEvent(event);
}

} // namespace quarix
