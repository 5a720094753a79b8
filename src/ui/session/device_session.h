// LDeviceSession: the editor's connection to one device, without any widget. It owns the unit
// image, the link, the current device ID and scan limit, the device ID list, the connection
// timers, the scan over ports and IDs (LDeviceScan), the handshake, the frame dispatch and the
// preset directory read. The window shows what it reports through signals and calls its
// entry points; nothing here knows a widget.
//
// The request chains of presets and transfers (op state; store, recall, copy, upload,
// download) belong next to this class in src/ui/session/: they send through SendCommand and
// take the replies the session does not handle itself from replyReceived().
//
// Everything here runs on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "link/link_owner.h"
#include "model/unit_control.h"
#include "ui/session/preset_directory.h"
#include "ui/session/reply_gate.h"

namespace quarix {

class LCommProc;
class LDeviceScan;

// The one pending multi-step operation that the device's plain acknowledgement continues.
enum class LOpState { Idle, Recall, Store, Upload, Download, Copy };

// Timings of the connection (ms). The defaults are the device's; tests shrink them.
struct LConnectionTimings {
    int startConnect = 300;  // tmStartConnect
    int disconnect = 300;    // tmDisconnect
    int lockPrompt = 100;    // lock prompt timer
    int networkStep = 100;   // the scan's step from one port to the next (tmConnect)
    int linkReplyWait = 800; // a new link
    int scanReplyWait = 100; // port opened for a scan, and after each probe answer
    int scanCompleteReplyWait = 1000;
    int switchDeviceReplyWait = 5000;
    int keepAliveInterval = 2000; // poll an idle device this long after the last send;
                                  // the poll waits as long for its answer
    // Reply waits the preset and transfer chains set for their next requests.
    int chainShortWait = 1000; // after a recall's, an upload selection's or a copy's ack
    int chainLongWait = 2000;  // preset name and store, factory reset, directory after download
    int recallWait = 3000;     // the recall command itself
};

class LDeviceSession : public QObject, public LSetterHost, public LLinkOwner {
    Q_OBJECT
public:
    explicit LDeviceSession(const LConnectionTimings& timings = {}, QObject* parent = nullptr);
    ~LDeviceSession() override;

    // LSetterHost
    bool IsRefreshing() const override { return refreshing_; }
    std::uint8_t GetDeviceID() const override { return deviceId_; }
    // The one send entry: frames the command and hands it to the link; dropped without a link.
    void SendCommand(const LCmd& cmd, bool appendOnly) override;

    // LLinkOwner
    void LinkFrame(LCommProc* link, const Bytes& frame, std::uint32_t elapsedMs) override;
    void LinkError(LCommProc* link, int code, int value) override;

    // The window sets this while it copies the image into its controls.
    void SetRefreshing(bool on) { refreshing_ = on; }

    void SetDeviceID(int id) { deviceId_ = static_cast<std::uint8_t>(id); }
    void SetScanLimit(int id) { scanLimit_ = id; }
    int ScanLimit() const { return scanLimit_; }
    void SetPortName(const QString& name) { portName_ = name; }
    const QString& PortName() const { return portName_; }

    // Starts the one-shot start-up timer; its tick acts as the connect button.
    void StartUpConnect();
    // The connect button: off line, a scan starts (scanStarted tells the window to show it);
    // on line, Disconnect.
    void ConnectButton();
    // Tries the port named by PortName (called by the scan). False when the port cannot be
    // opened ("COM Port Error!!" has been shown; OpenErrorText says why).
    bool OpenLink();
    const QString& OpenErrorText() const { return openError_; }
    // Goes off line: release to every device, port closed; the image stays.
    void Disconnect();
    // Window closing: the release frame (at once, even behind a frame in flight), then the
    // port closed; nothing else.
    void Close();
    // A position of the device ID list was chosen: switches to that device.
    void ChooseDevice(int index);

    // Requests that start the connection's own reads: the preset directory (then names, then
    // the complete state) and the complete state alone, from the current device. The chains
    // use them after a recall, a copy or a download.
    void ReadPresetDirectory();
    void ReadState();

    // The op state. An acknowledgement runs the state's step (RunAcknowledgement), hands the
    // state it found to acknowledged() and leaves the state idle; a handler may set the next one.
    // A disconnect drops a pending state, so no later acknowledgement continues a dead chain.
    void SetOpState(LOpState state) { opState_ = state; }
    LOpState OpState() const { return opState_; }

    // The current preset number (0 factory, 1..32) and the list name of a user slot, as the
    // store and recall chains set them.
    void SetCurrentPreset(int preset) { presets_.currentPreset = preset; }
    void SetPresetName(int slot, const QString& name);

