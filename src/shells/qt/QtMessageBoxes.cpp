#include "shells/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

namespace {

// Wide enough for its title as a window frame shows it: the title in a bold font (frames often
// use one) and room for the frame's icon and buttons. A short text would otherwise leave a box
// so narrow that the title is cut ("Servidor... o remota").
void FitTheTitle(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
    // QMessageBox sizes itself to its contents when shown: a spacer across its grid is what it
    // keeps.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void ShowBox(QMessageBox::Icon icon, const std::string& text) {
    // No parent: the box is application-modal and its lifetime is this call alone, whatever
    // happens meanwhile to the window that was active.
    QMessageBox box(icon, QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::Ok);
    // The texts come from the program and from error reports; markup in them is shown as is.
    box.setTextFormat(Qt::PlainText);
    FitTheTitle(box);
    // Closing a box is never a reason for the application to end.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

} // namespace

void QtMessageBoxes::ShowMessage(const std::string& text) {
    ShowBox(QMessageBox::NoIcon, text);
}

void QtMessageBoxes::ShowError(const std::string& text) {
    ShowBox(QMessageBox::Critical, text);
}
