/*
 * Builds the Channel Copy dialog with one button per route in kCopyTable, each labelled with its
 * source and destination channels, split between an In group and an Out group. Clicking a button
 * emits copyChosen with the route's index and then closes the dialog as accepted.
 */
#include "ui/dialogs/tfm_copy.h"

#include <QGroupBox>
#include <QPushButton>

#include "frames/cmd.h"

namespace quarix {

namespace {

QString Caption(int tag) {
    // Tags 0 and 1 are InA and InB, and 2 to 5 are Out1 to Out4; for example, 4 gives "Out3".
    return tag < 2 ? QStringLiteral("In") + QChar('A' + tag)
                   : QStringLiteral("Out") + QChar('1' + (tag - 2));
}

} // namespace

TfmCopy::TfmCopy(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("fmCopy"));
    setWindowTitle(QStringLiteral("Channel Copy"));
    setModal(true);
    setFixedSize(250, 290);

    auto button = [this](int number, QWidget* group, int x, int y) {
        const CopyRoute r = kCopyTable[static_cast<std::size_t>(number)];
        auto* b = new QPushButton(
            Caption(r.source) + QStringLiteral(" => ") + Caption(r.destination), group);
        b->setObjectName(QStringLiteral("btnCopy%1").arg(number));
        // The route index is stored both as the "tag" property and in the objectName, as in
        // btnCopy7.
        b->setProperty("tag", number);
        b->setGeometry(x, y, 100, 28);
        connect(b, &QPushButton::clicked, this, [this, number] {
            emit copyChosen(number);
            accept();
        });
    };
    auto* in = new QGroupBox(QStringLiteral(" In "), this);
    in->setObjectName(QStringLiteral("gbCopyIn"));
    in->setGeometry(10, 8, 230, 62);
    button(0, in, 10, 22);
    button(1, in, 120, 22);
    auto* out = new QGroupBox(QStringLiteral(" Out "), this);
    out->setObjectName(QStringLiteral("gbCopyOut"));
    out->setGeometry(10, 76, 230, 204);
    // Left column: Out1's three, then Out3's; right column: Out2's, then Out4's.
    for (int k = 0; k < 6; ++k) {
        const int y = 22 + k * 30;
        // Rows are 30 px apart: k = 0 puts routes 2 and 5 at y 22, and k = 5 puts routes 10 and 13
        // at y 172. Their bottom edge at 200 fits inside the 204 px group.
        button(k < 3 ? 2 + k : 8 + (k - 3), out, 10, y);
        button(k < 3 ? 5 + k : 11 + (k - 3), out, 120, y);
    }
}

} // namespace quarix
