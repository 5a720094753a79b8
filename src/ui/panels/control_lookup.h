// Channel controls are found by name: a type prefix, the channel ("InA", "Out3") and the
// parameter, e.g. "tbInAGain". A shared handler reads the sender's channel tag, composes the
// name of the sibling it needs and looks it up in the window that holds the sender.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include "ui/panels/block_diagram.h"

namespace quarix {

inline QString ControlName(const char* prefix, int tag, const char* param) {
    return QLatin1String(prefix) + ChannelName(tag) + QLatin1String(param);
}

// The channel tag a control carries (0 InA .. 5 Out4), -1 when it has none.
inline int ChannelTag(const QObject* control) {
    bool ok = false;
    const int tag = control->property("tag").toInt(&ok);
    return ok ? tag : -1;
}

// Names the control and gives it its channel tag.
inline void NameControl(QWidget* w, const char* prefix, int tag, const char* param) {
    w->setObjectName(ControlName(prefix, tag, param));
    w->setProperty("tag", tag);
}

// The sibling called `name` in the window of `from`; null when there is none.
template <class T> T* FindControl(const QWidget* from, const QString& name) {
    return from->window()->findChild<T*>(name);
}

} // namespace quarix
