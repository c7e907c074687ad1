// The main window on Qt's offscreen platform: its table of controls, keyboard, the Process
// button, captions shown whole, the banner and what a screen reader is told.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/window_fixture.h"
#include "window/frm.h"
#include "window/picture_box.h"
#include "window/result_list_view.h"

namespace {

const QString kHeading = QStringLiteral("المجال");
const QString kFrom = QStringLiteral("من");
const QString kTo = QStringLiteral("إلى");
const QString kProcess = QStringLiteral("معالجة");
const QString kListHeading = QStringLiteral("الأعداد الأولية في هذا المجال هي:");
const QString kNote =
    QStringLiteral("ملحوظة : يجب أن تكون نهاية المجال أكبر من بدايته وأن تكون البداية غير سالبة.");
const QString kEdition = QStringLiteral("النسخة المطورة");

// The face that the controls naming "Traditional Arabic" are drawn in. Debian has no face of
// that name; Amiri, which the window's resources check finds installed, stands in for it.
const QString kArabicFamily = QStringLiteral("Amiri");

// --- The table of controls ------------------------------------------------------------------

enum class Face { kArabic, kWindowDefault, kNone };
enum class Align { kRight, kLeft, kNone };

struct ControlRow {
    const char* name;
    QString caption;               // labels and the button; empty for the boxes and the list
    int left, top, width, height;  // twips
    Face face;
    double points;
    bool bold;
    Align align;
    bool right_to_left;
    bool takes_focus;
};

void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

class ControlTable : public Window, public testing::WithParamInterface<ControlRow> {};

TEST_P(ControlTable, MatchesTheTable) {
    const ControlRow& row = GetParam();
    auto* widget = Control<QWidget>(row.name);
    ASSERT_NE(widget, nullptr);

    EXPECT_EQ(widget->geometry(),
              QRect(row.left / 15, row.top / 15, row.width / 15, row.height / 15));
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->isEnabled());

    Qt::Alignment alignment;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        EXPECT_EQ(label->text(), row.caption);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        alignment = label->alignment();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        EXPECT_EQ(button->text(), row.caption);
    } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        EXPECT_TRUE(box->text().isEmpty());
        alignment = box->alignment();
    } else if (auto* view = qobject_cast<ResultListView*>(widget)) {
        EXPECT_EQ(view->model()->rowCount(), 0);
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    } else if (auto* picture = qobject_cast<PictureBox*>(widget)) {
        EXPECT_EQ(picture->picture().size(), QSize(200, 50));
    } else {
        ADD_FAILURE() << "unexpected kind of control";
    }

    if (row.align != Align::kNone) {
        const Qt::Alignment visual =
            QStyle::visualAlignment(widget->layoutDirection(), alignment) &
            (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
        EXPECT_EQ(visual, row.align == Align::kRight ? Qt::AlignRight : Qt::AlignLeft);
    }
    EXPECT_EQ(widget->layoutDirection(), row.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
    if (row.takes_focus) {
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus);
    } else {
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    }

    const QFont font = widget->font();
    const QFontInfo resolved(font);
    switch (row.face) {
        case Face::kArabic:
            EXPECT_EQ(resolved.family(), kArabicFamily);
            EXPECT_EQ(font.pixelSize(), std::lround(row.points * 96 / 72));
            EXPECT_EQ(resolved.pixelSize(), font.pixelSize());
            EXPECT_EQ(font.weight(), row.bold ? QFont::Bold : QFont::Normal);
            EXPECT_EQ(resolved.bold(), row.bold);
            break;
        case Face::kWindowDefault:
            EXPECT_EQ(font, window_.font());
            EXPECT_TRUE(
                QFontDatabase::writingSystems(resolved.family()).contains(QFontDatabase::Arabic))
                << resolved.family().toStdString();
            break;
        case Face::kNone:
            break;
    }
    EXPECT_FALSE(resolved.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.strikeOut());
}

