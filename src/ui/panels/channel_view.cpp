/*
 * Factories for the editor's fixed-size panels and fixed-place groups. MakePanel doubles each "&"
 * in a title so that it shows as text.
 */
#include "ui/panels/channel_view.h"

namespace quarix {

QGroupBox* MakePanel(const QString& name, const QString& title, QWidget* parent) {
    auto* p = new QGroupBox(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")), parent);
    p->setObjectName(name);
    p->setFixedSize(817, 409);
    return p;
}

QGroupBox* MakeGroup(const QString& title, int x, int y, int w, int h, QWidget* parent,
                     const QString& name) {
    auto* g = new QGroupBox(title, parent);
    // An empty name leaves the objectName unset.
    if (!name.isEmpty()) {
        g->setObjectName(name);
    }
    g->setGeometry(x, y, w, h);
    return g;
}

} // namespace quarix
