// TfmMain: the editor's main window. It composes the device session (the link, the
// connection, the unit image), the block diagram, the panels and the dialogs, and keeps the
// entry points other parts call (SendCommand, OpenLink, Disconnect, RefreshFromImage, ...) as
// forwards. Handlers of a panel live in the panel's class (src/ui/panels/), the request chains
// in the session's folder (src/ui/session/), dialogs in src/ui/dialogs/.
// Everything here runs on the GUI thread.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "ui/messenger.h"
#include "ui/session/device_session.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolBar;

namespace quarix {

class LBlockDiagram;
class LChannelView;
class LDelayPanel;
class LFileChooser;
class LFileCommands;
class LPresetCommands;
class LGainPanel;
class LGatePanel;
class LMatrixPanel;
class LMyFFTDraw;
class LPeqPage;
class LResponseSet;
class TfmAbout;
class TfmIdSelect;
class TfmNetwork;
class LChannelCopy;
class LLevelMeters;
class LLockSetupChain;
class LUnlockChain;
class TfmCopy;
class TfmLockPassWord;
class TfmLockSetup;
class TfmTest;

struct LEditorOptions {
    QStringList extraPorts;         // --port PATH, tried with the system's ports
    bool includeSystemPorts = true; // false in demo mode and in tests
    LConnectionTimings timings;
    LMessenger* messenger = nullptr;     // not owned; null = real message boxes
    bool autoConnect = true;             // start the scan 300 ms after creation
    LFileChooser* fileChooser = nullptr; // not owned; null = Qt's file dialogs
};

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(const LEditorOptions& options = {}, QWidget* parent = nullptr);
    ~TfmMain() override;

    LDeviceSession& Session() { return *session_; }

    // Entry points, forwarded to the session.
    bool IsRefreshing() const { return session_->IsRefreshing(); }
    std::uint8_t GetDeviceID() const { return session_->GetDeviceID(); }
    void SendCommand(const LCmd& cmd, bool appendOnly) { session_->SendCommand(cmd, appendOnly); }
    void LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t elapsedMs) {
        session_->LinkFrame(link, frame, elapsedMs);
    }
    void SetDeviceID(int id) { session_->SetDeviceID(id); }
    void SetScanLimit(int id) { session_->SetScanLimit(id); }
    int ScanLimit() const { return session_->ScanLimit(); }
    const QString& PortName() const { return session_->PortName(); }
    void OpenLink() { session_->OpenLink(); }
    void Disconnect() { session_->Disconnect(); }
    LUnitControl& Unit() { return session_->Unit(); }
    LCommProc* Link() const { return session_->Link(); }
    bool IsOnLine() const { return session_->IsOnLine(); }
    bool IsLockPromptDue() const { return session_->IsLockPromptDue(); }
    int CurrentPresetNumber() const { return session_->Presets().currentPreset; }
    // Preset list in the recall layout: "     F00=  Default Preset", then U00..U31.
    QStringList PresetList() const { return session_->Presets().PresetList(); }

    void ShowIdSelect();
    void ShowAbout();
    LPresetCommands& PresetCommands() { return *presetCommands_; }
    LFileCommands& FileCommands() { return *fileCommands_; }
    // Tools menu: "Test Tone", "Copy", "Lock Setup"; the lock prompt opens the unlock dialog.
    void ShowTestTone();
    void ShowCopy();
    void ShowLockSetup();
    void ShowUnlock();
    // The copy entry: on the device through the op state, else in the image (copy number 0..13).
    void CopyChannel(int number);
    LLevelMeters& LevelMeters() { return *levelMeters_; }

    // Copies the image into every control (sending nothing), then redraws the six graphs.
    void RefreshFromImage();
    void DrawChannelResponse(int tag);

    LMessenger& Messenger() { return *messenger_; }
    TfmNetwork* Network() const { return network_; }
    QString ConnectionState() const;
    const LResponseSet& ResponseSet(int tag) const;
    LMyFFTDraw* Graph(int tag) const;
    LPeqPage* PeqPage(int tag) const;

signals:
    // The device's complete state has been read and shown.
    void stateRead();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    QStackedWidget* BuildPanels(QWidget* parent);
    void ConnectSession();
    void ConnectScan();
    void ConnectPresetsAndFiles();
    void ConnectTools(); // matrix, copy, test signal, level meters, lock
    void ShowRouting();
    // The connection state: the third status panel ("OnLine"/"OffLine") and the status bar's
    // colour (red while on line) change together.
    void ShowOnLine(bool online);
    void ShowPresetStrip();
    void ShowBlockPanel(int tag);
    void ToggleStatusBar();
    void ToggleToolBar();

    LEditorOptions options_;
    std::unique_ptr<LMessenger> ownMessenger_;
    LMessenger* messenger_ = nullptr;
    std::unique_ptr<LDeviceSession> session_;

    // Panels, in the order RefreshFromImage walks them.
    LGainPanel* gainPanel_ = nullptr;
    LDelayPanel* delayPanel_ = nullptr;
    LGatePanel* gatePanel_ = nullptr;
    LMatrixPanel* matrixPanel_ = nullptr;
    std::array<LPeqPage*, kChannelCount> peqPages_{};

    // Widgets.
    LBlockDiagram* diagram_ = nullptr;
    QStackedWidget* panels_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QComboBox* cbIdNumber_ = nullptr;
    QLabel* stInfo_ = nullptr;
    QLabel* stStatus_ = nullptr;
    QLabel* stConnection_ = nullptr;
    QLineEdit* edPresetNum_ = nullptr;
    QLineEdit* edPreset_ = nullptr;
    QAction* acStatusBar_ = nullptr;
    QAction* acToolBar_ = nullptr;
    QAction* acLevelDisplay_ = nullptr;
    TfmNetwork* network_ = nullptr;
    TfmIdSelect* idSelect_ = nullptr;
    TfmAbout* about_ = nullptr;
    LPresetCommands* presetCommands_ = nullptr;
    LFileCommands* fileCommands_ = nullptr;
    TfmCopy* copy_ = nullptr;
    TfmTest* test_ = nullptr;
    TfmLockSetup* lockSetup_ = nullptr;
    TfmLockPassWord* lockPassWord_ = nullptr;
    LChannelCopy* copyChain_ = nullptr;
    LLevelMeters* levelMeters_ = nullptr;
    LLockSetupChain* lockSetupChain_ = nullptr;
    LUnlockChain* unlockChain_ = nullptr;
};

} // namespace quarix
