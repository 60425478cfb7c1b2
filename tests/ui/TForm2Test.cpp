/*
 * Drives the CNPJ entry dialog through real key presses, mouse clicks and modal showings under the
 * test's Qt application. The cases check what ends a showing, how the masked entry edits, how the
 * dialog looks and paints, where it appears on screen, and that closing it leaves the application
 * running. Each interactive case goes through ShowAndDrive, which queues the test's steps on a
 * zero-delay timer so they run inside the dialog's own modal loop. HandleNextMessageBox does the
 * same one level deeper, for a box opened from there. All but the last case record messages with
 * RecordingMessageBoxes, and the parameter tables are shared with the Windows dialog's tests.
 */
#include "shells/qt/CnpjDialog.h"
#include "shells/qt/QtMessageBoxes.h"
#include "support/CnpjDialogCases.h"
#include "support/CnpjMaskCases.h"
#include "support/Patience.h"
#include "support/QtQuitWatch.h"
#include "support/RecordingMessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Shows the dialog modally and runs `drive` inside the showing once the dialog is active.
// Whatever `drive` leaves open is closed afterwards, so a failing case cannot hang the run.
void ShowAndDrive(TForm2& dialog, const std::function<void()>& drive) {
    // Records that the queued steps ran at all; if the showing returned before the timer fired,
    // the check after ShowModal reports it instead of passing silently.
    bool driven = false;
    // A zero-delay timer fires only once an event loop runs, here the one ShowModal starts, so the
    // steps run while the dialog is shown. With the dialog as context, the callback is dropped if
    // the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        // Key clicks and focus checks rely on the dialog being the active window; the wait gives
        // the platform time to activate it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, kPatienceMs));
        drive();
        driven = true;
        // A refused entry leaves the dialog shown; reject ends the modal loop so ShowModal can
        // return and the run does not hang.
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    // The queued steps run inside this call; the checks below run once it has returned.
    dialog.ShowModal();
    EXPECT_TRUE(driven);
    EXPECT_FALSE(dialog.isVisible());
}

// Types into the entry from its first position, as an operator's key presses.
void TypeIntoEntry(TForm2& dialog, const QString& keys) {
    // Home puts the cursor at position 0, so the keys fill the mask from its first digit wherever
    // an earlier step left the cursor.
    QTest::keyClick(dialog.EdtCNPJ, Qt::Key_Home);
    QTest::keyClicks(dialog.EdtCNPJ, keys);
}

// Waits for the message box that the next step opens, hands it to `inspect` and then presses
// its OK button. Must be called before the step that opens the box, which blocks until then.
void HandleNextMessageBox(const std::function<void(QMessageBox&)>& inspect) {
    // Must be queued before the step that opens the box, because that step blocks in the box's
    // modal loop; the timer then fires from inside that loop, where the box can be found and
    // answered.
    QTimer::singleShot(0, [inspect] {
        QMessageBox* box = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // While the active modal widget is still the dialog and not a box, qobject_cast
                // yields null and the wait keeps polling.
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box != nullptr && box->isVisible();
            },
            kPatienceMs);
        // An ASSERT here leaves only this lambda, so the failure is recorded and the caller's
        // steps carry on.
        ASSERT_TRUE(shown) << "no message box was shown";
        inspect(*box);
        // OK is pressed with a real mouse click, as an operator would; a box without OK is still
        // closed by reject so the blocked step returns.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            ADD_FAILURE() << "the box has no OK button";
            box->reject();
        }
    });
}

// --- Entering a CNPJ and ending the showing -------------------------------------------------

// The cases are the Windows dialog's as well (CnpjDialogCases.h).
class TForm2Finish : public testing::TestWithParam<CnpjDialogFinishCase> {};

