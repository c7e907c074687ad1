// List1 and Picture1 as assistive technology and the keyboard meet them, on Qt's offscreen
// platform: List1's accessible (a list of its lines, also at ten million of them), the focus
// frame that List1 and Picture1 show, and the toolkit's own texts in Arabic. The running
// program read through the real AT-SPI bus is tests/atspi_list_test.py.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "support/odd_lines.h"
#include "tests/window_fixture.h"
#include "window/entry_box.h"
#include "window/lines_found_notice.h"
#include "window/number_text.h"
#include "window/picture_box.h"
#include "window/result_list_model.h"
#include "window/result_list_view.h"

namespace {

// --- Focus shown ------------------------------------------------------------------------------

int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// Tab from Text1 to the control: its rectangle must change, and be as before once Tab takes
// the focus on. The list is tried empty and full (the current line then has the focus too).
TEST_F(Window, FocusShowsOnListAndPictureAndGoesWithIt) {
    struct Case {
        const char* name;
        int tabs;  // from Text1
        bool filled;
    };
    for (const Case& c :
         {Case{"List1", 2, false}, Case{"List1", 2, true}, Case{"Picture1", 4, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.filled ? ", with lines" : ""));
        if (c.filled) {
            Type(Start(), QStringLiteral("0"));
            Type(End(), QStringLiteral("1000"));
            Click();
        }
        auto* target = Control<QWidget>(c.name);
        const auto shot = [this, target] { return window_.grab(target->geometry()).toImage(); };
        Start()->setFocus(Qt::OtherFocusReason);
        const QImage before = shot();
        for (int tab = 0; tab < c.tabs; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        ASSERT_TRUE(target->hasFocus());
        const QImage focused = shot();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_FALSE(target->hasFocus());
        const QImage after = shot();

        EXPECT_GE(DifferingPixels(before, focused), 2 * (target->width() + target->height()));
        EXPECT_EQ(DifferingPixels(before, after), 0);
    }
}

// WCAG's contrast ratio of two sRGB colours.
double Contrast(QColor a, QColor b) {
    const auto luminance = [](QColor colour) {
        const auto linear = [](float channel) {
            return channel <= 0.04045F ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Picture1's focus as WCAG 2.2 asks a focus indicator to show (focus appearance): on each of
// the four sides, along the inside of the border, at least a line's worth of pixels whose
// colour contrasts 3:1 or more with the same pixels unfocused, and the frame 3:1 or more with
// the border beside it. The banner's edge is dark blue
// with yellow patches, which no one colour contrasts with.
TEST_F(Window, PictureFocusFrameContrastsAllRound) {
    auto* picture = Control<PictureBox>("Picture1");
    Start()->setFocus(Qt::OtherFocusReason);
    const QImage before = picture->grab().toImage();
    picture->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(picture->hasFocus());
    const QImage focused = picture->grab().toImage();
    const QRect inside = picture->contentsRect();
    const auto contrasting = [&](QRect band) {
        int count = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                count += Contrast(before.pixelColor(x, y), focused.pixelColor(x, y)) >= 3 ? 1 : 0;
            }
        }
        return count;
    };
    constexpr int kDepth = 4;  // how far in from the border a side's pixels are looked for
    struct Side {
        const char* name;
        QRect band;
        int length;
    };
    for (const Side& side : {
             Side{"top", QRect(inside.left(), inside.top(), inside.width(), kDepth),
                  inside.width()},
             Side{"bottom",
                  QRect(inside.left(), inside.bottom() - kDepth + 1, inside.width(), kDepth),
                  inside.width()},
             Side{"left", QRect(inside.left(), inside.top(), kDepth, inside.height()),
                  inside.height()},
             Side{"right",
                  QRect(inside.right() - kDepth + 1, inside.top(), kDepth, inside.height()),
                  inside.height()},
         }) {
        EXPECT_GE(contrasting(side.band), side.length) << side.name;
    }
    // And the frame stands out from the border beside it: each pixel along the inside of the
    // border 3:1 or more from its neighbour on the border.
    int plain = 0;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (const auto& [y, out] : {std::pair{inside.top(), inside.top() - 1},
                                     std::pair{inside.bottom(), inside.bottom() + 1}}) {
            plain += Contrast(focused.pixelColor(x, y), focused.pixelColor(x, out)) < 3 ? 1 : 0;
        }
    }
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (const auto& [x, out] : {std::pair{inside.left(), inside.left() - 1},
                                     std::pair{inside.right(), inside.right() + 1}}) {
            plain += Contrast(focused.pixelColor(x, y), focused.pixelColor(out, y)) < 3 ? 1 : 0;
        }
    }
    EXPECT_EQ(plain, 0) << "pixels of the frame that hardly differ from the border beside them";
}

// --- The toolkit's texts ----------------------------------------------------------------------

bool HasArabicLetter(const QString& text) {
    for (const QChar ch : text) {
        if (ch.script() == QChar::Script_Arabic && ch.isLetter()) {
            return true;
        }
    }
    return false;
}

TEST_F(Window, EntryBoxMenusReadInArabicRightToLeft) {
    // The window loads the translation itself: nothing here does.
    for (QLineEdit* box : {Start(), End()}) {
        box->setText(QStringLiteral("12"));
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        std::vector<QString> texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                texts.push_back(action->text());
            }
        }
        // Undo, Redo, Cut, Copy, Paste, Delete, Select All.
        EXPECT_EQ(texts.size(), 7U);
        for (const QString& text : texts) {
            EXPECT_TRUE(HasArabicLetter(text)) << text.toStdString();
        }
        EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
    }
}

