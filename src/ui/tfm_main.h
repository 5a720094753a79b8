// TfmMain: the editor's main window. It owns the unit image, the six response sets and the link
// to one device. Its behaviour is split by concern over several files:
//   tfm_main.cpp             creation, layout, menus, view toggles, RefreshFromImage, closing
//   tfm_main_panels.cpp      the ten panels brought to the front by the block labels
//   tfm_main_connection.cpp  SendCommand, OpenLink, handshake, frame dispatch, link errors,
//                            Disconnect, the connection timers
//   tfm_main_scan.cpp        probe answers and unanswered probes of the scan, device ID list
//   tfm_main_presets.cpp     the preset directory read and the preset strip
//   tfm_main_response.cpp    DrawChannelResponse
// Everything here runs on the GUI thread.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

#include "link/link_owner.h"
#include "model/unit_control.h"
#include "response/response_set.h"
#include "ui/messenger.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QWidget;

namespace quarix {

class LBlockDiagram;
class LCommProc;
class LMyFFTDraw;
class TfmAbout;
class TfmIdSelect;
class TfmNetwork;

// Timings of the connection (ms). The defaults are the device's; tests shrink them.
struct LConnectionTimings {
    int startConnect = 300;  // tmStartConnect
    int disconnect = 300;    // tmDisconnect
    int lockPrompt = 100;    // lock prompt timer
    int networkStep = 100;   // TfmNetwork's tmConnect
    int linkReplyWait = 800; // a new link
    int scanReplyWait = 100; // port opened for a scan, and after each probe answer
    int scanCompleteReplyWait = 1000;
    int switchDeviceReplyWait = 5000;
    int keepAliveInterval = 2000; // poll an idle device this long after the last send;
                                  // the poll waits as long for its answer
};

struct LEditorOptions {
    QStringList extraPorts;         // --port PATH, tried with the system's ports
    bool includeSystemPorts = true; // false in demo mode and in tests
    LConnectionTimings timings;
    LMessenger* messenger = nullptr; // not owned; null = real message boxes
    bool autoConnect = true;         // start the scan 300 ms after creation
};

class TfmMain : public QMainWindow, public LSetterHost, public LLinkOwner {
    Q_OBJECT
public:
    explicit TfmMain(const LEditorOptions& options = {}, QWidget* parent = nullptr);
    ~TfmMain() override;

    // LSetterHost
    bool IsRefreshing() const override { return refreshing_; }
    std::uint8_t GetDeviceID() const override { return deviceId_; }
    // The one send entry: frames the command and hands it to the link; dropped without a link.
    void SendCommand(const LCmd& cmd, bool appendOnly) override;

    // LLinkOwner (GUI thread)
    void LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t elapsedMs) override;
    void LinkError(LCommProc* link, int code, int value) override;

    void SetDeviceID(int id) { deviceId_ = static_cast<std::uint8_t>(id); }
    void SetScanLimit(int id) { scanLimit_ = id; }
    int ScanLimit() const { return scanLimit_; }
    void SetPortName(const QString& name) { portName_ = name; }
    const QString& PortName() const { return portName_; }
    void OpenLink();
    void Disconnect();
    void ShowIdSelect();
    void ShowAbout();

    void RefreshFromImage();
    void DrawChannelResponse(int tag);

    LUnitControl& Unit() { return unit_; }
    LMessenger& Messenger() { return *messenger_; }
    TfmNetwork* Network() const { return network_; }
    LCommProc* Link() const { return link_.get(); }
    QString ConnectionState() const;
    bool IsOnLine() const;
    bool IsLockPromptDue() const { return lockPromptDue_; }
    int CurrentPresetNumber() const { return currentPreset_; }
    // Preset list in the recall layout: "     F00=  Default Preset", then U00..U31.
    QStringList PresetList() const;
    const LResponseSet& ResponseSet(int tag) const { return responses_.at(std::size_t(tag)); }
    LMyFFTDraw* Graph(int tag) const { return graphs_.at(std::size_t(tag)); }

signals:
    // The device's complete state has been read and shown.
    void stateRead();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // tfm_main.cpp
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    // The connection state: the flag, the third status panel ("OnLine"/"OffLine") and the
    // status bar's colour (red while on line) change together.
    void SetOnLine(bool online);
    // The first status panel's fixed text.
    static QString InfoText();
    void ToggleStatusBar();
    void ToggleToolBar();
    // tfm_main_panels.cpp
    QStackedWidget* BuildPanels(QWidget* parent);
    QWidget* BuildPeqPage(int tag, QWidget* parent);
    void ShowBlockPanel(int tag);
    // tfm_main_connection.cpp
    void OnConnectButton();
    void DispatchFrame(const LCmd& frame);
    void OnTypeAnswer(const LCmd& frame);
    void OnStatusAnswer(const LCmd& frame);
    void OnStateChunk(const LCmd& frame);
    void ScanComplete();
    void DestroyLink();
    void ResetLevelBars();
    void OnDisconnectTick();
    void OnLockPromptTick();
    // tfm_main_scan.cpp
    void OnProbeAnswer(std::uint8_t address);
    void OnProbeUnanswered(int id);
    void OnDeviceIdChosen(int index);
    // tfm_main_presets.cpp
    void OnPresetTable(const LCmd& frame);
    void OnPresetNumber(const LCmd& frame);
    void OnPresetName(const LCmd& frame);
    void ShowPresetStrip();

    LEditorOptions options_;
    std::unique_ptr<LMessenger> ownMessenger_;
    LMessenger* messenger_ = nullptr;

    LUnitControl unit_;
    std::vector<LResponseSet> responses_; // one per channel tag, InA..Out4
    std::array<LMyFFTDraw*, kChannelCount> graphs_{};
    bool refreshing_ = true; // set until creation is done

    // Connection.
    std::unique_ptr<LCommProc> link_; // none while off line
    QString portName_;
    std::uint8_t deviceId_ = 0;
    int scanLimit_ = 1;
    int foundCount_ = 0;
    bool scanning_ = false;
    bool online_ = false;
    bool lockPromptDue_ = false;
    int currentPreset_ = 0;
    std::array<QString, kPresetCount> presetNames_; // 14 characters each
    QTimer tmStartConnect_;
    QTimer tmDisconnect_;
    QTimer tmLockPrompt_;
    QTimer tmLevel_;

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
};

} // namespace quarix
