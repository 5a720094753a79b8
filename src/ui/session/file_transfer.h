// LFileTransfer: the file and transfer commands without any widget. Open sends a preset
// file's settings to the device; Upload reads every stored preset into the unit model's preset
// records, chunk by chunk, and then asks for a unit file name; Download resets the device and
// writes a unit file's presets into it, chunk by chunk, then reads the device again.
//
// Each step accepts only the reply it waits for (the chunk number it asked for); any other
// frame is left alone. A link lost in the middle of a transfer ends it with a message that
// says what the device and the disk hold. Runs on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

#include "frames/cmd.h"
#include "model/state_block.h"
#include "ui/session/device_session.h"

namespace quarix {

// The commands that put the image's settings into the device, in the device's order: the
// name, each input (gate, gain, polarity, high pass, low pass, 8 bands, delay), each output
// (routing, high pass, low pass, 5 bands, gain, polarity, limiter, delay), then the six mutes.
std::vector<LCmd> PresetFileCommands(const LUnitControl& unit, std::uint8_t address);

class LFileTransfer : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Upload, Download };

    explicit LFileTransfer(LDeviceSession& session, int uploadSaveDelayMs = 300,
                           QObject* parent = nullptr);

    // Loads a preset file into the image and, while on line, sends it to the device. False
    // (with a message) when the file was refused.
    bool OpenPresetFile(const QString& path);
    // Writes `block` as a preset file under the name MakeFileName gives `chosen`.
    bool SavePresetFile(const QString& chosen, const UnitImage& image);

    // On line? Otherwise says "You Must Connect First !!".
    bool CheckConnected();
    // Starts reading the device's stored presets. False (with a message) when it cannot.
    bool Upload();
    // Writes the preset records and flags read by the last Upload as a unit file.
    bool SaveUnitFile(const QString& chosen);
    // Loads a unit file and writes it into the device. False (with a message) when it cannot.
    bool Download(const QString& path);

    Kind Running() const { return kind_; }
    int UploadCounter() const { return uploadCounter_; }
    QTimer& UploadTimer() { return tmUpload_; }

signals:
    void information(const QString& text);
    // The image changed under the controls (Open).
    void imageChanged();
    // The progress window: shown with its status text and maximum, moved, hidden.
    void progressStarted(const QString& text, int maximum);
    void progressPosition(int position);
    void progressFinished();
    // The main window is disabled during a Download.
    void windowEnabled(bool enabled);
    // tmUpload ticked: the upload's save dialog is due.
    void unitFileDue();

private:
    void OnReply(const LCmd& frame);
    void OnAcknowledged(LOpState state);
    void OnUploadChunk(const LCmd& frame);
    void OnDownloadChunk(const LCmd& frame);
    void OnLinkLost();
    void SelectUploadPreset(std::uint8_t address);
    void SendNextRecord();
    void SendDownloadChunk(int chunk);
    void FinishDownload();
    int NextUsedPreset(int after) const;

    LDeviceSession& session_;
    Kind kind_ = Kind::None;
    int expectedChunk_ = -1; // the chunk the running step asked for
    int uploadCounter_ = 0;  // preset number being read (1..32)
    int uploadPosition_ = 0;
    int downloadCounter_ = 0; // 1-based record position being written
    PresetRecords downloadBuffer_{};
    std::vector<int> written_; // slots the device has taken completely during this Download
    QTimer tmUpload_;
};

} // namespace quarix
