/*
 * Builds one response set per channel tag from a unit image, then turns their totals into CSV rows
 * over the shared frequency grid, or paints six editor-style graphs into one image.
 * ComputeAllChannels comes first. ResponseCsv and RenderResponseGraphs only read the sets it
 * fills, and they dereference every slot.
 */
#include "response_export.h"

#include <QPainter>

#include <charconv>

#include "graph/fft_draw.h"
#include "response/response_draw.h"
#include "response/response_grid.h"

namespace quarix {

namespace {

// Indexed by channel tag, in the same order as the sets and the CSV columns.
constexpr const char* kChannelNames[kChannelCount] = {"InA", "InB", "Out1", "Out2", "Out3", "Out4"};

void AppendNumber(std::string& out, double v, int decimals) {
    char buf[64];
    // to_chars ignores the locale, so the decimal point is always '.'. For example, 1000 with 6
    // decimals gives "1000.000000".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

} // namespace

ChannelSets ComputeAllChannels(const UnitImage& image) {
    ChannelSets sets;
    for (int tag = 0; tag < kChannelCount; ++tag) {
        sets[static_cast<std::size_t>(tag)] = std::make_unique<LResponseSet>(tag);
        // A part that cannot be computed adds 0 dB, as on the editor's graph.
        ComputeChannelResponse(*sets[static_cast<std::size_t>(tag)], image);
    }
    return sets;
}

std::string ResponseCsv(const ChannelSets& sets) {
    std::string out;
    // This assumes about 100 bytes per row: one frequency and six values.
    out.reserve(static_cast<std::size_t>(kGridPoints) * 100);
    for (int i = 0; i < kGridPoints; ++i) {
        AppendNumber(out, GridFrequency(i), 6);
        for (const auto& set : sets) {
            out += ',';
            // Total() is read at every grid index, so each set must hold at least kGridPoints
            // values.
            AppendNumber(out, set->Total()[static_cast<std::size_t>(i)], 9);
        }
        out += '\n';
    }
    return out;
}

QImage RenderResponseGraphs(const ChannelSets& sets, const QString& title) {
    constexpr int kMargin = 8;
    constexpr int kCaption = 20;
    constexpr int kTitle = 26;
    const int cellW = LMyFFTDraw::kEditorWidth;
    const int cellH = kCaption + LMyFFTDraw::kEditorHeight;
    // The grid is two columns by three rows of cells, each cell a caption above an editor-sized
    // graph, with kMargin around and between the cells and the title strip on top.
    QImage image(kMargin + 2 * (cellW + kMargin), kTitle + 3 * (cellH + kMargin) + kMargin,
                 QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));

    QPainter p(&image);
    QFont titleFont = p.font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(Qt::black);
    p.drawText(QRect(kMargin, 0, image.width() - 2 * kMargin, kTitle),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    // Copied from the painter's current font, which is the title font, so captions stay bold but
    // at 12 px.
    QFont captionFont = p.font();
    captionFont.setPixelSize(12);

    for (int tag = 0; tag < kChannelCount; ++tag) {
        // For example, tag 3 (Out2) falls in column 1, row 1: x = 8 + cellW + 8 and y = 26 + cellH
        // + 8.
        const int x = kMargin + (tag % 2) * (cellW + kMargin);
        const int y = kTitle + (tag / 2) * (cellH + kMargin);
        p.setFont(captionFont);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, cellW, kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(kChannelNames[tag]));

        // Each channel gets a fresh graph with the editor's settings. It is rendered through the
        // shared painter just below its caption.
        LMyFFTDraw graph;
        graph.ApplyEditorSettings();
        graph.SetTag(tag);
        DrawResponseSet(graph, *sets[static_cast<std::size_t>(tag)]);
        graph.render(&p, QPoint(x, y + kCaption));
    }
    return image;
}

} // namespace quarix
