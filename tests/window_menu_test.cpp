// The context menus opened from the keyboard (List1's and the entry boxes'), placed as the right
// button's are in a right-to-left window; what List1's menu copies and offers, and the item it
// makes active for a screen reader; and the file its «حفظ…» chooses.
#include <functional>
#include <optional>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "support/odd_lines.h"
#include "tests/window_fixture.h"
#include "window/keyboard_menu_placement.h"
#include "window/result_list_menu.h"
#include "window/result_list_model.h"

namespace {

// --- Where a keyboard menu opens -----------------------------------------------------------

// On a screen of 1000×700, mostly for a window at x 100..499, y 100..399.
TEST(KeyboardMenuPosition, OpensOnTheReadingSideOverTheWindowAndInsideTheScreen) {
    const QRect screen(0, 0, 1000, 700);
    const QRect window(100, 100, 400, 300);
    struct Case {
        const char* what;
        QRect window;
        QSize size;
        QPoint anchor;
        bool right_to_left;
        QPoint expected;
    };
    for (const Case& c : {
             Case{"right to left: its right edge at the point",
                  window,
                  {150, 80},
                  {400, 150},
                  true,
                  {250, 150}},
             Case{"left to right: its left edge at the point",
                  window,
                  {150, 80},
                  {200, 150},
                  false,
                  {200, 150}},
             Case{"right to left near the window's left edge: moved back over the window",
                  window,
                  {150, 80},
                  {180, 150},
                  true,
                  {100, 150}},
             Case{"left to right near the window's right edge: moved back over the window",
                  window,
                  {150, 80},
                  {450, 150},
                  false,
                  {350, 150}},
             Case{"wider than the window: only kept on the screen",
                  window,
                  {450, 80},
                  {400, 150},
                  true,
                  {0, 150}},
             Case{"no room below in the window: opens above the point",
                  window,
                  {150, 80},
                  {400, 350},
                  true,
                  {250, 270}},
             Case{"no room in the window above or below: below the point",
                  window,
                  {150, 280},
                  {400, 250},
                  true,
                  {250, 250}},
             Case{"a window past the screen's bottom: above the point, on the screen",
                  {100, 400, 400, 600},
                  {150, 280},
                  {400, 650},
                  true,
                  {250, 370}},
             Case{"a window past the screen's left edge: kept on the screen",
                  {-50, 100, 400, 300},
                  {150, 80},
                  {60, 150},
                  true,
                  {0, 150}},
         }) {
        SCOPED_TRACE(c.what);
        const QPoint at = keyboardMenuPosition(c.size, c.anchor, c.right_to_left, c.window, screen);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(screen.contains(QRect(at, c.size))) << "inside the screen";
    }
}

class Menus : public Window {
  protected:
    // Away from the screen's edges, which the offscreen platform keeps a popup's frame 2 px off,
    // so that a menu's place is the one it was given.
    void SetUp() override {
        Window::SetUp();
        window_.move(300, 200);
    }

    ResultListMenu* Menu() { return Control<ResultListMenu>("List1Menu"); }
    ResultListModel* Model() { return qobject_cast<ResultListModel*>(List()->model()); }

    void Fill(int lines) {
        Model()->clear();
        support::AppendOddLines(*Model(), lines, 1);
    }

    // The popup that opens while `open` runs, as it is once shown.
    static QWidget* PopupAfter(const std::function<void()>& open) {
        open();
        QWidget* popup = QApplication::activePopupWidget();
        if (popup != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
        }
        return popup;
    }