// --- List1's accessible -----------------------------------------------------------------------

// --- What a screen reader reads of the controls ---------------------------------------------

// A number wider than Text1 even at the smallest size the box shows a text at: its text reads as
// one run, in Arabic, around every offset (Qt 6.4's own runs are empty, one at each offset), the
// window's note of the range's rule follows each box's caption in its name, its description is
// empty and never its tooltip, and each character stands where the box draws it, next to its
// neighbour.
TEST_F(Window, EntryBoxReadsItsTextWholeAndNotItsTooltip) {
    const QString number = QStringLiteral("000000000727110889");
    const int length = static_cast<int>(number.size());
    Type(Start(), number);
    ASSERT_FALSE(Start()->toolTip().isEmpty());
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Start());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Value), number);
    const QString rule = Control<QLabel>("Label5")->text();
    ASSERT_TRUE(rule.startsWith(QStringLiteral("ملحوظة")));
    for (const auto& [widget, caption] :
         {std::pair{Start(), QStringLiteral("من")}, std::pair{End(), QStringLiteral("إلى")}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        EXPECT_EQ(accessible->text(QAccessible::Name), caption + QStringLiteral(" : ") + rule);
        EXPECT_EQ(accessible->text(QAccessible::Description), QString());
    }
    EXPECT_TRUE(box->state().editable);
    QAccessibleTextInterface* text = box->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), length);
    for (const int offset : {0, 4, 8, 9}) {
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->attributes(offset, &start, &end), QStringLiteral("language:ar"));
        EXPECT_EQ(std::pair(start, end), std::pair(0, length)) << offset;
    }

    Start()->setSelection(2, 3);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(2, 5));
    EXPECT_EQ(text->text(start, end), QStringLiteral("000"));

    // Where the box shows a digit (it scrolls when painted), the digit's rectangle is there,
    // next to its neighbour, and a point in it is at its offset or just after it.
    Start()->grab();
    const QRect shown(Start()->mapToGlobal(QPoint(0, 0)), Start()->size());
    int inside = 0;
    for (int offset = 0; offset < length - 1; ++offset) {
        const QRect here = text->characterRect(offset);
        const QRect next = text->characterRect(offset + 1);
        const auto within = [&shown](const QRect& r) {
            return r.left() >= shown.left() && r.right() <= shown.right();
        };
        if (!within(here) || !within(next)) {
            continue;
        }
        SCOPED_TRACE(offset);
        ++inside;
        EXPECT_GT(here.width(), 0);
        EXPECT_LE(std::abs(next.left() - (here.left() + here.width())), 1);
        const int at = text->offsetAtPoint(here.center());
        EXPECT_TRUE(at == offset || at == offset + 1) << at;
    }
    EXPECT_GE(inside, 4);  // of the dozen that show whole
    EXPECT_EQ(text->characterRect(length), QRect());

    // An edit through the interface is refused whole where typing would be.
    box->editableTextInterface()->insertText(0, QString(EntryBox::kMaxLength, QLatin1Char('1')));
    EXPECT_EQ(Start()->text(), number);
    box->editableTextInterface()->replaceText(0, 3, QStringLiteral("1"));
    EXPECT_EQ(Start()->text(), QStringLiteral("1000000727110889"));
}

