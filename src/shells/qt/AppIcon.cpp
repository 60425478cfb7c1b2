/*
 * Draws one printer on a 64-unit grid at six pixmap sizes, scaling the painter so the shapes
 * shrink with each size, and gathers the pixmaps in one icon for Qt to choose from by size.
 */
#include "shells/qt/AppIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 16 pixels the scale is 0.25, so the 56-unit body comes out 14 pixels wide.
        painter.scale(size / 64.0, size / 64.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF5, 0xF5, 0xF5)); // paper going in
        painter.drawRect(18, 6, 28, 20);
        painter.setBrush(QColor(0x00, 0x72, 0xC6)); // body
        painter.drawRoundedRect(4, 22, 56, 26, 6, 6);
        painter.setBrush(QColor(0xF5, 0xF5, 0xF5)); // printed sheet
        painter.drawRect(16, 40, 32, 20);
        painter.setBrush(QColor(0x55, 0xFF, 0x55)); // ready light
        painter.drawEllipse(48, 28, 6, 6);
        // Painting is finished before the pixmap goes into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
