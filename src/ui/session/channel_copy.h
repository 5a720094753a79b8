// The channel copy entry: on the device it is a chain (CM_MCS_COPY under the Copy op state; on
// the device's acknowledgement the session reads the preset directory and the whole state
// again, which refreshes the window); without a device the copy is made in the image and the
// window asked to refresh.
#pragma once

#include <QObject>

#include "ui/session/device_session.h"

namespace quarix {

class LChannelCopy : public QObject {
    Q_OBJECT
public:
    explicit LChannelCopy(LDeviceSession& session, QObject* parent = nullptr);

    // Copy number 0..13 (kCopyTable).
    void Copy(int number);

signals:
    // The image changed without a device: the window shows it again.
    void refreshRequested();

private:
    LDeviceSession& session_;
};

} // namespace quarix