INSTANTIATE_TEST_SUITE_P(
    Frm, ControlTable,
    testing::Values(
        // Widened by 45 twips to the left, the smallest change that shows the heading whole.
        ControlRow{"Label1", kHeading, 3720 - 45, 0, 615 + 45, 615, Face::kArabic, 20.25, true,
                   Align::kRight, true, false},
        ControlRow{"Label2", kFrom, 4080, 720, 375, 375, Face::kArabic, 14.25, true, Align::kLeft,
                   false, false},
        ControlRow{
            "Text1", {}, 2520, 600, 1455, 615, Face::kArabic, 18, false, Align::kRight, true, true},
        ControlRow{"Label3", kTo, 2040, 720, 375, 375, Face::kArabic, 14.25, true, Align::kLeft,
                   false, false},
        ControlRow{
            "Text2", {}, 240, 600, 1695, 615, Face::kArabic, 18, false, Align::kRight, true, true},
        ControlRow{"List1",
                   {},
                   240,
                   1320,
                   1815,
                   1785,
                   Face::kArabic,
                   11.25,
                   true,
                   Align::kNone,
                   true,
                   true},
        ControlRow{"Command1", kProcess, 3480, 1320, 1095, 555, Face::kArabic, 15.75, true,
                   Align::kNone, false, true},
        ControlRow{"Label4", kListHeading, 2160, 1320, 1215, 495, Face::kWindowDefault, 0, false,
                   Align::kRight, true, false},
        ControlRow{"Label5", kNote, 2160, 2280, 2415, 855, Face::kWindowDefault, 0, false,
                   Align::kRight, true, false},
        ControlRow{"Label6", kEdition, 360, 120, 1095, 255, Face::kWindowDefault, 0, false,
                   Align::kRight, true, false},
        ControlRow{
            "Picture1", {}, 960, 3240, 3015, 735, Face::kNone, 0, false, Align::kNone, true, true}),
    [](const testing::TestParamInfo<ControlRow>& row) { return std::string(row.param.name); });

// The frame the window manager draws (no minimise or maximise, no resizing, no taskbar button) is
// checked where a manager reads it, in window_x11_test.cpp.
TEST_F(Window, IsAFixedSizeRightToLeftWindow) {
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("الأعداد الأولية"));
    EXPECT_EQ(window_.size(), QSize(312, 264));  // 4680 x 3960 twips
    EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
    EXPECT_EQ(window_.layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(window_.windowIcon().isNull());
}

// --- Keyboard --------------------------------------------------------------------------------

TEST_F(Window, OpensEmptyWithTheFocusInTheStartBox) {
    EXPECT_EQ(QApplication::focusWidget(), Start());
    EXPECT_TRUE(Start()->text().isEmpty());
    EXPECT_TRUE(End()->text().isEmpty());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Window, TabWalksTheControlsInOrderAndBackTabWalksBack) {
    const std::vector<QWidget*> order = {Start(), End(), List(), Process(),
                                         Control<QWidget>("Picture1")};
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[step % order.size()]) << "Tab " << step;
    }
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), order[(order.size() - step) % order.size()])
            << "Shift+Tab " << step;
    }
}

TEST_F(Window, EnterAndEscapeChangeNothing) {
    Type(Start(), QStringLiteral("10"));
    QTest::keyClick(Start(), Qt::Key_Tab);
    Type(End(), QStringLiteral("٣٠"));  // Arabic-Indic thirty
    for (QLineEdit* box : {Start(), End()}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            box->setFocus();
            QTest::keyClick(box, key);
            EXPECT_TRUE(window_.isVisible()) << box->objectName().toStdString() << ' ' << key;
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_TRUE(Lines().empty()) << box->objectName().toStdString() << ' ' << key;
        }
    }
    EXPECT_EQ(Start()->text(), QStringLiteral("10"));
    EXPECT_EQ(End()->text(), QStringLiteral("٣٠"));

    // The same texts do list when the button is clicked: the keys above really did nothing.
    Click();
    EXPECT_EQ(Lines(), kTenToThirtyLines);
}

// --- The Process button ----------------------------------------------------------------------

TEST_F(Window, ClickShowsThePrimesOfTheRangeOnceAndARejectedRangeEmptiesTheList) {
    const std::vector<std::string>& expected = kTenToThirtyLines;
    Type(Start(), QStringLiteral("10"));
    Type(End(), QStringLiteral("30"));

    Click();
    EXPECT_EQ(Lines(), expected);
    // The view knows every line, not only the model: the last one has a place in the list.
    EXPECT_TRUE(List()->visualRect(List()->model()->index(5, 0)).isValid());
    EXPECT_EQ(Start()->text(), QStringLiteral("10"));
    EXPECT_EQ(End()->text(), QStringLiteral("30"));

    Click();
    EXPECT_EQ(Lines(), expected);

    Erase(Start());
    Click();
    EXPECT_TRUE(Lines().empty());
}

// Only a click changes the list: typing, erasing and pasting into the boxes after a listing
// leave its lines as they are, until the next click lists the new texts.
TEST_F(Window, TypingAfterAListingLeavesTheListAsItIs) {
    const std::vector<std::string>& listed = kTenToThirtyLines;
    Type(Start(), QStringLiteral("10"));
    Type(End(), QStringLiteral("30"));
    Click();
    ASSERT_EQ(Lines(), listed);

    Start()->setFocus();
    Type(Start(), QStringLiteral("0"));
    EXPECT_EQ(Lines(), listed);
    Erase(Start());
    EXPECT_EQ(Lines(), listed);
    Type(Start(), QStringLiteral("abc"));
    EXPECT_EQ(Lines(), listed);
    End()->setFocus();
    Erase(End());
    Type(End(), QStringLiteral("12"));
    EXPECT_EQ(Lines(), listed);

    Erase(Start());
    Type(Start(), QStringLiteral("2"));
    Click();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"2", "3", "5", "7", "11"}));
}

