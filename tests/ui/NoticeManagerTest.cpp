/*
 * Tests NoticeManager with a NoticeColumn that all of a test's managers share. The tests cover
 * each style's display time and caption look, the limit of three notices shown at once with the
 * rest queued, and the dropping of repeated error notices that already wait. They also cover
 * closing by timer or by the close button, the removal of control characters, and stacking from
 * the bottom-left of the work area. Each test calls Show, then reads Shown and Queued, and waits
 * through QTest::qWaitFor, bounded by kPatienceMs, wherever timers must fire.
 */
#include "shells/qt/NoticeManager.h"

#include "shells/qt/NoticeColumn.h"
#include "support/Patience.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Replaces the 2000 or 4000 ms display times so that the tests waiting for notices to close by
// themselves finish soon; ClosesByItselfAfterItsDisplayTime also uses it as the least time a
// notice must stay up.
constexpr int kShortDisplayMs = 300;

// Every manager a test makes places its notices in this one column, so notices of both styles
// stack together, as the stacking test relies on.
class NoticeManagerTest : public testing::Test {
protected:
    NoticeColumn column;
};

TEST_F(NoticeManagerTest, StylesCarryTheDisplayTimesAndCaptionLook) {
    NoticeManager success(NoticeStyle::Success(), column);
    NoticeManager failure(NoticeStyle::Failure(), column);
    EXPECT_EQ(success.DisplayTime(), 2000);
    EXPECT_EQ(failure.DisplayTime(), 4000);
    EXPECT_EQ(NoticeManager::MaxCount(), 3);

    success.Show("Registro impresso com sucesso", "");
    failure.Show("Erro ao imprimir registro", "Lost connection");
    const NoticeWindow* ok = success.Shown().at(0);
    const NoticeWindow* bad = failure.Shown().at(0);

    EXPECT_EQ(ok->Caption->text(), QString("Registro impresso com sucesso"));
    EXPECT_TRUE(ok->Caption->font().bold());
    EXPECT_EQ(ok->Caption->font().pixelSize(), 17);
    EXPECT_FALSE(ok->Text->isVisible()) << "an empty text takes no room";
    EXPECT_FALSE(bad->Caption->font().bold());
    EXPECT_TRUE(bad->Caption->styleSheet().contains(QColor(255, 85, 85).name()));
    EXPECT_EQ(bad->Text->text(), QString("Lost connection"));
    EXPECT_EQ(bad->Text->font().pixelSize(), 16);
    // Fitted to the content: a one-line notice is no taller than the minimum.
    EXPECT_EQ(ok->height(), 50);
    // The failure notice carries a second line of text, so its height grows to its size hint
    // whenever that exceeds the 50-pixel minimum.
    EXPECT_EQ(bad->height(), std::max(50, bad->sizeHint().height()));
    for (const NoticeWindow* notice : {ok, bad}) {
        EXPECT_EQ(notice->Caption->alignment(), Qt::AlignCenter);
        EXPECT_EQ(notice->Text->alignment(), Qt::AlignCenter);
        EXPECT_GE(notice->height(), 50);
        EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
}

// A failure that lasts repeats its notice every second while notices drain at three per four
// seconds: error notices that say what one already waiting says are not queued again, so a long
// outage leaves one of each waiting. Every success notice stands for a printed job and counts.
TEST_F(NoticeManagerTest, RepeatedErrorNoticesWaitOnceWhileSuccessNoticesAllWait) {
    struct Case {
        const char* name;
        NoticeStyle style;
        // After sixty calls, three notices are shown. Successes all count, so 60 - 3 = 57 wait.
        // For errors, seconds 0 to 2 fill the three shown places, second 3 queues "Access denied",
        // second 4 queues "Lost connection", and every later call repeats one of those two, so 2
        // wait.
        std::size_t queuedAfterSixty;
    };
    const Case cases[] = {
        {"errors", NoticeStyle::Failure(), 2},
        {"successes", NoticeStyle::Success(), 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeManager manager(c.style, column);
        for (int second = 0; second < 60; ++second) {
            // Two failures that keep coming back, one after the other.
            manager.Show("Erro ao imprimir registro",
                         second % 2 == 0 ? "Lost connection" : "Access denied");
        }
        EXPECT_EQ(manager.Shown().size(), 3U);
        EXPECT_EQ(manager.Queued(), c.queuedAfterSixty);
    }
    // A notice that differs in its caption or its text is a notice of its own.
    NoticeManager errors(NoticeStyle::Failure(), column);
    // Traced: the first three A/1 are shown and the fourth is queued. A/2 and B/1 differ, so each
    // queues. The last A/1 repeats one already waiting and is dropped, leaving 3.
    for (const auto& [caption, text] : std::vector<std::pair<std::string, std::string>>{
             {"A", "1"}, {"A", "1"}, {"A", "1"}, {"A", "1"}, {"A", "2"}, {"B", "1"}, {"A", "1"}}) {
        errors.Show(caption, text);
    }
    EXPECT_EQ(errors.Queued(), 3U);
}

TEST_F(NoticeManagerTest, NeverShowsMoreThanThreeAndShowsEveryNoticeInTurn) {
    NoticeManager manager(NoticeStyle::Success(), column);
    // With 300 ms each, the five notices drain in a few rounds, well within the wait below.
    manager.SetDisplayTime(kShortDisplayMs);
    std::vector<QString> shownCaptions;
    std::size_t mostAtOnce = 0;
    // The handler runs as each notice appears, the queued ones included, so it records the order
    // of showing and counts the visible NoticeWindows among the top-level widgets.
    QObject::connect(&manager, &NoticeManager::noticeShown, [&](NoticeWindow* notice) {
        shownCaptions.push_back(notice->Caption->text());
        std::size_t visible = 0;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            visible += (qobject_cast<const NoticeWindow*>(window) && window->isVisible()) ? 1 : 0;
        }
        mostAtOnce = std::max(mostAtOnce, visible);
    });

    for (int i = 1; i <= 5; ++i) {
        manager.Show("Aviso " + std::to_string(i), "");
    }
    EXPECT_EQ(manager.Shown().size(), 3u);
    EXPECT_EQ(manager.Queued(), 2u);

    // The two queued notices enter only as earlier ones close, so an empty Shown means all five
    // have been through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.Shown().empty(); }, kPatienceMs));
    EXPECT_EQ(shownCaptions,
              (std::vector<QString>{"Aviso 1", "Aviso 2", "Aviso 3", "Aviso 4", "Aviso 5"}));
    EXPECT_EQ(mostAtOnce, 3u);
    EXPECT_EQ(manager.Queued(), 0u);
}

TEST_F(NoticeManagerTest, ClosesByItselfAfterItsDisplayTime) {
    for (const NoticeStyle& style : {NoticeStyle::Success(), NoticeStyle::Failure()}) {
        NoticeManager manager(style, column);
        manager.SetDisplayTime(kShortDisplayMs);
        manager.Show("Aviso", "texto");
        // QPointer becomes null once the window is deleted, so the wait below checks that the
        // notice was destroyed and not merely hidden.
        QPointer<NoticeWindow> notice = manager.Shown().at(0);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(notice->isVisible());

        ASSERT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, kPatienceMs));
        EXPECT_GE(clock.elapsed(), kShortDisplayMs) << "closed before its display time";
        EXPECT_TRUE(manager.Shown().empty());
    }
}