    // A keyboard menu's place as seen from outside: on the screen, over the window where it
    // fits there, and, right to left, its right edge at `anchor`, unless an edge of the window
    // pushed it back over the window. (The frames: the offscreen platform gives popups one.)
    void ExpectPlacedFromTheKeyboard(const QWidget& menu, const QPoint& anchor) {
        const QRect shown = menu.frameGeometry();
        const QRect frame = window_.frameGeometry();
        const int end = shown.x() + shown.width();
        EXPECT_TRUE(window_.screen()->availableGeometry().contains(shown));
        if (shown.width() > frame.width()) {
            EXPECT_EQ(end, anchor.x()) << "wider than the window: leftwards from the point";
        } else if (shown.left() == frame.left()) {
            EXPECT_GE(end, anchor.x()) << "pushed right by the window's left edge";
        } else {
            EXPECT_LE(shown.right(), frame.right()) << "over the window";
            EXPECT_TRUE(end == anchor.x() || (end < anchor.x() && shown.right() == frame.right()))
                << "leftwards from the point, or pushed left by the window's right edge";
        }
    }
};

// From the keyboard, List1's menu opens leftwards from the current line's right end, over the
// window, for a short list and one whose «نسخ الكل» line makes the menu wide, by Shift+F10 and
// by the menu key.
TEST_F(Menus, ListMenuFromTheKeyboardOpensLeftwardsFromTheCurrentLine) {
    struct Case {
        int lines;
        bool menu_key;
    };
    for (const Case c :
         {Case{6, false}, Case{6, true}, Case{1'000'001, false}, Case{1'000'001, true}}) {
        SCOPED_TRACE(testing::Message() << c.lines << (c.menu_key ? " menu key" : " Shift+F10"));
        Fill(c.lines);
        List()->setFocus();
        List()->setCurrentIndex(Model()->index(2, 0));
        QWidget* popup = PopupAfter([&] {
            if (c.menu_key) {
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                QApplication::sendEvent(List(), &event);
            } else {
                QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
            }
        });
        ASSERT_EQ(popup, Menu());
        const QRect line = List()->visualRect(Model()->index(2, 0));
        const QPoint line_end = List()->viewport()->mapToGlobal(line.topRight());
        const QRect list(List()->mapToGlobal(QPoint(0, 0)), List()->size());
        ExpectPlacedFromTheKeyboard(*popup, line_end);
        EXPECT_GE(popup->frameGeometry().right(), list.left()) << "its right edge over the list";
        EXPECT_LE(std::abs(popup->y() - line_end.y()), line.height()) << "at the line";
        Menu()->close();
    }
}

// The boxes' menus (Qt's standard line edit menu) open from the keyboard as List1's do, by
// Shift+F10 too.
TEST_F(Menus, BoxMenuFromTheKeyboardOpensLeftwardsFromTheTextCursor) {
    for (QLineEdit* box : {Start(), End()}) {
        for (const bool menu_key : {false, true}) {
            SCOPED_TRACE(testing::Message() << box->objectName().toStdString()
                                            << (menu_key ? " menu key" : " Shift+F10"));
            box->setFocus();
            box->setText(QStringLiteral("12345"));
            const QPoint cursor =
                box->mapToGlobal(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
            QWidget* popup = PopupAfter([&] {
                if (menu_key) {
                    const QPoint at = box->mapFromGlobal(cursor);
                    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, cursor);
                    QApplication::sendEvent(box, &event);
                } else {
                    QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
                }
            });
            ASSERT_NE(qobject_cast<QMenu*>(popup), nullptr) << "a menu opens";
            ExpectPlacedFromTheKeyboard(*popup, cursor);
            popup->close();
        }
    }
}

// «نسخ» copies the current line, selected or not, as Ctrl+C does, and shows Ctrl+C; from the
// keyboard the first item that can be chosen is active, and an empty list's menu says that
// nothing can be copied or saved, in its active item.
TEST_F(Menus, ListMenuCopiesTheCurrentLineAndMakesAnItemActive) {
    struct Case {
        const char* what;
        int lines;
        bool current;
        bool select;
        QString active;
    };
    const QString copy = QStringLiteral("نسخ");
    for (const Case& c : {
             Case{"a current line, not selected", 6, true, false, copy},
             Case{"a selected line", 6, true, true, copy},
             Case{"no current line", 6, false, false, QStringLiteral("نسخ الكل")},
             Case{"past «نسخ الكل»'s limit", 1'000'001, true, false, copy},
             Case{"an empty list", 0, false, false, ResultListMenu::emptyListText()},
         }) {
        SCOPED_TRACE(c.what);
        Fill(c.lines);
        List()->setFocus();
        List()->selectionModel()->clear();
        if (c.current) {
            List()->selectionModel()->setCurrentIndex(
                Model()->index(3, 0),
                c.select ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
        }
        ASSERT_EQ(List()->selectionModel()->hasSelection(), c.select);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
        const QString by_keys = QApplication::clipboard()->text();

        QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu()));
        ASSERT_NE(Menu()->activeAction(), nullptr);
        EXPECT_EQ(Menu()->activeAction()->text(), c.active);
        QAction* copy_item = Menu()->actions().value(0);
        EXPECT_EQ(copy_item->text(), copy);
        EXPECT_EQ(copy_item->isEnabled(), c.current);
        EXPECT_EQ(copy_item->shortcut(), QKeySequence(QKeySequence::Copy));
        EXPECT_TRUE(copy_item->isShortcutVisibleInContextMenu());
        if (c.lines == 0) {
            for (QAction* item : Menu()->actions()) {
                EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
            }
        }
        QApplication::clipboard()->setText(QStringLiteral("before"));
        copy_item->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), by_keys);
        EXPECT_EQ(by_keys, c.current ? QStringLiteral("7") : QStringLiteral("before"));
        Menu()->close();
    }
}