// Tab selects a box's whole text, as before; the selection comes once the focus is in.
TEST_F(Window, TabSelectsTheWholeTextOfTheBox) {
    Type(End(), QStringLiteral("100"));
    Start()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Start(), Qt::Key_Tab);
    ASSERT_TRUE(End()->hasFocus());
    QApplication::processEvents();
    EXPECT_EQ(End()->selectedText(), QStringLiteral("100"));
    // A click puts the caret where it falls, and selects nothing.
    QTest::mouseClick(Start(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(Start()->hasSelectedText());
}

// Picture1 is an image named by what it shows, a stop of the tab order; List1 says when it is
// empty, and only then; the window is a frame named by its title.
TEST_F(Window, PictureIsANamedImageAndAnEmptyListSaysSo) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&window_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), window_.windowTitle());
    EXPECT_FALSE(window_.windowTitle().isEmpty());
    QAccessibleInterface* picture =
        QAccessible::queryAccessibleInterface(Control<QWidget>("Picture1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name),
              QStringLiteral("غربال الأعداد الأولية: 2 3 5 7 11 13 17"));
    EXPECT_TRUE(picture->state().focusable);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    EXPECT_EQ(list->text(QAccessible::Description), QStringLiteral("فارغة"));
    Type(Start(), QStringLiteral("10"));
    Type(End(), QStringLiteral("30"));
    Click();
    EXPECT_EQ(list->childCount(), 6);
    EXPECT_EQ(list->text(QAccessible::Description), QString());
}

// The count a click found, as the notice says it: the number whole, in the digits of the list's
// lines, and the noun's form after the number, which the last two digits choose from 100 on.
TEST(LinesFoundNoticeText, CountsInArabic) {
    const std::pair<int, const char*> cases[] = {
        {1, "عدد واحد"},
        {2, "عددان"},
        {3, "3 أعداد"},
        {10, "10 أعداد"},
        {11, "11 عددًا"},
        {25, "25 عددًا"},
        {99, "99 عددًا"},
        {100, "100 عدد"},
        {102, "102 عدد"},
        {103, "103 أعداد"},
        {111, "111 عددًا"},
        {1229, "1229 عددًا"},
        {3000, "3000 عدد"},
        {664579, "664579 عددًا"},
        {5761455, "5761455 عددًا"},
    };
    for (const auto& [lines, text] : cases) {
        EXPECT_EQ(LinesFoundNotice::text(lines), QString::fromUtf8(text)) << lines;
    }
}

// Every number the window writes, whatever the default locale: Western digits, never grouped,
// as the list's lines; an Arabic locale would give Arabic-Indic digits and U+066C groups.
TEST(NumberText, WesternDigitsWholeInAnyLocale) {
    const QLocale before;
    const std::pair<qulonglong, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {1000, "1000"},
        {40000, "40000"},
        {1000000, "1000000"},
        {5761455, "5761455"},
        {18446744073709551615ULL, "18446744073709551615"},
    };
    for (const QLocale& locale : {QLocale(QLocale::Arabic, QLocale::Egypt),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const auto& [number, text] : cases) {
            EXPECT_EQ(NumberText::of(number), QLatin1String(text)) << locale.name().toStdString();
        }
    }
    QLocale::setDefault(before);
}