TEST_F(Window, ListHoldsOneSelectedLineAtATime) {
    Type(Start(), QStringLiteral("0"));
    Type(End(), QStringLiteral("100"));
    Click();
    ASSERT_EQ(Lines().size(), 25U);
    QAbstractItemView* view = List();
    for (const int row : {1, 4}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 4);
}

// The list's keys, as a person reads down a long list: each moves the selected line, and the
// list scrolls to keep it shown.
TEST_F(Window, ListKeysMoveTheSelectedLineAndKeepItShown) {
    Type(Start(), QStringLiteral("0"));
    Type(End(), QStringLiteral("1000"));
    Click();
    ASSERT_EQ(Lines().size(), 168U);
    QAbstractItemView* view = List();
    // The scroll bar is there as soon as the lines are, before any event is handled.
    EXPECT_TRUE(view->verticalScrollBar()->isVisibleTo(&window_));
    view->setFocus();  // makes the first line current
    const int row_height = view->visualRect(view->model()->index(0, 0)).height();
    ASSERT_GT(row_height, 0);
    const int page = view->viewport()->height() / row_height;  // the lines shown whole
    ASSERT_GT(page, 1);

    struct Step {
        Qt::Key key;
        int row;
    };
    const Step steps[] = {
        {Qt::Key_Down, 1},
        {Qt::Key_Down, 2},
        {Qt::Key_Up, 1},
        {Qt::Key_PageDown, 1 + page},
        {Qt::Key_PageDown, 1 + 2 * page},
        {Qt::Key_PageUp, 1 + page},
        {Qt::Key_End, 167},
        {Qt::Key_Down, 167},
        {Qt::Key_PageUp, 167 - page},
        {Qt::Key_Home, 0},
        {Qt::Key_Up, 0},
    };
    for (const Step& step : steps) {
        QTest::keyClick(view, step.key);
        static_cast<void>(window_.grab());
        const QModelIndex current = view->currentIndex();
        EXPECT_EQ(current.row(), step.row) << "after key " << step.key;
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        EXPECT_TRUE(selected.size() == 1 && selected.front() == current)
            << "after key " << step.key;
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(current)))
            << "after key " << step.key;
        EXPECT_EQ(view->indexAt(view->visualRect(current).center()), current);
    }
}

// --- Captions shown whole --------------------------------------------------------------------

// Where a picture has ink: the pixels that differ from `blank` by at least half of the
// greatest difference anywhere (so that the test does not depend on the colours), within
// `area`. Returns their bounding box, or nullopt when there is none.
std::optional<QRect> InkBox(const QImage& drawn, const QImage& blank, const QRect& area) {
    const auto difference = [&](int x, int y) {
        return std::abs(qGray(drawn.pixel(x, y)) - qGray(blank.pixel(x, y)));
    };
    int strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            strongest = std::max(strongest, difference(x, y));
        }
    }
    if (strongest == 0) {
        return std::nullopt;
    }
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (2 * difference(x, y) >= strongest) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The ink box of `text` drawn in `font`, unclipped, on a large canvas: on one line, or wrapped
// at `wrapWidth` when it is positive.
QRect UnclippedInkBox(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                      int wrap_width) {
    QImage canvas(1200, 600, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QImage blank = canvas.copy();
    {
        QPainter painter(&canvas);
        painter.setLayoutDirection(direction);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const auto flags =
            static_cast<int>(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop |
                             (wrap_width > 0 ? Qt::TextWordWrap : Qt::TextSingleLine));
        painter.drawText(QRect(200, 200, wrap_width > 0 ? wrap_width : 800, 400), flags, text);
    }
    return InkBox(canvas, blank, canvas.rect()).value_or(QRect());
}

void SetCaption(QWidget* widget, const QString& caption) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(caption);
    } else {
        qobject_cast<QPushButton*>(widget)->setText(caption);
    }
}

struct CaptionRow {
    const char* name;
    QString caption;
    bool wraps;  // over several lines, at the width inside the label
};

void PrintTo(const CaptionRow& row, std::ostream* out) {
    *out << row.name;
}

class CaptionShownWhole : public Window, public testing::WithParamInterface<CaptionRow> {};