// Maps each way of ending a showing in the shared case table to the key press or call that does
// it; KeypadEnterKey sends Enter with the keypad modifier, as the keypad's key arrives.
void FinishBy(TForm2& dialog, CnpjDialogFinish how) {
    switch (how) {
    case CnpjDialogFinish::ClickEntrar:
        QTest::mouseClick(dialog.ConnectBtn, Qt::LeftButton);
        break;
    case CnpjDialogFinish::ReturnKey:
        QTest::keyClick(dialog.EdtCNPJ, Qt::Key_Return);
        break;
    case CnpjDialogFinish::KeypadEnterKey:
        QTest::keyClick(dialog.EdtCNPJ, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case CnpjDialogFinish::EscapeKey:
        QTest::keyClick(dialog.EdtCNPJ, Qt::Key_Escape);
        break;
    case CnpjDialogFinish::CloseBox:
        // close sends a close event, as the frame's close button would.
        dialog.close();
        break;
    }
}

TEST_P(TForm2Finish, EndsTheShowingOnlyWhenAllowed) {
    const CnpjDialogFinishCase& c = GetParam();
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    ShowAndDrive(dialog, [&] {
        TypeIntoEntry(dialog, QString::fromUtf8(c.typed));
        // The entry is checked before finishing; if typing produced something else, the finish
        // step would test the wrong input, so the case stops here.
        const std::string typed = dialog.EntryText();
        ASSERT_EQ(typed, c.entryAfter);

        FinishBy(dialog, c.finish);

        EXPECT_EQ(dialog.isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_TRUE(messages.Messages().empty());
        } else {
            // A refused entry tells the operator the case's message and keeps what was typed, so
            // the operator can correct it.
            EXPECT_EQ(messages.Messages(), CnpjDialogTold(c));
            EXPECT_EQ(dialog.EntryText(), typed);
        }
    });

    // After the showing the entry still holds what was typed, whether the finish closed the dialog
    // or ShowAndDrive rejected it.
    EXPECT_EQ(dialog.EntryText(), c.entryAfter);
    // A refused CNPJ must reach the operator as an ordinary message, not through the error list.
    EXPECT_TRUE(messages.Errors().empty());
}

// Each case is named by its name field, which gtest requires to be made of letters, digits and
// underscores and to be unique in the table.
INSTANTIATE_TEST_SUITE_P(Cases, TForm2Finish, testing::ValuesIn(kCnpjDialogFinishCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TForm2, RepeatedWrongAttemptsEachTellTheOperator) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    ShowAndDrive(dialog, [&] {
        // Three digits fill only the first three positions, so each click is refused.
        TypeIntoEntry(dialog, QStringLiteral("123"));
        QTest::mouseClick(dialog.ConnectBtn, Qt::LeftButton);
        QTest::mouseClick(dialog.ConnectBtn, Qt::LeftButton);
        // Each click sends its own message; a repeat is not suppressed.
        EXPECT_EQ(messages.Messages().size(), 2u);
        EXPECT_TRUE(dialog.isVisible());

        // Completing the entry afterwards is accepted.
        TypeIntoEntry(dialog, QStringLiteral("12345678000190"));
        QTest::mouseClick(dialog.ConnectBtn, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });

    // The accepted attempt adds no message, so the count stays at two.
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(dialog.EntryText(), "12.345.678/0001-90");
}

// --- The masked entry ------------------------------------------------------------------------

class TForm2Typing : public testing::TestWithParam<CnpjDialogTypingCase> {};

TEST_P(TForm2Typing, MaskKeepsDigitsInPlace) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    ShowAndDrive(dialog, [&] {
        TypeIntoEntry(dialog, QString::fromUtf8(GetParam().keys));
        EXPECT_EQ(dialog.EntryText(), GetParam().shown);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, TForm2Typing, testing::ValuesIn(kCnpjDialogTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry edits as the CNPJ mask's table says, as the Windows dialog's entry does: each case
// from its selection, with real key presses (a paste through the clipboard and Ctrl+V).
TEST(TForm2, EditingFollowsTheSharedMaskTable) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);
    QLineEdit& entry = *dialog.EdtCNPJ;

    ShowAndDrive(dialog, [&] {
        for (const CnpjMaskCase& c : kCnpjMaskCases) {
            SCOPED_TRACE(c.name);
            // Each case starts from its own entry text, so the cases do not depend on their order.
            dialog.SetEntryText(c.before);
            // from == to means a bare cursor; otherwise a selection of to - from characters
            // starting at from, e.g. from 3 to 6 selects three characters.
            if (c.from == c.to) {
                entry.setCursorPosition(static_cast<int>(c.from));
            } else {
                entry.setSelection(static_cast<int>(c.from), static_cast<int>(c.to - c.from));
            }
            switch (c.operation) {
            case CnpjMaskOperation::Type:
                QTest::keyClicks(&entry, QString::fromUtf8(c.input));
                break;
            case CnpjMaskOperation::Paste:
                // The paste goes through the system clipboard and Ctrl+V, so the entry's own paste
                // handling runs rather than a direct set of its text.
                QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
                QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
                break;
            case CnpjMaskOperation::Backspace:
                QTest::keyClick(&entry, Qt::Key_Backspace);
                break;
            case CnpjMaskOperation::Delete:
                QTest::keyClick(&entry, Qt::Key_Delete);
                break;
            }
            // displayText shows the mask's blanks and separators as the operator sees them; the
            // caret is checked too because the mask decides where the next key lands.
            EXPECT_EQ(entry.displayText().toStdString(), c.after);
            EXPECT_EQ(entry.cursorPosition(), static_cast<int>(c.caret));
        }
    });
}

class TForm2Preset : public testing::TestWithParam<CnpjDialogPresetCase> {};

TEST_P(TForm2Preset, SetEntryTextLaysTheDigitsIntoTheMask) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);
    // SetEntryText works before the dialog is ever shown; the check is repeated while it is shown,
    // to catch any change made on showing.
    dialog.SetEntryText(GetParam().set);
    EXPECT_EQ(dialog.EntryText(), GetParam().shown);

    ShowAndDrive(dialog,
                 [&] { EXPECT_EQ(dialog.EdtCNPJ->displayText().toStdString(), GetParam().shown); });
}

INSTANTIATE_TEST_SUITE_P(Cases, TForm2Preset, testing::ValuesIn(kCnpjDialogPresetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TForm2, StartsWithTheBlankMask) {
    RecordingMessageBoxes messages;
    const TForm2 dialog(messages);
    EXPECT_EQ(dialog.EntryText(), kCnpjBlankEntry);
}

// A complete preset needs no key press: clicking Entrar closes the dialog with no message.
TEST(TForm2, PresetCnpjIsAcceptedWithoutTyping) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);
    dialog.SetEntryText("12345678000190");

    ShowAndDrive(dialog, [&] {
        QTest::mouseClick(dialog.ConnectBtn, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });

    EXPECT_TRUE(messages.Messages().empty());
}

// The dialog is not deleted on close, so the same object can be shown again and its entry carries
// over.
TEST(TForm2, EntrySurvivesTheNextShowing) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    ShowAndDrive(dialog, [&] {
        TypeIntoEntry(dialog, QStringLiteral("1234567800"));
        dialog.close();
    });
    ShowAndDrive(dialog, [&] {
        // Ten digits fill "12.345.678/00"; the last four digit positions stay blank.
        EXPECT_EQ(dialog.EdtCNPJ->displayText().toStdString(), "12.345.678/00  -  ");
        // Four digits typed from Home replace the first four, so "12.34" becomes "98.76" and the
        // rest stays, giving "98.765.678/00  -  ".
        TypeIntoEntry(dialog, QStringLiteral("9876"));
        dialog.close();
    });

    EXPECT_EQ(dialog.EntryText(), "98.765.678/00  -  ");
}

