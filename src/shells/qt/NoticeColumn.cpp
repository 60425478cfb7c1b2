/*
 * Restacks the shared notice list after each Add or Remove, upward from the bottom-left of the
 * primary screen's work area.
 */
#include "shells/qt/NoticeColumn.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int kSpacing = 4;
}

void NoticeColumn::Add(QWidget* notice) {
    m_notices.emplace_back(notice);
    Layout();
}

void NoticeColumn::Remove(QWidget* notice) {
    std::erase_if(m_notices, [notice](const QPointer<QWidget>& shown) {
        return shown.isNull() || shown.data() == notice;
    });
    Layout();
}

void NoticeColumn::Layout() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // QRect::bottom is the last row, so one is added: with a work area of rows 0..1039, a 60-pixel
    // notice goes to y 980 and the next one ends above 976.
    int bottom = area.bottom() + 1;
    for (const auto& notice : m_notices) {
        if (notice.isNull()) {
            continue;
        }
        const QSize size = notice->frameSize();
        bottom -= size.height();
        notice->move(area.left(), bottom);
        bottom -= kSpacing;
    }
}
