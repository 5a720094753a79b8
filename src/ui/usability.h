// What makes the main window workable from the keyboard and on any screen: shortcuts, stepping
// through the panels, the connect button naming its action, a window sized to its content and
// opened in the middle of the screen. The window calls these once it has built its parts.
#pragma once

class QAction;
class QWidget;

namespace quarix {

class LBlockDiagram;

// Ctrl+O "&Open", Ctrl+S "&Save", Ctrl+Q "&Exit" and F1 "About" on the menu items of those
// names (miOpen, miSave, miExit, miAbout); a shortcut acts only while its item is enabled.
void AddMenuShortcuts(QWidget* window);

// Ctrl+Page Up / Ctrl+Page Down select the previous / next panel of the diagram, as clicking
// its first block label would.
void AddPanelStepping(QWidget* window, LBlockDiagram* diagram);

// The connect button's text, tooltip and icon say what pressing it will do.
void ShowConnectAction(QAction* action, bool online);

// Fixes the window's size to what its menu bar, tool bar, content and status bar need, so no
// band is left empty; called again whenever a bar is shown or hidden.
void FitWindowToContent(QWidget* window);

// While `scanWindow` (which stays on top) is visible, every other dialog or message box of the
// application that shows is put in front of it: made transient for it, kept on top with it and
// raised with the keyboard, whoever opened it. Lives as long as `scanWindow`.
void KeepDialogsInFrontOf(QWidget* scanWindow);

// Places the window in the middle of its screen's available area; on a screen too small for
// it, no further left or up than the area's top left corner.
void CentreOnScreen(QWidget* window);

} // namespace quarix