// A list view on its own and its accessible. Accessibility is not active on the offscreen
// platform, so the view tells its accessible of no change here: what is told over the bus, and
// the release of the lines' objects with it, are tested on the running program
// (tests/atspi_list_test.py).
class AccessibleList : public testing::Test {
  protected:
    void SetUp() override {
        view_.setModel(&model_);
        view_.setSelectionMode(QAbstractItemView::SingleSelection);
        view_.resize(121, 119);
        view_.show();
        list_ = QAccessible::queryAccessibleInterface(&view_);
        ASSERT_NE(list_, nullptr);
    }

    // Lines first, first + 2, ...
    void Fill(int lines, int first = 1) { support::AppendOddLines(model_, lines, first); }

    ResultListModel model_;
    ResultListView view_;
    QAccessibleInterface* list_ = nullptr;
};

// Ten million lines: the list's children are a few dozen lines around its view and its current
// line, wherever the list is scrolled to, each a cell of the table (a reader counting list items
// finds none to miscount); every line is a cell of the table, its object made on request and
// kept, the same object for the same line; the count follows the list's name.
TEST_F(AccessibleList, TenMillionLinesShowTheLinesAroundTheViewAsChildren) {
    constexpr int kLines = 10'000'000;
    Fill(kLines);
    view_.setFocus();
    EXPECT_EQ(list_->role(), QAccessible::List);
    view_.setAccessibleName(QStringLiteral("الأعداد:"));
    EXPECT_EQ(list_->text(QAccessible::Name),
              QStringLiteral("الأعداد: ") + LinesFoundNotice::text(kLines));
    EXPECT_EQ(list_->text(QAccessible::Description), QString());
    QAccessibleTableInterface* table = list_->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), kLines);
    EXPECT_EQ(table->columnCount(), 1);

    // Where the view is (its top row) and the current line; -1 leaves either as it is.
    struct Case {
        const char* what;
        int current;
        int top;
    };
    const Case cases[] = {
        {"at the start", -1, -1},
        {"current line deep in the list", 1'234'567, -1},
        {"current line the last", kLines - 1, -1},
        {"scrolled far from the current line", 4'000'000, 9'000'000},
        {"scrolled back to the current line", -1, 4'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.current >= 0) {
            view_.setCurrentIndex(model_.index(c.current, 0));
        }
        if (c.top >= 0) {
            view_.verticalScrollBar()->setValue(c.top);
        }
        const int count = list_->childCount();
        EXPECT_GE(count, 20);
        EXPECT_LE(count, 100);
        ASSERT_NE(list_->child(0), nullptr);
        const int first = list_->child(0)->tableCellInterface()->rowIndex();
        for (int index = 0; index < count; ++index) {
            QAccessibleInterface* line = list_->child(index);
            ASSERT_NE(line, nullptr) << index;
            const int row = first + index;
            EXPECT_EQ(line->role(), QAccessible::Cell);
            EXPECT_EQ(line->text(QAccessible::Name), QString::number(2LL * row + 1));
            EXPECT_EQ(table->cellAt(row, 0), line);
            EXPECT_EQ(list_->indexOfChild(line), index);
            EXPECT_EQ(line->parent(), list_);
            EXPECT_EQ(line->tableCellInterface()->rowIndex(), row);
        }
        EXPECT_EQ(list_->child(count), nullptr);
        EXPECT_EQ(list_->child(-1), nullptr);
        // The current line is a child, and so are the lines in view when it is among them.
        const int current = view_.currentIndex().row();
        if (current >= 0) {
            EXPECT_EQ(list_->indexOfChild(table->cellAt(current, 0)), current - first);
        }
        const int top = view_.indexAt(QPoint(0, 0)).row();
        const int bottom = view_.indexAt(QPoint(0, view_.viewport()->height() - 1)).row();
        if (current < 0 || (current >= top && current <= bottom)) {
            EXPECT_LE(first, top);
            EXPECT_GE(first + count - 1, bottom);
        }
        // A line away from the view is no child, yet a cell of the table.
        const int away = first > kLines / 2 ? 0 : kLines - 1;
        QAccessibleInterface* far = table->cellAt(away, 0);
        ASSERT_NE(far, nullptr);
        EXPECT_EQ(far->text(QAccessible::Name), QString::number(2LL * away + 1));
        EXPECT_EQ(list_->indexOfChild(far), -1);
        EXPECT_EQ(table->cellAt(away, 0), far);
    }
    EXPECT_EQ(table->cellAt(kLines, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 1), nullptr);
}