TEST(TForm2, FocusStartsOnEntrarAndTabLeadsToTheEntry) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    ShowAndDrive(dialog, [&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog.ConnectBtn);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog.EdtCNPJ);
        // Tabbing in puts the cursor on the first blank, so typing fills the entry from the start.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12345678000190"));
        EXPECT_EQ(dialog.EntryText(), "12.345.678/0001-90");

        // Tab from the filled entry returns focus to Entrar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog.ConnectBtn);
        // Space presses the focused button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(dialog.isVisible());
    });

    EXPECT_TRUE(messages.Messages().empty());
}

// --- Look ------------------------------------------------------------------------------------

TEST(TForm2, LayoutAndWindowFrame) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Informe o CNPJ"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // CustomizeWindowHint turns off Qt's default frame buttons, so only the hinted title and close
    // button are asked for.
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Without WA_DeleteOnClose the dialog survives closing, which the cases that show it twice or
    // read the entry afterwards depend on.
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));

    EXPECT_EQ(dialog.size(), QSize(472, 242));
    EXPECT_EQ(dialog.PanelCNPJ->parentWidget(), &dialog);
    EXPECT_EQ(dialog.PanelCNPJ->geometry(), QRect(84, 48, 300, 50));
    EXPECT_EQ(dialog.ConnectBtn->parentWidget(), &dialog);
    EXPECT_EQ(dialog.ConnectBtn->geometry(), QRect(137, 154, 199, 40));
    EXPECT_EQ(dialog.ConnectBtn->text(), QStringLiteral("Entrar"));
    EXPECT_TRUE(dialog.ConnectBtn->isDefault());
    EXPECT_EQ(dialog.ConnectBtn->cursor().shape(), Qt::PointingHandCursor);

    // The caption runs across the top of the panel, the edit takes the rest of it.
    EXPECT_EQ(dialog.LabelCNPJ->parentWidget(), dialog.PanelCNPJ);
    EXPECT_EQ(dialog.EdtCNPJ->parentWidget(), dialog.PanelCNPJ);
    EXPECT_EQ(dialog.LabelCNPJ->text(), QStringLiteral("CNPJ"));
    // panel.rect() is in the panel's own coordinates, the same ones its children's geometry uses,
    // so the containment checks compare like with like.
    const QRect panel = dialog.PanelCNPJ->rect();
    const QRect label = dialog.LabelCNPJ->geometry();
    const QRect edit = dialog.EdtCNPJ->geometry();
    EXPECT_TRUE(panel.contains(label)) << label.x() << "," << label.y();
    EXPECT_TRUE(panel.contains(edit)) << edit.x() << "," << edit.y();
    EXPECT_LE(label.bottom(), edit.top());
    EXPECT_GE(edit.height(), 24);
    EXPECT_FALSE(dialog.EdtCNPJ->hasFrame());

    // The size must still be 472 by 242 once shown, so nothing resizes the dialog on showing.
    ShowAndDrive(dialog, [&] { EXPECT_EQ(dialog.size(), QSize(472, 242)); });
}