// The arrow keys reach the greyed «نسخ الكل», whose text says why it is off, so that a screen
// reader reads it; it still copies nothing.
TEST_F(Menus, ArrowKeysReachTheGreyedCopyAllAndItsReason) {
    Fill(1'000'001);
    List()->setFocus();
    List()->setCurrentIndex(Model()->index(0, 0));
    QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu()));
    QTest::keyClick(Menu(), Qt::Key_Down);
    QAction* reached = Menu()->activeAction();
    ASSERT_NE(reached, nullptr);
    EXPECT_FALSE(reached->isEnabled());
    EXPECT_TRUE(reached->text().startsWith(QStringLiteral("نسخ الكل")));
    EXPECT_TRUE(reached->text().contains(QStringLiteral("«حفظ…»"))) << "says why, and what to do";
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(Menu(), Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    Menu()->close();
}

// --- The file «حفظ…» chooses -------------------------------------------------------------------

TEST(TextSuffix, IsAddedToANameWithoutOneWhenTheTextFilterIsChosen) {
    struct Case {
        const char* chosen;
        bool text_filter;
        const char* expected;
    };
    for (const Case c : {Case{"/tmp/primes", true, "/tmp/primes.txt"},
                         Case{"/tmp/primes.", true, "/tmp/primes.txt"},
                         Case{"/tmp/primes.txt", true, "/tmp/primes.txt"},
                         Case{"/tmp/primes.csv", true, "/tmp/primes.csv"},
                         Case{"/tmp/v1.2/primes", true, "/tmp/v1.2/primes.txt"},
                         Case{"/tmp/primes", false, "/tmp/primes"}, Case{"", true, ""}}) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(ResultListMenu::withTextSuffix(QString::fromUtf8(c.chosen), c.text_filter),
                  QString::fromUtf8(c.expected));
    }
}

// Through the dialog as a person uses it: the name typed, a filter chosen, and for a file that is
// there already the program's own question, answered.
TEST_F(Menus, SaveDialogAddsTheSuffixAndAsksBeforeReplacingAFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile old(folder.filePath(QStringLiteral("old.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* typed;
        int filter;  // 0: text files, 1: all files
        std::optional<QMessageBox::StandardButton> answer;
        const char* saved;  // empty: nothing saved
    };
    for (const Case& c :
         {Case{"primes", 0, {}, "primes.txt"}, Case{"primes.csv", 0, {}, "primes.csv"},
          Case{"primes", 1, {}, "primes"}, Case{"old", 0, QMessageBox::No, ""},
          Case{"old", 0, QMessageBox::Yes, "old.txt"}}) {
        SCOPED_TRACE(testing::Message() << c.typed << " filter " << c.filter);
        Fill(6);
        QStringList filters;
        QString question;
        QObject scope;
        auto* poll = new QTimer(&scope);
        QObject::connect(poll, &QTimer::timeout, poll, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(types, nullptr);
                ASSERT_NE(name, nullptr);
                for (int i = 0; i < types->count(); ++i) {
                    filters << types->itemText(i);
                }
                types->setCurrentIndex(c.filter);
                emit types->activated(c.filter);
                dialog->setDirectory(folder.path());
                name->setText(QString::fromUtf8(c.typed));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                question = box->text();
                ASSERT_TRUE(c.answer.has_value()) << "asked only for a file that is there";
                box->button(*c.answer)->click();
            }
        });
        poll->start(20);
        QString saved;
        QObject::connect(Menu(), &ResultListMenu::saveRequested, &scope,
                         [&saved](const QString& path) { saved = path; });
        Menu()->popupAt(List()->mapToGlobal(QPoint(10, 10)));
        Menu()->actions()[2]->trigger();

        const QString expected =
            *c.saved == '\0' ? QString() : folder.filePath(QString::fromUtf8(c.saved));
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(filters, (QStringList{QStringLiteral("ملفات نصية \u2066(*.txt)\u2069"),
                                        QStringLiteral("كل الملفات \u2066(*)\u2069")}))
            << "the patterns kept left to right";
        if (c.answer.has_value()) {
            EXPECT_TRUE(question.contains(folder.filePath(QStringLiteral("old.txt"))))
                << question.toStdString();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunWindowTests(argc, argv);
}
