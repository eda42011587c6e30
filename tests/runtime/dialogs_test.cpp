/*
 * Drives the message and input boxes while the call that opened them is still blocked. A timer
 * helper is armed first, then the call opens a box and runs its event loop; a timer tick in that
 * loop finds the box and runs the test's action, which checks and closes it, and only then does
 * the call return its result. The backend is shared by the process: a null one selects the real
 * boxes, while the scripted one records calls and answers from a list. A test that installs a
 * scripted backend must clear it before the object goes out of scope.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace {

const char* const kInitial = "请输入试题的四位数字编码";


// Acts on the modal box of type T once it is up, from inside the box's own event loop, as the
// operator would. A box that is still open after a few seconds is closed and the test fails.
template <class T>
class WhenModal {
public:
    // Has to be constructed before the call that opens the box, since that call does not return
    // until the box closes. The connection holds `this`, so the object must stay where it is until
    // the call is over.
    explicit WhenModal(std::function<void(T*)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    bool acted() const { return acted_; }

private:
    // Runs every 10 ms. A modal widget of another type is not acted on, but the time limit still
    // applies to it.
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!acted_) {
            if (T* box = qobject_cast<T*>(modal); box != nullptr && box->isVisible()) {
                // Set before the action runs, because an action may itself spin the event loop, as
                // the 60 ms wait in the message box test does. The timer then fires again, and
                // without the flag the action would be run a second time on the same box.
                acted_ = true;
                act_(box);
                return;
            }
        }
        // Some 500 polls of 10 ms make about five seconds. Counting goes on after the action, so a
        // box that the action failed to close is caught too; otherwise the blocked call would hang
        // the whole run.
        if (++polls_ > 500) {
            timer_.stop();
            // With no dialog open the timer just stops without a failure. That is why the tests
            // also check acted(), which stays false if the box never came up.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                ADD_FAILURE() << "the box was left open";
                dialog->reject();
            }
        }
    }

    std::function<void(T*)> act_;
    QTimer timer_;
    bool acted_ = false;
    int polls_ = 0;
};

class QtBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // A scripted backend left by another test would answer in place of the real boxes, and no
        // widget would appear.
        rt::SetDialogBackend(nullptr);
    }
};

struct MessageStyle {
    int style;
    QMessageBox::Icon icon;
};

class QtMessageBox : public QtBoxes, public ::testing::WithParamInterface<MessageStyle> {};

TEST_P(QtMessageBox, ParentlessModalBoxWithTitleLinesIconAndOkThatWaitsWhileTimersRun) {
    int ticks = 0;
    QTimer other;
    // At 5 ms, the 60 ms wait inside the box leaves room for about twelve ticks. The test asks for
    // five, which allows for a slow machine while still showing that timers run under the open
    // box.
    other.setInterval(5);
    QObject::connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
    other.start();

    bool confirmed = false;
    WhenModal<QMessageBox> when([&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("题号输入不正确"));
        // CR LF breaks lines; markup is shown as it is written.
        EXPECT_EQ(box->text(), QString::fromUtf8("题号输入不正确！\n<b>1230</b>"));
        EXPECT_EQ(box->icon(), GetParam().icon);
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        const auto buttons = box->buttons();
        // A failed ASSERT leaves only this lambda. The box is then still open, and the helper's
        // time limit closes it.
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(box->standardButton(buttons.front()), QMessageBox::Ok);
        QTest::qWait(60);  // the console's timers go on while the box waits
        confirmed = true;
        buttons.front()->click();
    });
    rt::ShowMessage("题号输入不正确！\r\n<b>1230</b>", GetParam().style, "题号输入不正确");
    EXPECT_TRUE(when.acted());
    EXPECT_TRUE(confirmed);  // the call returned only once the box was confirmed
    EXPECT_GE(ticks, 5);
}

INSTANTIATE_TEST_SUITE_P(Styles, QtMessageBox,
                         ::testing::Values(MessageStyle{rt::MessageOk, QMessageBox::NoIcon},
                                           MessageStyle{rt::MessageError, QMessageBox::Critical}));

TEST_F(QtBoxes, MessageBoxTitleIsExactlyAsGiven) {
    WhenModal<QMessageBox> when([](QMessageBox* box) {
        // The title the window system shows, which is what a search by name finds.
        ASSERT_NE(box->windowHandle(), nullptr);
        // Qt treats "[*]" in a window title as the placeholder of its modified mark and removes it
        // from the title it passes on. Reading the window handle, not the widget, shows whether it
        // got through.
        EXPECT_EQ(box->windowHandle()->title(), QString::fromUtf8("出错啦 [*] 100%"));
        QTest::keyClick(box, Qt::Key_Escape);  // Esc closes a box whose only button is OK
    });
    rt::ShowMessage("数据库链接失败，请检查文件是否存在", rt::MessageError, "出错啦 [*] 100%");
    EXPECT_TRUE(when.acted());
}

struct InputParts {
    QLabel* prompt = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* confirm = nullptr;
    QPushButton* cancel = nullptr;
};

// The object names are what ties these tests to the input box. A part that is not found comes back
// null, so callers assert the parts they use.
InputParts PartsOf(QDialog* box) {
    InputParts p;
    p.prompt = box->findChild<QLabel*>(QStringLiteral("inputPrompt"));
    p.field = box->findChild<QLineEdit*>(QStringLiteral("inputField"));
    p.confirm = box->findChild<QPushButton*>(QStringLiteral("inputConfirm"));
    p.cancel = box->findChild<QPushButton*>(QStringLiteral("inputCancel"));
    return p;
}

TEST_F(QtBoxes, InputBoxOpensWithPromptButtonsAndTheInitialTextSelected) {
    int value = -1;
    WhenModal<QDialog> when([](QDialog* box) {
        const InputParts p = PartsOf(box);
        ASSERT_TRUE(p.prompt && p.field && p.confirm && p.cancel);
        EXPECT_EQ(box->objectName(), QStringLiteral("inputBox"));
        ASSERT_NE(box->windowHandle(), nullptr);
        EXPECT_EQ(box->windowHandle()->title(), QString::fromUtf8("请选题"));
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(p.prompt->text(), QString::fromUtf8("第一行！\n第二行，请输入1230！"));
        EXPECT_EQ(p.field->text(), QString::fromUtf8(kInitial));
        EXPECT_EQ(p.field->selectedText(), QString::fromUtf8(kInitial));
        EXPECT_EQ(box->focusWidget(), p.field);
        // The ampersand marks the mnemonic letter, from which Qt builds the Alt+O and Alt+C
        // shortcuts checked below.
        EXPECT_EQ(p.confirm->text(), QString::fromUtf8("确认输入(&O)"));
        EXPECT_EQ(p.cancel->text(), QString::fromUtf8("取消(&C)"));
        EXPECT_TRUE(p.confirm->isDefault());
        EXPECT_FALSE(p.cancel->isDefault());
        EXPECT_EQ(p.confirm->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
        EXPECT_EQ(p.cancel->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
        // A readable layout: the whole prompt shows, everything lies inside the box.
        EXPECT_EQ(box->width(), 520);
        // The prompt holds one line break, so a label lower than two lines would cut off its
        // second half.
        EXPECT_GE(p.prompt->height(), 2 * p.prompt->fontMetrics().lineSpacing());
        for (QWidget* w : {static_cast<QWidget*>(p.prompt), static_cast<QWidget*>(p.field),
                           static_cast<QWidget*>(p.confirm), static_cast<QWidget*>(p.cancel)}) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(box->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
        // The bottom of a QRect is its last row inside, so a strict comparison is enough to show
        // that the two do not overlap.
        EXPECT_LT(p.field->geometry().bottom(), p.confirm->geometry().top());
        EXPECT_LT(p.prompt->geometry().bottom(), p.field->geometry().top());
        p.cancel->click();
    });
    EXPECT_FALSE(rt::InputBox("第一行！\r\n第二行，请输入1230！", "请选题", kInitial, value,
                              rt::InputWholeNumber));
    EXPECT_TRUE(when.acted());
}

TEST_F(QtBoxes, WholeNumberModeIgnoresTypedCharactersButTakesPastedText) {
    int value = -1;
    WhenModal<QDialog> when([](QDialog* box) {
        const InputParts p = PartsOf(box);
        ASSERT_TRUE(p.field && p.confirm);
        QLineEdit* field = p.field;
        const QString initial = QString::fromUtf8(kInitial);

        // Letters, a blank, a plus sign and a point change nothing, not even the selection.
        QTest::keyClicks(field, "a +.xZ");
        EXPECT_EQ(field->text(), initial);
        EXPECT_EQ(field->selectedText(), initial);
        // The first digit replaces the selected text; '-' and digits go anywhere, any number.
        QTest::keyClicks(field, "1a2 -3--");
        EXPECT_EQ(field->text(), QStringLiteral("12-3--"));
        // Digits of the numeric keypad arrive with their own modifier and must not be mistaken for
        // a key combination.
        QTest::keyClick(field, Qt::Key_1, Qt::KeypadModifier);
        EXPECT_EQ(field->text(), QStringLiteral("12-3--1"));

        // Editing keys work as usual.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), QStringLiteral("2-3-"));
        QTest::keyClick(field, Qt::Key_End);
        // One step left of the end puts the 9 before the last dash, giving "2-39-".
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClicks(field, "9");
        EXPECT_EQ(field->text(), QStringLiteral("2-39-"));

        // Pasting takes the clipboard as it is: Ctrl+V, Shift+Insert and the context menu.
        QGuiApplication::clipboard()->setText(QStringLiteral("a+. "));
        // Selecting everything first makes the paste replace the text. One undo then has to bring
        // back the whole of it, so the paste counts as a single step.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("a+. "));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("2-39-"));
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(field->text(), QStringLiteral("2-39-a+. "));

        QGuiApplication::clipboard()->setText(QStringLiteral(" +7x"));
        field->selectAll();
        // Qt leaves ownership of this menu with the caller, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            // Matched by its beginning because Qt may append the shortcut to the label. It relies
            // on Qt's untranslated English text.
            if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
        }
        ASSERT_NE(paste, nullptr);
        ASSERT_TRUE(paste->isEnabled());
        paste->trigger();
        EXPECT_EQ(field->text(), QStringLiteral(" +7x"));
        p.confirm->click();
    });
    EXPECT_TRUE(rt::InputBox("请输入", "请选题", kInitial, value, rt::InputWholeNumber));
    EXPECT_TRUE(when.acted());
    // In " +7x" the blank is skipped, the plus is taken as a sign, and reading stops at x.
    EXPECT_EQ(value, 7);
}

// The same typing that whole-number mode would filter goes in unchanged here. The result is still
// read as a number from the start of the text, so the 12 after "ab " does not count.
TEST_F(QtBoxes, OtherModesTakeEveryTypedCharacter) {
    int value = -1;
    WhenModal<QDialog> when([](QDialog* box) {
        const InputParts p = PartsOf(box);
        ASSERT_TRUE(p.field && p.confirm);
        QTest::keyClicks(p.field, "ab 12");
        EXPECT_EQ(p.field->text(), QStringLiteral("ab 12"));
        p.confirm->click();
    });
    EXPECT_TRUE(rt::InputBox("请输入", "请选题", kInitial, value, 0));
    EXPECT_TRUE(when.acted());
    EXPECT_EQ(value, 0);  // no leading digits
}

// One way of leaving the input box. The name becomes part of the test's name, so it has to consist
// of letters, digits or underscores, and be unique among the ways.
struct Closing {
    const char* name;
    std::function<void(QDialog*, const InputParts&)> close;
    bool confirms;
};

class QtInputBoxClosing : public QtBoxes, public ::testing::WithParamInterface<Closing> {};

TEST_P(QtInputBoxClosing, ConfirmReadsTheWholeNumberCancelLeavesTheValue) {
    int value = -1;
    WhenModal<QDialog> when([](QDialog* box) {
        const InputParts p = PartsOf(box);
        ASSERT_TRUE(p.field && p.confirm && p.cancel);
        // The leading zeros must not turn the number octal: the result is 1230, where base eight
        // would give 664. The typing also replaces the selected initial text.
        QTest::keyClicks(p.field, "001230");
        GetParam().close(box, p);
    });
    const bool confirmed = rt::InputBox("请输入", "请选题", kInitial, value, rt::InputWholeNumber);
    EXPECT_TRUE(when.acted());
    EXPECT_EQ(confirmed, GetParam().confirms);
    // Cancelling must leave the caller's variable alone, so the -1 it started with is expected
    // back.
    EXPECT_EQ(value, GetParam().confirms ? 1230 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QtInputBoxClosing,
    ::testing::Values(
        Closing{"ConfirmButton", [](QDialog*, const InputParts& p) { p.confirm->click(); }, true},
        Closing{"Enter", [](QDialog*, const InputParts& p) { QTest::keyClick(p.field, Qt::Key_Return); },
                true},
        Closing{"AltO",
                [](QDialog* box, const InputParts&) {
                    // The key goes to the window and not to the button, so the box can close only
                    // through the shortcut.
                    QTest::keyClick(box->windowHandle(), Qt::Key_O, Qt::AltModifier);
                },
                true},
        Closing{"CancelButton", [](QDialog*, const InputParts& p) { p.cancel->click(); }, false},
        Closing{"Escape", [](QDialog*, const InputParts& p) { QTest::keyClick(p.field, Qt::Key_Escape); },
                false},
        Closing{"AltC",
                [](QDialog* box, const InputParts&) {
                    QTest::keyClick(box->windowHandle(), Qt::Key_C, Qt::AltModifier);
                },
                false},
        Closing{"CloseBox", [](QDialog* box, const InputParts&) { box->close(); }, false}),
    [](const ::testing::TestParamInfo<Closing>& param) { return std::string(param.param.name); });

// The scripted boxes that the console's tests install in place of the real ones.
TEST(ScriptedDialogs, RecordsBoxesRunsWhileOpenInsideAndAnswersFromTheScript) {
    rt::testing::ScriptedDialogs scripted;
    rt::SetDialogBackend(&scripted);
    int openRuns = 0;
    scripted.whileOpen = [&] {
        ++openRuns;
        // Were this box to run whileOpen again, the two would call each other without end.
        rt::ShowMessage("inner", 0, "inner");  // a box opened from inside: no second run
    };
    // Replies are used in order: a text confirms with that text, nullopt cancels, and the empty
    // string confirms an empty field. Once the list is used up, a further box counts as cancelled.
    scripted.inputReplies = {std::string(" -12abc"), std::nullopt, std::string("")};

    rt::ShowMessage("a\r\nb", rt::MessageError, "出错啦");
    int value = 5;
    EXPECT_TRUE(rt::InputBox("p", "请选题", kInitial, value, rt::InputWholeNumber));
    EXPECT_EQ(value, -12);
    value = -1;
    EXPECT_FALSE(rt::InputBox("p", "请选题", kInitial, value, rt::InputWholeNumber));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(rt::InputBox("p", "请选题", kInitial, value, rt::InputWholeNumber));
    EXPECT_EQ(value, 0);  // an empty field confirmed reads as 0
    value = 9;
    EXPECT_FALSE(rt::InputBox("p", "请选题", kInitial, value, rt::InputWholeNumber));  // none left
    EXPECT_EQ(value, 9);
    rt::SetDialogBackend(nullptr);

    // The five runs come from one message and four input boxes, the cancelled ones included. Each
    // opens one inner message, which with the outer message makes six.
    EXPECT_EQ(openRuns, 5);
    ASSERT_EQ(scripted.messages.size(), 6u);  // one outer and five inner
    // The outer message is found first, so a box is recorded before whileOpen runs inside it.
    EXPECT_EQ(scripted.messages[0].text, "a\r\nb");
    // Written as numbers, here and for the mode 2 below, so that changing the value behind
    // MessageError or InputWholeNumber fails the test.
    EXPECT_EQ(scripted.messages[0].style, 16);
    EXPECT_EQ(scripted.messages[0].title, "出错啦");
    ASSERT_EQ(scripted.inputs.size(), 4u);
    EXPECT_EQ(scripted.inputs[0].prompt, "p");
    EXPECT_EQ(scripted.inputs[0].title, "请选题");
    EXPECT_EQ(scripted.inputs[0].initial, kInitial);
    EXPECT_EQ(scripted.inputs[0].mode, 2);
}

TEST_F(QtBoxes, ClearingTheBackendBringsBackTheRealBoxes) {
    rt::testing::ScriptedDialogs scripted;
    rt::SetDialogBackend(&scripted);
    rt::ShowMessage("scripted", 0, "t");
    rt::SetDialogBackend(nullptr);
    WhenModal<QMessageBox> when([](QMessageBox* box) { box->accept(); });
    rt::ShowMessage("real", 0, "t");
    EXPECT_TRUE(when.acted());
    // The count is still one, so the second message went to the real box and not to the recorder
    // as well.
    EXPECT_EQ(scripted.messages.size(), 1u);
}

}  // namespace
