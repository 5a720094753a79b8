// LPresetChain: storing the device's current settings into a user slot and recalling a preset.
// Both are two-step chains: the first command goes out here, the session's acknowledgement
// table sends the second (the store itself, or the read of the recalled state).
// Runs on the GUI thread; no widget.
#pragma once

#include <QObject>
#include <QString>

namespace quarix {

class LDeviceSession;

class LPresetChain : public QObject {
    Q_OBJECT
public:
    explicit LPresetChain(LDeviceSession& session, QObject* parent = nullptr);

    // Stores into user slot `slot` (0..31) under `typed` (at most 14 characters; padded with
    // blanks). The list line of the slot takes the name whether or not a device is connected;
    // the device is asked only while on line. Returns true when the chain started.
    bool Store(int slot, const QString& typed);
    // Recalls preset number `preset` (0 factory, 1..32). Nothing happens off line.
    bool Recall(int preset);

    // The name as the device stores it: 14 characters, blanks added.
    static QString PaddedName(const QString& typed);

signals:
    // The preset strip should show this number text ("U03") and name (as typed).
    void presetStripChanged(const QString& number, const QString& name);

private:
    LDeviceSession& session_;
};

} // namespace quarix
