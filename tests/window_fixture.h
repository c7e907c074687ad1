// The main window shown and active, and the helpers that the window's tests drive it with: its
// controls by name, typing, erasing, clicking the Process button and reading the list.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "window/accessibles.h"
#include "window/frm.h"
#include "window/system_resources.h"

// The lines that the range 10 to 30 lists, the example the window's tests type most.
inline const std::vector<std::string> kTenToThirtyLines = {"11", "13", "17", "19", "23", "29"};

// A window, shown and active, with the focus where it starts.
class Window : public testing::Test {
  protected:
    void SetUp() override {
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    template <class T>
    T* Control(const char* name) {
        T* found = window_.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QLineEdit* Start() { return Control<QLineEdit>("Text1"); }
    QLineEdit* End() { return Control<QLineEdit>("Text2"); }
    QAbstractItemView* List() { return Control<QAbstractItemView>("List1"); }
    QPushButton* Process() { return Control<QPushButton>("Command1"); }

    // Types into a box with real key events, one character at a time. QTest::keyClicks cannot
    // send characters outside Latin-1, such as Arabic-Indic digits.
    static void Type(QWidget* box, const QString& text) {
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Empties a box with the keyboard: select all, then delete.
    static void Erase(QWidget* box) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
    }

    void Click() { QTest::mouseClick(Process(), Qt::LeftButton); }

    // The lines the list shows, top to bottom.
    std::vector<std::string> Lines() {
        std::vector<std::string> shown;
        const QAbstractItemModel* model = List()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            shown.push_back(model->index(row, 0).data().toString().toStdString());
        }
        return shown;
    }

    frm window_;
};

// The main() of a window test program: the tests run in a right-to-left application, as the
// program's own main() sets it up. Listing the tests needs no display, so no application then.
inline int RunWindowTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    installAccessibles();
    // A face or translation that fails to load would leave every test running on a fallback,
    // passing or failing for the wrong reason: stop at once, saying what is missing.
    if (const QStringList failed = loadSystemResources(); !failed.isEmpty()) {
        std::fprintf(stderr, "what the window takes from the system is missing: %s\n",
                     qUtf8Printable(failed.join(QStringLiteral(", "))));
        return 1;
    }
    return RUN_ALL_TESTS();
}
