// "Preset Select": the preset list in its store layout (U00..U31) or recall layout (F00 first),
// one grid row per line. Reports the row the user picks; the caller decides what it means.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace quarix {

class TfmStoreRecall : public QDialog {
    Q_OBJECT
public:
    explicit TfmStoreRecall(QWidget* parent);

    // Shows `recallList` (the 33 lines of the recall layout) in the store layout (factory line
    // left out) or the recall layout, titled "Store Preset" or "Recall Preset".
    void SetList(const QStringList& recallList, bool storeLayout);
    bool IsStoreLayout() const;
    // The lines as the grid shows them now ("     U00=  name").
    const QStringList& Lines() const { return lines_; }
    // The name of data row r (1 = first line), trailing blanks removed.
    QString NameOfRow(int row) const;

signals:
    // Data row `row` (1 = the first line below the titles) was picked.
    void rowChosen(int row);

protected:
    void done(int result) override;

private:
    void Fill();

    QLabel* lPresetSelect_;
    QTableWidget* vledPresetName_;
    QStringList lines_;
    QString factoryLine_;
};

} // namespace quarix
