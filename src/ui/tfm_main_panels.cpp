// The ten panels of the panel area, one in front at a time, chosen by the block labels.
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

#include "graph/fft_draw.h"
#include "ui/block_diagram.h"
#include "ui/tfm_main.h"

namespace quarix {

namespace {

// A titled panel of the panel area (817 x 409). "&" in a title is text, not a shortcut mark.
QGroupBox* Panel(const QString& name, const QString& title, QWidget* parent) {
    // Qt reads a single '&' in a group box title as a mnemonic marker. Doubling each one makes
    // "Gain & Phase" show its ampersand literally.
    auto* p = new QGroupBox(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")), parent);
    p->setObjectName(name);
    p->setFixedSize(817, 409);
    return p;
}

// A child box at a fixed position inside its parent. The object name is set only when one is
// given, so unnamed boxes cannot be looked up by name.
QGroupBox* Group(const QString& title, int x, int y, int w, int h, QWidget* parent,
                 const QString& name = {}) {
    auto* g = new QGroupBox(title, parent);
    if (!name.isEmpty()) {
        g->setObjectName(name);
    }
    g->setGeometry(x, y, w, h);
    return g;
}

} // namespace

// Pages are added in this order: gain, delay, gate, matrix, then one PEQ page per channel tag.
// ShowBlockPanel finds pages by object name, not by stack index, so the "ipPanel..." names must
// stay unique.
QStackedWidget* TfmMain::BuildPanels(QWidget* parent) {
    auto* stack = new QStackedWidget(parent);
    stack->setObjectName(QStringLiteral("ipPanels"));

    QGroupBox* gain = Panel(QStringLiteral("ipPanelGain"), QStringLiteral("Gain & Phase"), stack);
    Group(QStringLiteral(" Input "), 16, 26, 265, 369, gain);
    Group(QStringLiteral(" Output "), 296, 26, 505, 369, gain);
    stack->addWidget(gain);

    QGroupBox* delay = Panel(QStringLiteral("ipPanelDelay"), QStringLiteral("Delay"), stack);
    Group(QStringLiteral(" Input "), 16, 26, 233, 369, delay);
    Group(QStringLiteral(" Output "), 264, 26, 457, 369, delay);
    Group(QStringLiteral(" Units "), 736, 29, 65, 365, delay);
    stack->addWidget(delay);

    QGroupBox* gate = Panel(QStringLiteral("ipPanelGate"), QStringLiteral("Gate & Limit"), stack);
    QGroupBox* inGate = Group(QStringLiteral(" In Gate "), 8, 28, 265, 372, gate);
    // The two input boxes sit 128 px apart, at x = 6 and x = 134 inside "In Gate".
    for (int i = 0; i < 2; ++i) {
        Group(QStringLiteral(" In%1 ").arg(QChar('A' + i)), 6 + i * 128, 20, 88, 348, inGate);
    }
    QGroupBox* outComp = Group(QStringLiteral(" Out Comp "), 288, 28, 513, 372, gate);
    // Four output boxes 126 px apart: x = 6, 132, 258, 384 inside "Out Comp".
    for (int o = 0; o < 4; ++o) {
        Group(QStringLiteral(" Out%1 ").arg(o + 1), 6 + o * 126, 20, 88, 348, outComp);
    }
    stack->addWidget(gate);

    QGroupBox* matrix = Panel(QStringLiteral("ipPanelMatrix"), QStringLiteral("Matrix"), stack);
    for (int o = 0; o < 4; ++o) {
        // Four columns 200 px apart: x = 24, 224, 424, 624.
        Group(QStringLiteral(" Out %1 ").arg(o + 1), 24 + 200 * o, 50, 170, 330, matrix);
    }
    stack->addWidget(matrix);

    for (int tag = 0; tag < kChannelCount; ++tag) {
        stack->addWidget(BuildPeqPage(tag, stack));
    }
    return stack;
}

// Besides building the page, this fills graphs_ at index tag, which DrawChannelResponse reads
// later. tag must therefore be below graphs_' size. The channel name makes every child name on the
// page distinct.
QWidget* TfmMain::BuildPeqPage(int tag, QWidget* parent) {
    const QString ch = ChannelName(tag);
    QGroupBox* page =
        Panel(QStringLiteral("ipPanelPeq") + ch, ch + QStringLiteral(" PEQ & Xover"), parent);
    Group(QString(), 8, 24, 67, 377, page, QStringLiteral("gbBackup") + ch);
    auto* graph = new LMyFFTDraw(page);
    graph->setObjectName(QStringLiteral("fft") + ch + QStringLiteral("Draw"));
    // The tag is set both as a Qt property and through SetTag, so it can be read either way.
    graph->setProperty("tag", tag);
    graph->SetTag(tag);
    graph->ApplyEditorSettings();
    graph->setGeometry(80, 29, 649, 193);
    graphs_[static_cast<std::size_t>(tag)] = graph;
    Group(QStringLiteral(" PEQ "), 80, 224, 489, 177, page, QStringLiteral("gbPeq") + ch);
    Group(QStringLiteral("LowPass Filter"), 576, 224, 153, 87, page, QStringLiteral("gbLp") + ch);
    Group(QStringLiteral("HighPass Filter"), 576, 314, 153, 87, page, QStringLiteral("gbHp") + ch);
    Group(QStringLiteral(" Level "), 736, 24, 76, 377, page, QStringLiteral("gbLevel") + ch);
    return page;
}

// An unknown tag, or a block without a page of that name, leaves the current page in front.
void TfmMain::ShowBlockPanel(int tag) {
    auto* panel = panels_->findChild<QWidget*>(BlockPanelName(tag));
    if (panel != nullptr) {
        panels_->setCurrentWidget(panel);
    }
}

} // namespace quarix