// A list of a few dozen lines has every line as a child, a list item, and its name alone (a
// screen reader counts the items); one line more, and it is a long list.
TEST_F(AccessibleList, ShortListHasAllItsLinesAsChildren) {
    view_.setAccessibleName(QStringLiteral("الأعداد:"));
    for (const int lines : {1, 25, 64}) {
        SCOPED_TRACE(lines);
        model_.clear();
        Fill(lines);
        ASSERT_EQ(list_->childCount(), lines);
        QAccessibleInterface* last = list_->child(lines - 1);
        EXPECT_EQ(last->text(QAccessible::Name), QString::number(2LL * (lines - 1) + 1));
        EXPECT_EQ(last->role(), QAccessible::ListItem);
        EXPECT_EQ(list_->indexOfChild(last), lines - 1);
        EXPECT_EQ(list_->text(QAccessible::Name), QStringLiteral("الأعداد:"));
    }
    Fill(1);
    EXPECT_LT(list_->childCount(), 65);
    EXPECT_EQ(list_->child(0)->role(), QAccessible::Cell);
    EXPECT_EQ(list_->text(QAccessible::Name),
              QStringLiteral("الأعداد: ") + LinesFoundNotice::text(65));
}

// A line's object reads its row as it is now: after the list was emptied and filled anew,
// never the line it was first made for; rows gone have no object.
TEST_F(AccessibleList, LinesReadTheListAsItIsNow) {
    Fill(3);
    QAccessibleInterface* second = list_->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("3"));

    model_.clear();
    EXPECT_EQ(list_->childCount(), 0);
    EXPECT_EQ(list_->child(1), nullptr);
    EXPECT_EQ(list_->indexOfChild(second), -1);

    Fill(2, 101);
    EXPECT_EQ(list_->childCount(), 2);
    EXPECT_EQ(list_->child(1)->text(QAccessible::Name), QStringLiteral("103"));
    EXPECT_EQ(list_->child(2), nullptr);
}

// The current line is focused and selected, as in Qt's own lists; the Table interface selects
// one line at a time.
TEST_F(AccessibleList, CurrentAndSelectedLinesAsQtListsReportThem) {
    Fill(6);
    view_.setFocus();
    view_.setCurrentIndex(model_.index(2, 0));
    for (int row = 0; row < 6; ++row) {
        const QAccessible::State state = list_->child(row)->state();
        EXPECT_EQ(state.selected, row == 2) << row;
        EXPECT_EQ(state.focused, row == 2) << row;
        EXPECT_TRUE(state.selectable);
    }

    QAccessibleTableInterface* table = list_->tableInterface();
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_TRUE(table->selectRow(4));
    EXPECT_EQ(table->selectedRows(), QList<int>{4});
    EXPECT_EQ(table->selectedCells(), QList<QAccessibleInterface*>{list_->child(4)});
    EXPECT_TRUE(table->isRowSelected(4));
    EXPECT_FALSE(table->isRowSelected(2));
    EXPECT_FALSE(table->unselectRow(4));  // a single selection keeps its one line
}

}  // namespace

int main(int argc, char** argv) {
    return RunWindowTests(argc, argv);
}
