// The Store and Recall buttons: the preset list (TfmStoreRecall), the name dialog (TfmStoreName)
// and the store and recall chains (LPresetChain) put together for the main window.
#pragma once

#include <QObject>

#include "ui/session/preset_chain.h"

class QWidget;

namespace quarix {

class LDeviceSession;
class TfmStoreName;
class TfmStoreRecall;

class LPresetCommands : public QObject {
    Q_OBJECT
public:
    LPresetCommands(LDeviceSession& session, QWidget* window);

    void StoreClicked();
    void RecallClicked();

    TfmStoreRecall* StoreRecall() const { return storeRecall_; }
    TfmStoreName* StoreName() const { return storeName_; }
    LPresetChain& Chain() { return chain_; }

signals:
    // The preset strip should show this preset number text and name.
    void presetStripChanged(const QString& number, const QString& name);

private:
    void ShowList(bool storeLayout);
    void OnRowChosen(int row);
    void OnOk(const QString& typed);
    void OnCancel();

    LDeviceSession& session_;
    LPresetChain chain_;
    TfmStoreRecall* storeRecall_;
    TfmStoreName* storeName_;
    int chosen_ = 0; // store: slot index; recall: preset number
};

} // namespace quarix