TEST(TForm2, Fonts) {
    RecordingMessageBoxes messages;
    const TForm2 dialog(messages);

    struct Expected {
        const QWidget* widget;
        const char* family;
        int pixelSize;
        bool bold;
    };
    // pixelSize returns -1 for a font sized in points, so these checks also show the sizes are set
    // in pixels.
    for (const Expected& e : {Expected{dialog.LabelCNPJ, "Lucida Sans Unicode", 11, false},
                              Expected{dialog.EdtCNPJ, "Lucida Sans Unicode", 20, false},
                              Expected{dialog.ConnectBtn, "Segoe UI", 17, true}}) {
        SCOPED_TRACE(e.widget->objectName().toStdString());
        EXPECT_EQ(e.widget->font().family(), QString::fromUtf8(e.family));
        EXPECT_EQ(e.widget->font().pixelSize(), e.pixelSize);
        EXPECT_EQ(e.widget->font().bold(), e.bold);
    }
}

TEST(TForm2, IsResizable) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    ShowAndDrive(dialog, [&] {
        dialog.resize(600, 400);
        // A resize of a shown window can complete asynchronously, so the size is polled rather
        // than read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.size() == QSize(600, 400); }, kPatienceMs));
    });
}

// The colour of one pixel of the widget as painted, as "#rrggbb".
std::string PixelAt(QWidget& widget, QPoint at) {
    // grab renders the widget into a pixmap even when it is not shown; the point is in the
    // widget's own coordinates.
    return widget.grab().toImage().pixelColor(at).name().toStdString();
}

TEST(TForm2, PaintsTheClientAreaAndPanel) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);

    // Two points near opposite corners of the 472 by 242 client area, both white.
    EXPECT_EQ(PixelAt(dialog, QPoint(5, 5)), "#ffffff");
    EXPECT_EQ(PixelAt(dialog, QPoint(466, 236)), "#ffffff");
    // Left border of the panel halfway down, and just inside it.
    EXPECT_EQ(PixelAt(dialog, QPoint(84, 73)), "#e1e1e1");
    EXPECT_EQ(PixelAt(dialog, QPoint(86, 73)), "#ffffff");
}

enum class ButtonState { Normal, Hovered, Pressed, Disabled };

struct ButtonStateCase {
    const char* name;
    ButtonState state;
    const char* fill;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const ButtonStateCase& c, std::ostream* os) {
    *os << c.name;
}

class TForm2ButtonState : public testing::TestWithParam<ButtonStateCase> {};

TEST_P(TForm2ButtonState, PaintsEntrarInItsStateColour) {
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);
    QPushButton& button = *dialog.ConnectBtn;

    ShowAndDrive(dialog, [&] {
        // Moving the mouse to the dialog's corner first takes it off the button, so each case
        // starts with the button not hovered.
        QTest::mouseMove(&dialog, QPoint(5, 5));
        switch (GetParam().state) {
        case ButtonState::Normal:
            break;
        case ButtonState::Hovered:
            QTest::mouseMove(&button, QPoint(10, 10));
            ASSERT_TRUE(QTest::qWaitFor([&] { return button.underMouse(); }, kPatienceMs));
            break;
        case ButtonState::Pressed:
            // setDown gives the pressed look without a click, so Entrar's action does not run.
            button.setDown(true);
            break;
        case ButtonState::Disabled:
            button.setEnabled(false);
            break;
        }
        // (4,4) lies inside the button's fill, away from its edge.
        EXPECT_EQ(PixelAt(button, QPoint(4, 4)), GetParam().fill);
        // Releases the down state so the showing ends with no button held.
        button.setDown(false);
    });
}