    // Level polling (tmLevel, 300 ms): a level request each tick while on line, from the end of
    // a state read on, as long as "Level Display" is on and no transfer holds it.
    void SetLevelDisplay(bool on);
    bool LevelDisplay() const { return levelDisplay_; }
    void HoldLevelPolling(bool hold);
    bool IsLevelPolling() const { return tmLevel_.isActive(); }
    // Sets the reply wait of the link, if there is one (the chains' own waits).
    void SetReplyWait(int ms);

    LUnitControl& Unit() { return unit_; }
    const LUnitControl& Unit() const { return unit_; }
    LDeviceScan& Scan() { return *scan_; }
    LCommProc* Link() const { return link_.get(); }
    const LConnectionTimings& Timings() const { return timings_; }
    bool IsOnLine() const { return online_; }
    bool IsScanning() const { return scanning_; }
    bool IsLockPromptDue() const { return lockPromptDue_; }
    void SetLockPromptDue(bool due) { lockPromptDue_ = due; }
    // Device IDs found by the scan, one per position of the window's ID list.
    const std::vector<std::uint8_t>& DeviceIds() const { return deviceIds_; }
    const LPresetDirectory& Presets() const { return presets_; }

    // The fixed text of the status bar's first panel.
    static QString InfoText();

signals:
    // The connection state changed ("OnLine" / "OffLine").
    void onlineChanged(bool online);
    // The status bar's first panel should read this.
    void infoTextChanged(const QString& text);
    // A modal information box; the session goes on once the slot returns (connect directly).
    void information(const QString& text);
    // The connect button started a scan: the window shows the scan window.
    void scanStarted();
    // The device ID list was emptied, or a device was found at `position` of it.
    void deviceListCleared();
    void deviceFound(int id, int position);
    // The main window should be enabled again (a transfer may have disabled it).
    void enableWindowRequested();
    // The device's complete state is in the image: the window shows it.
    void stateRead();
    // The lock prompt timer ticked with the prompt due: the window opens the unlock dialog.
    void unlockPromptDue();
    // The link went away (Disconnect): meters drop to zero.
    void disconnected();
    // The device acknowledged while `state` was pending (never Idle).
    void acknowledged(LOpState state);
    // A frame the connection itself does not handle (transfer chunks, the unlock verdict,
    // levels, acknowledgements of parameter commands), for the chains and meters.
    void replyReceived(const LCmd& frame);

private:
    friend class LDeviceScan;

    void DestroyLink();
    void SetOnLine(bool online);
    void DispatchFrame(const LCmd& frame);
    void OnProbeAnswer(const LCmd& frame);
    void SendProbe(int id);
    void EndPortAttempt(const QString& why);
    void OnProbeUnanswered(int id);
    void ScanComplete();
    void OnTypeAnswer(const LCmd& frame);
    void OnStatusAnswer(const LCmd& frame);
    void OnStateChunk(const LCmd& frame);
    void OnPresetTable(const LCmd& frame);
    void OnPresetNumber(const LCmd& frame);
    void OnPresetName(const LCmd& frame);
    void RunAcknowledgement(LOpState state);
    void OnDisconnectTick();
    void OnLockPromptTick();
    void OnLevelTick();

    LConnectionTimings timings_;
    LUnitControl unit_;
    LPresetDirectory presets_;
    bool refreshing_ = true; // the window clears it once its controls hold the image

    std::unique_ptr<LCommProc> link_; // none while off line
    std::unique_ptr<LDeviceScan> scan_;
    QString portName_;
    std::uint8_t deviceId_ = 0;
    int scanLimit_ = 1;
    std::vector<std::uint8_t> deviceIds_;
    bool scanning_ = false;
    // The device last told to play a test signal, until it is told to stop.
    std::optional<std::uint8_t> testSignalAddress_;
    int probedId_ = -1; // the ID whose probe is out
    LReplyGate gate_;   // replies the connection's own steps wait for
    QString openError_;
    bool online_ = false;
    bool lockPromptDue_ = false;
    QTimer tmStartConnect_;
    QTimer tmDisconnect_;
    QTimer tmLockPrompt_;
    QTimer tmLevel_;
    bool levelDisplay_ = false; // the window sets it from "Level Display"
    bool levelHeld_ = false;
    // A level request is out and unanswered: ticks skip, so requests never pile up in the
    // queue ahead of the user's edits. Given up after a few ticks in case a reply went astray.
    bool levelPending_ = false;
    int levelSkippedTicks_ = 0;
    LOpState opState_ = LOpState::Idle;
};

} // namespace quarix
