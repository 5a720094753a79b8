/*
 * Ties the Store and Recall buttons to two dialogs. ShowList fills the preset list in store or
 * recall layout. Choosing a row remembers chosen_ and opens the name dialog with a numbered title
 * and the row's name. OK stores or recalls through chain_ and closes both dialogs. Cancel closes
 * the name dialog and, in recall mode, also rejects the list.
 */
#include "ui/preset_commands.h"

#include "ui/dialogs/tfm_store_name.h"
#include "ui/dialogs/tfm_store_recall.h"
#include "ui/session/device_session.h"
#include "ui/session/preset_directory.h"

namespace quarix {

LPresetCommands::LPresetCommands(LDeviceSession& session, QWidget* window)
    : QObject(window), session_(session), chain_(session), storeRecall_(new TfmStoreRecall(window)),
      storeName_(new TfmStoreName(window)) {
    connect(&chain_, &LPresetChain::presetStripChanged, this, &LPresetCommands::presetStripChanged);
    connect(storeRecall_, &TfmStoreRecall::rowChosen, this, &LPresetCommands::OnRowChosen);
    connect(storeName_, &TfmStoreName::okClicked, this, &LPresetCommands::OnOk);
    connect(storeName_, &TfmStoreName::cancelClicked, this, &LPresetCommands::OnCancel);
}

void LPresetCommands::StoreClicked() {
    ShowList(true);
}

void LPresetCommands::RecallClicked() {
    ShowList(false);
}

void LPresetCommands::ShowList(bool storeLayout) {
    storeRecall_->SetList(session_.Presets().PresetList(), storeLayout);
    storeRecall_->show();
    storeRecall_->raise();
    storeRecall_->activateWindow();
}

void LPresetCommands::OnRowChosen(int row) {
    const bool store = storeRecall_->IsStoreLayout();
    // Store layout: row r is slot r - 1. Recall layout: row 1 is the factory preset (0), row r
    // is preset number r - 1.
    chosen_ = row - 1;
    // Store row 3 is titled with number 3 but stores into slot 2. Recall row 3 is titled and
    // recalled as preset 2.
    const QString title = PresetNumberText(store ? row : chosen_) + QStringLiteral(" : ");
    storeName_->Open(store, title, storeRecall_->NameOfRow(row));
}

void LPresetCommands::OnOk(const QString& typed) {
    if (storeName_->IsStoreMode()) {
        chain_.Store(chosen_, typed);
    } else {
        chain_.Recall(chosen_);
    }
    storeName_->hide();
    storeRecall_->accept();
}

void LPresetCommands::OnCancel() {
    storeName_->hide();
    // In store mode the list stays open so another row can be chosen.
    if (!storeName_->IsStoreMode()) {
        storeRecall_->reject();
    }
}

} // namespace quarix