// Hovered and Pressed share one fill colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, TForm2ButtonState,
    testing::Values(ButtonStateCase{"Normal", ButtonState::Normal, "#0072c6"},
                    ButtonStateCase{"Hovered", ButtonState::Hovered, "#80b6ec"},
                    ButtonStateCase{"Pressed", ButtonState::Pressed, "#80b6ec"},
                    ButtonStateCase{"Disabled", ButtonState::Disabled, "#b6b6b6"}),
    [](const testing::TestParamInfo<ButtonStateCase>& info) {
        return std::string(info.param.name);
    });

// QDialog on its own centres a dialog over its parent; this one goes to the middle of the screen.
class TForm2Centre : public testing::TestWithParam<bool> {};

TEST_P(TForm2Centre, ShowsInTheMiddleOfTheScreen) {
    QWidget owner;
    // The owner sits at the screen's top-left, away from its centre, so a dialog centred over its
    // owner would fail the check.
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kPatienceMs));

    RecordingMessageBoxes messages;
    TForm2 dialog(messages, GetParam() ? &owner : nullptr);

    ShowAndDrive(dialog, [&] {
        // availableGeometry leaves out panels and docks and frameGeometry includes the frame, so
        // the whole window is compared with the usable screen; a Manhattan distance of at most 2
        // allows a pixel of rounding per axis.
        const QPoint screenCentre = dialog.screen()->availableGeometry().center();
        const QPoint dialogCentre = dialog.frameGeometry().center();
        EXPECT_LE((screenCentre - dialogCentre).manhattanLength(), 2)
            << dialogCentre.x() << "," << dialogCentre.y() << " vs " << screenCentre.x() << ","
            << screenCentre.y();
    });
}

INSTANTIATE_TEST_SUITE_P(Owners, TForm2Centre, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithParent" : "WithoutParent");
                         });

// --- The application outlives the showing ---------------------------------------------------

class TForm2Lifetime : public testing::TestWithParam<bool> {};

TEST_P(TForm2Lifetime, ClosingLeavesTheApplicationRunning) {
    // Runs once with quitOnLastWindowClosed on and once off; neither setting may turn the dialog's
    // closing into a quit.
    const QuitOnLastWindowClosedScope quitSetting(GetParam());
    RecordingMessageBoxes messages;
    TForm2 dialog(messages);
    QuitRequestCatcher quitRequests;
    // exec returning this value shows the loop ended through the test's own exit call.
    constexpr int kStillRunning = 42;
    bool timerAfterClose = false;

    // The showing runs inside the application's own event loop, as in the agent.
    QTimer::singleShot(0, &dialog, [&] {
        ShowAndDrive(dialog, [&] { dialog.close(); });
        // Queued after the showing has ended; it runs only if the outer loop is still alive, and
        // then ends it with kStillRunning.
        QTimer::singleShot(0, &dialog, [&] {
            timerAfterClose = true;
            QCoreApplication::exit(kStillRunning);
        });
    });

    EXPECT_EQ(QApplication::exec(), kStillRunning);
    EXPECT_TRUE(timerAfterClose);
    // QuitRequestCatcher counts quit requests; closing the dialog must make none.
    EXPECT_EQ(quitRequests.m_requests, 0);
}

INSTANTIATE_TEST_SUITE_P(QuitOnLastWindowClosed, TForm2Lifetime, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

// --- With the real message boxes -------------------------------------------------------------

TEST(TForm2WithQtMessageBoxes, IncorrectCnpjShowsAPlainBoxAndKeepsTheDialog) {
    // QtMessageBoxes opens real message boxes, so the box has to be answered by
    // HandleNextMessageBox or the click below would block.
    QtMessageBoxes boxes;
    TForm2 dialog(boxes);
    bool inspected = false;

    ShowAndDrive(dialog, [&] {
        TypeIntoEntry(dialog, QStringLiteral("1234567800019"));
        // Queued before the click, because the click blocks until the box is closed.
        HandleNextMessageBox([&](QMessageBox& box) {
            inspected = true;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Servidor de impressão remota"));
            EXPECT_EQ(box.text(), QStringLiteral("CNPJ incorreto!"));
            EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
            ASSERT_EQ(box.buttons().size(), 1);
            EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
            // The box opens over the dialog, which stays shown behind it.
            EXPECT_TRUE(dialog.isVisible());
        });
        QTest::mouseClick(dialog.ConnectBtn, Qt::LeftButton);

        EXPECT_TRUE(inspected);
        EXPECT_TRUE(dialog.isVisible());
        // Thirteen digits leave the last digit position blank, shown as a space.
        EXPECT_EQ(dialog.EntryText(), "12.345.678/0001-9 ");
    });
}

} // namespace
