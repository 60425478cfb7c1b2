// The poll cycle's waits under Qt: the event loop runs meanwhile, so a notice shown during a
// cycle paints, closes by its button and by its own time; the wait lasts its whole time all the
// same, also once the application is asked to quit.
#include "shells/qt/QtDispatchingSleeper.h"

#include "shells/qt/NoticeColumn.h"
#include "shells/qt/NoticeManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(QtDispatchingSleeperTest, ANoticeClosesByItsButtonDuringTheWait) {
    NoticeColumn column;
    NoticeManager notices(NoticeStyle::Failure(), column);
    notices.Show("Erro ao imprimir registro", "Impressora_Ausente");
    QPointer<NoticeWindow> notice = notices.Shown().at(0);
    bool closedInTheWait = false;
    QTimer::singleShot(100, [&] {
        QTest::mouseClick(notice->CloseButton, Qt::LeftButton);
        closedInTheWait = notice.isNull() || !notice->isVisible();
    });

    QElapsedTimer waited;
    waited.start();
    QtDispatchingSleeper().Sleep(std::chrono::milliseconds(1000));

    EXPECT_GE(waited.elapsed(), 1000);
    EXPECT_TRUE(closedInTheWait) << "the close button was not handled during the wait";
    EXPECT_TRUE(notices.Shown().empty());
}

// A quit request ends every event loop at once; the wait goes on without events to its end, and
// the request stays for the main loop.
TEST(QtDispatchingSleeperTest, AQuitRequestDoesNotCutTheWaitShort) {
    bool ranAfterTheQuit = false;
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(300, [&] { ranAfterTheQuit = true; });

    QElapsedTimer waited;
    waited.start();
    QtDispatchingSleeper().Sleep(std::chrono::milliseconds(800));

    EXPECT_GE(waited.elapsed(), 800);
    EXPECT_FALSE(ranAfterTheQuit) << "events were handled after the quit request";
    // The main loop takes the request, as the agent's would; its end clears it for the next
    // tests' loops.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
