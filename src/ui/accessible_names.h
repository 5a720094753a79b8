// Names a screen reader speaks for the editor's controls, derived from their objectNames so that
// every control gets one, including those of dialogs and pages built later: "tbInAGain" is
// "InA gain", "edOut3LpFreq" is "Out3 low-pass frequency". The objectName itself becomes the
// accessible description, so desktop automation can still find the control by it.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace quarix {

// The spoken name for a control called `objectName` inside the window called `windowName`
// (some names, such as "edName", mean different things in different dialogs). Empty when the
// name says nothing a listener could use (no objectName, Qt's own "qt_" children).
QString SpokenName(const QString& objectName, const QString& windowName = {});

// Names `widget` if it has an objectName and no accessible name yet, and sets its description
// to the objectName. A control inside a channel's control (a band row of "peqInBPeq") that
// already has a name without the channel gets the channel put in front ("InB band 1 gain").
void NameControl(QWidget* widget);
// NameControl for `root` and every widget below it.
void NameControls(QWidget* root);

// Installs, once per application, a filter that names each widget when Qt polishes it (before
// it is first shown), so windows, dialogs and controls created at any time are covered.
void InstallAccessibleNames();

} // namespace quarix