TEST_F(NoticeManagerTest, CloseButtonClosesEarlyAndLetsAQueuedNoticeIn) {
    NoticeManager manager(NoticeStyle::Failure(), column);
    for (int i = 1; i <= 4; ++i) {
        manager.Show("Erro " + std::to_string(i), "");
    }
    QPointer<NoticeWindow> first = manager.Shown().at(0);
    // Four calls against a limit of three leave exactly one waiting.
    ASSERT_EQ(manager.Queued(), 1u);

    QTest::mouseClick(first->CloseButton, Qt::LeftButton);

    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kPatienceMs));
    ASSERT_EQ(manager.Shown().size(), 3u);
    // The notice that waited takes the freed place at the end of Shown.
    EXPECT_EQ(manager.Shown().back()->Caption->text(), QString("Erro 4"));
    EXPECT_EQ(manager.Queued(), 0u);
}

// An error's message can carry a printer's name from the database: its control characters reach
// neither a notice shown at once nor one that waited, and its line breaks stay.
TEST_F(NoticeManagerTest, ShowsNoControlCharacters) {
    NoticeManager manager(NoticeStyle::Failure(), column);
    for (int i = 1; i <= 4; ++i) {
        manager.Show("Erro\x1B[2J " + std::to_string(i),
                     "Impressora \"A\xC2\x9B\x07\"\nnão instalada\xE2\x80\xA8");
    }
    QPointer<NoticeWindow> first = manager.Shown().at(0);
    // As the expected texts show, each control character becomes a space, while the line break
    // stays.
    EXPECT_EQ(first->Caption->text(), QString("Erro [2J 1"));
    EXPECT_EQ(first->Text->text(), QString::fromUtf8("Impressora \"A  \"\nnão instalada "));
    ASSERT_EQ(manager.Queued(), 1u);

    QTest::mouseClick(first->CloseButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kPatienceMs));
    ASSERT_EQ(manager.Shown().size(), 3u);
    // The notice that waited was cleaned in the same way before it was shown.
    EXPECT_EQ(manager.Shown().back()->Caption->text(), QString("Erro [2J 4"));
    EXPECT_EQ(manager.Shown().back()->Text->text(),
              QString::fromUtf8("Impressora \"A  \"\nnão instalada "));
}

TEST_F(NoticeManagerTest, StacksUpwardsFromTheBottomLeftOfTheWorkArea) {
    NoticeManager success(NoticeStyle::Success(), column);
    NoticeManager failure(NoticeStyle::Failure(), column);
    success.Show("Registro impresso com sucesso", "");
    failure.Show("Erro ao imprimir registro", "Texto do erro");
    success.Show("Registro impresso com sucesso", "");
    // The available geometry leaves out the room the desktop's panels take, so notices stack above
    // them.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    const std::vector<QWidget*> inOrder = {success.Shown()[0], failure.Shown()[0],
                                           success.Shown()[1]};
    // The first notice shown, whichever manager showed it, sits on the work area's bottom edge.
    EXPECT_EQ(inOrder[0]->frameGeometry().bottom(), area.bottom());
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inOrder[i]->frameGeometry().left(), area.left());
        if (i > 0) {
            // Each later notice lies wholly above the one before it, so no two overlap.
            EXPECT_LT(inOrder[i]->frameGeometry().bottom(), inOrder[i - 1]->frameGeometry().top());
        }
    }

    // When the lowest one closes, the others move down.
    QPointer<QWidget> lowest = inOrder[0];
    // The window is closed directly, not through its button, which must still remove it from the
    // column.
    lowest->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lowest.isNull(); }, kPatienceMs));
    // The failure notice, second until now, has moved down to the bottom edge.
    EXPECT_EQ(failure.Shown()[0]->frameGeometry().bottom(), area.bottom());
}

} // namespace
