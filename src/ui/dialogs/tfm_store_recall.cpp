/*
 * Shows the preset list in a two-column grid of number and name, split at each line's '='. SetList
 * stores the lines, drops the factory line for the store layout, sets the title and refills the
 * grid; IsStoreLayout reads the layout back from the title label. A click or activation reports a
 * row counted from 1, and NameOfRow maps such a row back to a name. done() puts the factory line
 * back, so Lines() then holds the recall layout again.
 */
#include "ui/dialogs/tfm_store_recall.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "model/unit_image.h"

namespace quarix {

namespace {
const QString kStoreTitle = QStringLiteral("Store Preset");
const QString kRecallTitle = QStringLiteral("Recall Preset");
} // namespace

TfmStoreRecall::TfmStoreRecall(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fmStoreRecall"));
    setWindowTitle(QStringLiteral("Preset Select"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(300, 420);
    lPresetSelect_ = new QLabel(kRecallTitle, this);
    lPresetSelect_->setObjectName(QStringLiteral("lPresetSelect"));
    lPresetSelect_->setGeometry(12, 8, 276, 24);
    QFont f = lPresetSelect_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lPresetSelect_->setFont(f);
    lPresetSelect_->setAlignment(Qt::AlignCenter);

    vledPresetName_ = new QTableWidget(0, 2, this);
    vledPresetName_->setObjectName(QStringLiteral("vledPresetName"));
    vledPresetName_->setGeometry(12, 38, 276, 330);
    vledPresetName_->setHorizontalHeaderLabels(
        {QStringLiteral(" Number"), QStringLiteral("         Name")});
    vledPresetName_->verticalHeader()->hide();
    vledPresetName_->verticalHeader()->setDefaultSectionSize(20);
    vledPresetName_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    vledPresetName_->horizontalHeader()->setStretchLastSection(true);
    vledPresetName_->setColumnWidth(0, 80);
    vledPresetName_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vledPresetName_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vledPresetName_->setSelectionMode(QAbstractItemView::SingleSelection);
    vledPresetName_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vledPresetName_->setFocusPolicy(Qt::ClickFocus); // not reachable by the tab key
    vledPresetName_->setFont(QFont(QStringLiteral("Monospace")));
    // Grid rows count from 0 and reported rows from 1: a click on the top row emits 1.
    const auto pick = [this](int row, int) { emit rowChosen(row + 1); };
    connect(vledPresetName_, &QTableWidget::cellClicked, this, pick);
    connect(vledPresetName_, &QTableWidget::cellActivated, this, pick);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bnCancel"));
    cancel->setGeometry(110, 380, 80, 28);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmStoreRecall::SetList(const QStringList& recallList, bool storeLayout) {
    // The first line is kept before any removal so done() can restore it; value(0) gives an empty
    // string for an empty list.
    factoryLine_ = recallList.value(0);
    lines_ = recallList;
    lPresetSelect_->setText(storeLayout ? kStoreTitle : kRecallTitle);
    if (storeLayout && !lines_.isEmpty()) {
        lines_.removeFirst(); // the factory preset cannot be overwritten
    }
    Fill();
}

bool TfmStoreRecall::IsStoreLayout() const {
    return lPresetSelect_->text() == kStoreTitle;
}

QString TfmStoreRecall::NameOfRow(int row) const {
    // Row 1 reads lines_[0]; a row outside the list gives an empty line and so an empty name.
    const QString line = lines_.value(row - 1);
    const int eq = line.indexOf(QLatin1Char('='));
    // The value is two blanks and the name of kNameLength characters.
    const QString name = eq < 0 ? QString() : line.mid(eq + 3, kNameLength);
    int end = static_cast<int>(name.size());
    // Only trailing blanks are cut: a name stored as 'Bass    ' comes back as 'Bass'.
    while (end > 0 && name.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return name.left(end);
}

void TfmStoreRecall::Fill() {
    // Filling the grid must not look like a user's pick.
    const QSignalBlocker block(vledPresetName_);
    vledPresetName_->clearContents();
    vledPresetName_->setRowCount(static_cast<int>(lines_.size()));
    for (int r = 0; r < lines_.size(); ++r) {
        const QString& line = lines_.at(r);
        const int eq = static_cast<int>(line.indexOf(QLatin1Char('=')));
        // A line without '=' gives eq = -1, so both cells hold the whole line.
        vledPresetName_->setItem(r, 0, new QTableWidgetItem(line.left(eq)));
        vledPresetName_->setItem(r, 1, new QTableWidgetItem(line.mid(eq + 1)));
    }
    // No row stays selected from the previous list.
    vledPresetName_->clearSelection();
    vledPresetName_->scrollToTop();
}

void TfmStoreRecall::done(int result) {
    // Outside an open store dialog the list is in the recall layout again.
    if (IsStoreLayout() && !lines_.isEmpty() && lines_.first() != factoryLine_) {
        lines_.prepend(factoryLine_);
        Fill();
    }
    QDialog::done(result);
}

} // namespace quarix
