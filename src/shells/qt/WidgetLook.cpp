/*
 * Small helpers for the look and placement of the agent's windows.
 */
#include "shells/qt/WidgetLook.h"

#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QWidget>

QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void PaintWhite(QWidget& widget) {
    QPalette background = widget.palette();
    background.setColor(QPalette::Window, Qt::white);
    widget.setPalette(background);
    // Without auto-fill, the palette's Window colour would not be painted behind the widget.
    widget.setAutoFillBackground(true);
}

void CentreWithin(QWidget& window, const QRect& area) {
    // The frame size includes the window decorations, so the whole window is centred.
    window.move(QStyle::alignedRect(window.layoutDirection(), Qt::AlignCenter,
                                    window.frameGeometry().size(), area)
                    .topLeft());
}
