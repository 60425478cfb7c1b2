/*
 * Builds one notice window. Its flags and attributes keep it on top and out of the focus, and a
 * stylesheet gives the panel its skin. Layouts centre the caption and text, with the close button
 * at the top right. A single-shot timer started by Present closes it, and closeEvent then stops
 * the timer and emits closed, which its manager listens for.
 */
#include "shells/qt/NoticeWindow.h"

#include "shells/qt/WidgetLook.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumHeight = 50;
constexpr int kMinimumWidth = 220;
// The dark flat skin.
constexpr const char* kBackground = "#1F1F1F";
constexpr const char* kBorder = "#3A3A3A";
constexpr const char* kTextColour = "#E6E6E6";

} // namespace

NoticeWindow::NoticeWindow(const QString& caption, const QString& text, const NoticeStyle& style)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      Caption(new QLabel(caption, this)), Text(new QLabel(text, this)),
      CloseButton(new QToolButton(this)), m_displayTimer(new QTimer(this)) {
    // Shown without activation, and closing it never ends the application even when it is the last
    // visible window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    // The object name is what the stylesheet's #NoticeWindow selector matches, and
    // WA_StyledBackground lets a plain QWidget paint that background.
    setObjectName("NoticeWindow");
    setStyleSheet(QString("#NoticeWindow { background: %1; border: 1px solid %2; }")
                      .arg(kBackground, kBorder));
    setAttribute(Qt::WA_StyledBackground);

    Caption->setFont(PixelFont(QStringLiteral("Yu Gothic UI Semibold"), 17, style.captionBold));
    const NoticeColour& colour = style.captionColour;
    Caption->setStyleSheet(
        QString("color: %1;").arg(QColor(colour.red, colour.green, colour.blue).name()));
    Caption->setAlignment(Qt::AlignCenter);
    // Plain text, so markup in a caption or text is shown as typed.
    Caption->setTextFormat(Qt::PlainText);

    Text->setFont(PixelFont(QStringLiteral("Tw Cen MT"), 16));
    Text->setStyleSheet(QString("color: %1;").arg(kTextColour));
    Text->setAlignment(Qt::AlignCenter);
    Text->setTextFormat(Qt::PlainText);
    Text->setWordWrap(false);
    // An empty text is hidden so that the layout keeps no row for it.
    Text->setVisible(!text.isEmpty());

    CloseButton->setText(QString::fromUtf8("\u2715"));
    CloseButton->setAutoRaise(true);
    CloseButton->setFocusPolicy(Qt::NoFocus);
    CloseButton->setCursor(Qt::PointingHandCursor);
    CloseButton->setToolTip(QString::fromUtf8("Fechar"));
    CloseButton->setStyleSheet(QString("QToolButton { color: %1; border: none; padding: 2px; }"
                                       "QToolButton:hover { background: #3A3A3A; }")
                                   .arg(kTextColour));
    connect(CloseButton, &QToolButton::clicked, this, &QWidget::close);

    // The close button sits at the top right; the caption and text stay centred in the panel.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // A spacing on the left as wide as the close button balances the button on the right, keeping
    // the caption centred across the panel.
    top->addSpacing(CloseButton->sizeHint().width());
    top->addWidget(Caption, 1);
    top->addWidget(CloseButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 6, 10);
    layout->setSpacing(4);
    // The stretches centre the content vertically when the minimum height is taller than the
    // content.
    layout->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(Text);
    layout->addStretch(1);

    // Fitted to the content (adjustSize would give an expanding window at least 100 pixels).
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(sizeHint().expandedTo(minimumSize()));

    m_displayTimer->setSingleShot(true);
    // A coarse timer may fire a little early; a notice stays its whole display time.
    m_displayTimer->setTimerType(Qt::PreciseTimer);
    m_displayTimer->setInterval(style.displayTimeMs);
    connect(m_displayTimer, &QTimer::timeout, this, &QWidget::close);
}

void NoticeWindow::Present() {
    show();
    m_displayTimer->start();
}

void NoticeWindow::closeEvent(QCloseEvent* event) {
    m_displayTimer->stop();
    QWidget::closeEvent(event);
    // Only an accepted close is reported; QWidget accepts by default.
    if (event->isAccepted()) {
        emit closed(this);
    }
}