// The control draws exactly the ink of its caption drawn without any clip: no edge of the
// rectangle cuts any of it, and a one-line caption is not wrapped.
TEST_P(CaptionShownWhole, InkIsNotCutByTheRectangle) {
    const CaptionRow& row = GetParam();
    auto* widget = Control<QWidget>(row.name);
    ASSERT_NE(widget, nullptr);

    const QImage drawn = widget->grab().toImage();
    SetCaption(widget, QString());
    const QImage blank = widget->grab().toImage();
    SetCaption(widget, row.caption);

    const std::optional<QRect> ink = InkBox(drawn, blank, drawn.rect());
    ASSERT_TRUE(ink.has_value());
    const int wrap_width = row.wraps ? widget->contentsRect().width() : 0;
    const QRect whole =
        UnclippedInkBox(row.caption, widget->font(), widget->layoutDirection(), wrap_width);
    EXPECT_EQ(ink->size(), whole.size())
        << "drawn " << ink->width() << 'x' << ink->height() << " at " << ink->x() << ',' << ink->y()
        << " in " << widget->width() << 'x' << widget->height();
}

INSTANTIATE_TEST_SUITE_P(
    Frm, CaptionShownWhole,
    testing::Values(CaptionRow{"Label1", kHeading, false}, CaptionRow{"Label2", kFrom, false},
                    CaptionRow{"Label3", kTo, false}, CaptionRow{"Command1", kProcess, false},
                    CaptionRow{"Label4", kListHeading, true}, CaptionRow{"Label5", kNote, true},
                    CaptionRow{"Label6", kEdition, false}),
    [](const testing::TestParamInfo<CaptionRow>& row) { return std::string(row.param.name); });

TEST_F(Window, ListShowsAtLeastFiveWholeLinesOfDigits) {
    Type(Start(), QStringLiteral("1000000"));
    Type(End(), QStringLiteral("1001000"));
    Click();
    ASSERT_GT(Lines().size(), 5U);
    QAbstractItemView* view = List();
    // The view lays its rows out once events are handled.
    for (int wait = 0; wait < 100 && !view->verticalScrollBar()->isVisible(); ++wait) {
        QTest::qWait(10);
    }
    ASSERT_TRUE(view->verticalScrollBar()->isVisible());

    // The lines on a white list, against the same list drawn without text.
    const QImage drawn = view->viewport()->grab().toImage();
    QImage blank(drawn.size(), QImage::Format_RGB32);
    blank.fill(view->palette().color(QPalette::Base));
    for (int row = 0; row < 5; ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const QRect place = view->visualRect(index);
        EXPECT_TRUE(view->viewport()->rect().contains(place)) << "line " << row;
        const std::optional<QRect> ink = InkBox(drawn, blank, place);
        ASSERT_TRUE(ink.has_value()) << "line " << row;
        const QRect whole =
            UnclippedInkBox(index.data().toString(), view->font(), view->layoutDirection(), 0);
        EXPECT_EQ(ink->size(), whole.size()) << "line " << row;
        // Not touching the row's edges: the digits sit inside their line, not on its border.
        EXPECT_GT(ink->top(), place.top()) << "line " << row;
        EXPECT_LT(ink->bottom(), place.bottom()) << "line " << row;
    }
}

// --- The banner ------------------------------------------------------------------------------

TEST_F(Window, BannerStartsAtTheTopLeftInsideTheBorderAndIsClippedByIt) {
    auto* picture = Control<PictureBox>("Picture1");
    ASSERT_NE(picture, nullptr);
    const QImage banner = picture->picture().toImage();
    ASSERT_EQ(banner.size(), QSize(200, 50));
    const QRect inside = picture->contentsRect();
    ASSERT_LT(inside.width(), banner.width());  // the border takes some of the picture
    ASSERT_LT(inside.height(), banner.height());

    const QImage drawn = picture->grab().toImage();
    for (const QPoint at :
         {QPoint(0, 0), QPoint(inside.width() - 1, 0), QPoint(0, inside.height() - 1),
          QPoint(inside.width() - 1, inside.height() - 1)}) {
        EXPECT_EQ(drawn.pixel(inside.topLeft() + at), banner.pixel(at)) << at.x() << ',' << at.y();
    }

    // Every pixel outside the space inside is the border, as an empty box draws it.
    PictureBox empty;
    empty.setLayoutDirection(picture->layoutDirection());
    empty.resize(picture->size());
    const QImage border = empty.grab().toImage();
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!inside.contains(x, y) && drawn.pixel(x, y) != border.pixel(x, y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// --- Screen readers --------------------------------------------------------------------------

TEST_F(Window, ScreenReaderNamesTheBoxesTheListAndTheButton) {
    struct Named {
        QWidget* widget;
        QString name;
    };
    // Each box's caption, then the range's rule, which a screen reader reads with each box.
    const QString rule = QStringLiteral(" : ") + kNote;
    for (const auto& [widget, name] : {Named{Start(), kFrom + rule}, Named{End(), kTo + rule},
                                       Named{List(), kListHeading}, Named{Process(), kProcess}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name) << widget->objectName().toStdString();
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunWindowTests(argc, argv);
}
