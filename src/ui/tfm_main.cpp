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

#include "link/comm_proc.h"
#include "ui/block_diagram.h"
#include "ui/tfm_about.h"
#include "ui/tfm_id_select.h"
#include "ui/tfm_network.h"

namespace quarix {

namespace {
constexpr int kWindowWidth = 827;
constexpr int kWindowHeight = 725;
constexpr int kHeightWithoutStatusBar = 697;
} // namespace

TfmMain::TfmMain(const LEditorOptions& options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      options_(options) {
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Quarix Editor V1.41"));
    if (options_.messenger != nullptr) {
        messenger_ = options_.messenger;
    } else {
        ownMessenger_ = std::make_unique<LMessageBoxMessenger>();
        messenger_ = ownMessenger_.get();
    }

    // Creation: device ID 0, refreshing until the controls hold the image.
    deviceId_ = 0;
    refreshing_ = true;
    unit_.SetHost(this);
    for (auto& name : presetNames_) {
        name = QStringLiteral("Default Preset");
    }
    responses_.reserve(kChannelCount);
    for (int tag = 0; tag < kChannelCount; ++tag) {
        responses_.emplace_back(tag);
    }

    BuildMenus();
    BuildToolBar();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    diagram_ = new LBlockDiagram(central);
    diagram_->move(2, 2);
    connect(diagram_, &LBlockDiagram::blockSelected, this, &TfmMain::ShowBlockPanel);
    panels_ = BuildPanels(central);
    panels_->setGeometry(3, 157, 817, 409);

    auto* preset = new QGroupBox(QStringLiteral("Preset"), central);
    preset->setObjectName(QStringLiteral("gbPreset"));
    preset->setGeometry(3, 568, 817, 54);
    edPresetNum_ = new QLineEdit(QStringLiteral("F00"), preset);
    edPresetNum_->setObjectName(QStringLiteral("edPresetNum"));
    edPresetNum_->setReadOnly(true);
    edPresetNum_->setGeometry(12, 20, 50, 24);
    edPreset_ = new QLineEdit(QStringLiteral("Default Preset"), preset);
    edPreset_->setObjectName(QStringLiteral("edPreset"));
    edPreset_->setReadOnly(true);
    edPreset_->setGeometry(70, 20, 160, 24);
    auto* store = new QPushButton(QStringLiteral("Store"), preset);
    store->setObjectName(QStringLiteral("bStore"));
    store->setGeometry(250, 18, 80, 28);
    store->setEnabled(false); // device presets arrive with their own dialogs
    auto* recall = new QPushButton(QStringLiteral("Recall"), preset);
    recall->setObjectName(QStringLiteral("bRecall"));
    recall->setGeometry(340, 18, 80, 28);
    recall->setEnabled(false);
    setCentralWidget(central);

    BuildStatusBar();

    network_ = new TfmNetwork(this, this);
    network_->SetExtraPorts(options_.extraPorts);
    network_->SetIncludeSystemPorts(options_.includeSystemPorts);
    network_->SetStepInterval(options_.timings.networkStep);
    idSelect_ = new TfmIdSelect(this, this);
    about_ = new TfmAbout(this);

    tmStartConnect_.setSingleShot(true);
    tmStartConnect_.setInterval(options_.timings.startConnect);
    connect(&tmStartConnect_, &QTimer::timeout, this, &TfmMain::OnConnectButton);
    tmDisconnect_.setSingleShot(true);
    tmDisconnect_.setInterval(options_.timings.disconnect);
    connect(&tmDisconnect_, &QTimer::timeout, this, &TfmMain::OnDisconnectTick);
    tmLockPrompt_.setSingleShot(true);
    tmLockPrompt_.setInterval(options_.timings.lockPrompt);
    connect(&tmLockPrompt_, &QTimer::timeout, this, &TfmMain::OnLockPromptTick);
    tmLevel_.setInterval(300); // level polling arrives with the meters

    // Wheel turns over any control of the window are swallowed.
    qApp->installEventFilter(this);

    setFixedSize(kWindowWidth, kWindowHeight);

    RefreshFromImage();
    refreshing_ = false;
    ShowBlockPanel(0);
    deviceId_ = 1;
    scanLimit_ = 1;
    if (options_.autoConnect) {
        tmStartConnect_.start();
    }
}

TfmMain::~TfmMain() {
    qApp->removeEventFilter(this);
    DestroyLink();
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
    connect(exit, &QAction::triggered, this, &QWidget::close);

    auto* view = menuBar()->addMenu(QStringLiteral("&View"));
    acStatusBar_ = view->addAction(QStringLiteral("&Status Bar"));
    acStatusBar_->setObjectName("miStatusBar");
    acStatusBar_->setCheckable(true);
    acStatusBar_->setChecked(true);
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
    acLevelDisplay_->setEnabled(false); // arrives with the level meters

    auto* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    QAction* setId = tools->addAction(QStringLiteral("Setting ID"));
    setId->setObjectName("miSettingId");
    connect(setId, &QAction::triggered, this, &TfmMain::ShowIdSelect);
    tools->addSeparator();
    disabled(tools->addAction(QStringLiteral("Test Tone")))->setObjectName("miTestTone");
    disabled(tools->addAction(QStringLiteral("Copy")))->setObjectName("miCopy");
    tools->addSeparator();
    disabled(tools->addAction(QStringLiteral("Lock Setup")))->setObjectName("miLockSetup");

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
    connect(conn, &QAction::triggered, this, &TfmMain::OnConnectButton);
    QAction* help =
        toolBar_->addAction(s->standardIcon(QStyle::SP_MessageBoxQuestion), QStringLiteral("Help"));
    help->setObjectName("bnHelp");
    connect(help, &QAction::triggered, this, &TfmMain::ShowAbout);

    auto* spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    toolBar_->addWidget(new QLabel(QStringLiteral("ID Number : "), toolBar_));
    cbIdNumber_ = new QComboBox(toolBar_);
    cbIdNumber_->setObjectName(QStringLiteral("cbIdNumber"));
    cbIdNumber_->setMinimumWidth(70);
    toolBar_->addWidget(cbIdNumber_);
    connect(cbIdNumber_, &QComboBox::activated, this, &TfmMain::OnDeviceIdChosen);
}

void TfmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbMain"));
    bar->setSizeGripEnabled(false);
    bar->setAutoFillBackground(true);
    stInfo_ = new QLabel(InfoText(), bar);
    stInfo_->setObjectName(QStringLiteral("stInfo"));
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

QString TfmMain::InfoText() {
    return QStringLiteral("Quarix Editor: serial line 9600 8N1");
}

void TfmMain::SetOnLine(bool online) {
    online_ = online;
    stConnection_->setText(online ? QStringLiteral("OnLine") : QStringLiteral("OffLine"));
    QPalette pal = statusBar()->palette();
    pal.setColor(QPalette::Window, online ? QColor(Qt::red) : QPalette().color(QPalette::Button));
    statusBar()->setPalette(pal);
}

QString TfmMain::ConnectionState() const {
    return stConnection_->text();
}

bool TfmMain::IsOnLine() const {
    return online_;
}

void TfmMain::ToggleStatusBar() {
    // The action toggled itself before this runs.
    if (!acStatusBar_->isChecked()) {
        statusBar()->hide();
        setFixedSize(kWindowWidth, kHeightWithoutStatusBar);
    } else {
        setFixedSize(kWindowWidth, kWindowHeight);
        statusBar()->show();
    }
}

void TfmMain::ToggleToolBar() {
    toolBar_->setVisible(acToolBar_->isChecked());
}

void TfmMain::ShowIdSelect() {
    idSelect_->exec();
}

void TfmMain::ShowAbout() {
    about_->exec();
}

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

void TfmMain::RefreshFromImage() {
    refreshing_ = true;
    ShowPresetStrip();
    // Channel controls arrive with their own panels; the sketch and the graphs show the image now.
    std::array<std::uint8_t, 4> bits{};
    for (int o = 0; o < kOutputCount; ++o) {
        bits[static_cast<std::size_t>(o)] = unit_.GetMatrix(o);
    }
    diagram_->Sketch()->SetMatrix(bits);
    refreshing_ = false;
    for (int tag = 0; tag < kChannelCount; ++tag) {
        DrawChannelResponse(tag);
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    if (link_) {
        SendCommand(CM_MCS_CMD(kBroadcastAddress, kCodeRelease), true);
        DestroyLink();
    }
    network_->close();
    QMainWindow::closeEvent(event);
}

} // namespace quarix
