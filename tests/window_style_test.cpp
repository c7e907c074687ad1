// List1, the entry boxes, their menus and notes, and the save dialog in every widget style that
// Debian ships for Qt 6 (Qt's own Fusion and Windows, and adwaita-qt6's four), on Qt's offscreen
// platform. Each line of List1 is drawn whole, as wide as a plain QListView draws the same text
// in the same style and font, the selected line highlighted as that QListView highlights it,
// and every line in the active text colour, focused or not. Each entry box shows its edge, and
// its text whole where a plain QLineEdit of the same rectangle and font puts it. Arabic texts
// with a mnemonic are drawn as the same texts without it. The pictures are saved beside the
// test to be looked at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <gtest/gtest.h>

#include "tests/window_fixture.h"
#include "window/entry_box.h"
#include "window/hidden_mnemonic_style.h"
#include "window/result_line_delegate.h"
#include "window/result_list_model.h"

namespace {

// Columns [left, right] of a band of rows; empty when left > right.
struct Span {
    int left = 1 << 30;
    int right = -1;
    bool Empty() const { return left > right; }
    void Add(int x) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
};

bool Differ(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           60;
}

// The columns that hold ink in rows [top, bottom) of an unselected line: the pixels that differ
// from the background, read at the left end of the line (the lines are aligned to the right).
Span InkOf(const QImage& image, int top, int bottom) {
    Span ink;
    for (int y = top; y < bottom; ++y) {
        const QRgb background = image.pixel(1, y);
        for (int x = 0; x < image.width(); ++x) {
            if (Differ(image.pixel(x, y), background)) {
                ink.Add(x);
            }
        }
    }
    return ink;
}

// The columns of row y that differ between two pictures: the highlight, read one pixel below a
// line's top, in the margin above its ink.
Span ChangedOn(const QImage& a, const QImage& b, int y) {
    Span changed;
    for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) != b.pixel(x, y)) {
            changed.Add(x);
        }
    }
    return changed;
}

std::string Describe(const Span& span) {
    return span.Empty() ? std::string("none")
                        : std::to_string(span.left) + ".." + std::to_string(span.right);
}

// The WCAG contrast ratio of two colours, 1 to 21.
double Contrast(QRgb a, QRgb b) {
    const auto luminance = [](QRgb c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How plainly a box's edge shows, as a person sees it against the box's inside: on each side,
// the median along the side of the largest contrast between the inside's colour (the commonest
// in the middle of the box) and the three outermost pixels; then the second strongest side,
// since a sunken frame is dark on two sides only.
double EdgeContrast(const QImage& box) {
    std::map<QRgb, int> counts;
    for (int y = box.height() / 3; y < 2 * box.height() / 3; ++y) {
        for (int x = box.width() / 4; x < 3 * box.width() / 4; ++x) {
            ++counts[box.pixel(x, y)];
        }
    }
    const QRgb inside =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::vector<double> sides;
    for (int side = 0; side < 4; ++side) {
        const bool across = side < 2;
        const int length = across ? box.width() : box.height();
        std::vector<double> along;
        for (int t = 6; t < length - 6; ++t) {
            double strongest = 1.0;
            for (int depth = 0; depth < 3; ++depth) {
                const int x = across ? t : (side == 2 ? depth : box.width() - 1 - depth);
                const int y = !across ? t : (side == 0 ? depth : box.height() - 1 - depth);
                strongest = std::max(strongest, Contrast(box.pixel(x, y), inside));
            }
            along.push_back(strongest);
        }
        std::nth_element(along.begin(),
                         along.begin() + static_cast<std::ptrdiff_t>(along.size() / 2),
                         along.end());
        sides.push_back(along[along.size() / 2]);
    }
    std::sort(sides.begin(), sides.end());
    return sides[2];
}

// The rows [top, bottom] that hold the text's ink: the pixels that differ plainly from the box's
// inside, read away from the frame's sides.
Span InkRows(const QImage& box, int margin) {
    Span rows;
    const QRgb inside = box.pixel(box.width() / 2, margin);
    for (int y = 0; y < box.height(); ++y) {
        for (int x = margin; x < box.width() - margin; ++x) {
            if (Differ(box.pixel(x, y), inside) && y > margin / 2 &&
                y < box.height() - margin / 2) {
                rows.Add(y);
            }
        }
    }
    return rows;
}

// The columns [left, right] where two pictures of a box differ plainly: the ink of what one
// holds and the other does not.
Span InkColumnsBetween(const QImage& with, const QImage& without) {
    Span columns;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (Differ(with.pixel(x, y), without.pixel(x, y))) {
                columns.Add(x);
            }
        }
    }
    return columns;
}

// The columns of ink of `text` drawn whole in `font`, in the colours of a box's palette.
Span InkColumnsOf(const QString& text, const QFont& font, const QPalette& palette) {
    QImage blank(QFontMetrics(font).horizontalAdvance(text) + 40, 60, QImage::Format_RGB32);
    blank.fill(palette.color(QPalette::Active, QPalette::Base));
    QImage drawn = blank;
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Active, QPalette::Text));
    painter.drawText(20, 40, text);
    painter.end();
    return InkColumnsBetween(drawn, blank);
}

// The shown top-level tooltip, or nullptr.
QLabel* ShownToolTip() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::ToolTip) {
            return qobject_cast<QLabel*>(window);
        }
    }
    return nullptr;
}

// Alt held, as adwaita-qt's styles see it: they underline mnemonics while it is down.
class AltHeld {
  public:
    explicit AltHeld(QWidget* target) : target_(target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(target_, &press);
    }
    ~AltHeld() {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(target_, &release);
    }
    AltHeld(const AltHeld&) = delete;
    AltHeld& operator=(const AltHeld&) = delete;

  private:
    QWidget* target_;
};

QString WithoutAmpersands(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Lines of four to ten digits; the third is selected.
const QStringList kLines = {QStringLiteral("1009"), QStringLiteral("99991"),
                            QStringLiteral("1000003"), QStringLiteral("104729"),
                            QStringLiteral("2147483647")};
constexpr int kSelected = 2;

class Styled : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        QStyle* style = QStyleFactory::create(QLatin1String(GetParam()));
        ASSERT_NE(style, nullptr) << GetParam() << " is not installed (./test installs it)";
        QApplication::setStyle(style);
        window_ = std::make_unique<frm>();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override { window_.reset(); }

    std::unique_ptr<frm> window_;
};

TEST_P(Styled, LinesAreWholeAndTheSelectionCoversThem) {
    auto* list = window_->findChild<QAbstractItemView*>(QStringLiteral("List1"));
    auto* model = window_->findChild<ResultListModel*>();
    ASSERT_TRUE(list != nullptr && model != nullptr);
    for (const QString& line : kLines) {
        model->append(prime::ItemText(line.toInt()));
    }
    model->announceRows();

    // The same lines in a plain QListView of the same width and font, tall enough for its
    // taller rows to need no scroll bar.
    QStringListModel plain_lines(kLines);
    QListView plain(window_.get());
    plain.setModel(&plain_lines);
    plain.setFont(list->font());
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setGeometry(list->geometry().adjusted(0, 0, 0, list->height()));
    plain.show();
    ASSERT_EQ(plain.viewport()->width(), list->viewport()->width());

    const auto grab = [](QAbstractItemView* view) {
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage listed = grab(list);
    const QImage plain_listed = grab(&plain);
    list->setCurrentIndex(list->model()->index(kSelected, 0));
    plain.setCurrentIndex(plain_lines.index(kSelected, 0));
    const QImage selected = grab(list);
    const QImage plain_selected = grab(&plain);
    const std::string name = GetParam();
    listed.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/style-%1.png").arg(GetParam()));
    selected.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/style-%1-selected.png").arg(GetParam()));
    plain_selected.save(
        QStringLiteral(PRIMES_SCREENSHOT_DIR "/style-%1-plain.png").arg(GetParam()));

    for (int row = 0; row < static_cast<int>(kLines.size()); ++row) {
        SCOPED_TRACE(kLines[row].toStdString());
        const QRect ours = list->visualRect(list->model()->index(row, 0));
        const QRect theirs = plain.visualRect(plain_lines.index(row, 0));
        ASSERT_LE(ours.bottom(), listed.height()) << "the line is in view";
        const Span ink = InkOf(listed, ours.top(), ours.bottom() + 1);
        const Span plain_ink = InkOf(plain_listed, theirs.top(), theirs.bottom() + 1);
        ASSERT_FALSE(plain_ink.Empty());
        // As wide; the delegate places it a few pixels off the plain view's text margin.
        EXPECT_NEAR(ink.right - ink.left, plain_ink.right - plain_ink.left, 2)
            << Describe(ink) << " / " << Describe(plain_ink);
        if (row == kSelected) {
            const Span highlight = ChangedOn(listed, selected, ours.top() + 1);
            const Span plain_highlight = ChangedOn(plain_listed, plain_selected, theirs.top() + 1);
            EXPECT_LE(highlight.left, ink.left) << Describe(highlight) << " / " << Describe(ink);
            EXPECT_GE(highlight.right, ink.right) << Describe(highlight) << " / " << Describe(ink);
            EXPECT_NEAR(highlight.left, plain_highlight.left, 2)
                << Describe(highlight) << " / " << Describe(plain_highlight);
            EXPECT_NEAR(highlight.right, plain_highlight.right, 2)
                << Describe(highlight) << " / " << Describe(plain_highlight);
        }
    }
}

TEST_P(Styled, EntryBoxesShowTheirEdgeAndTheirTextCentredAndWhole) {
    auto* box = window_->findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->hasFocus()) << "the start box has the focus";
    // A plain QLineEdit of the same rectangle, font and alignment, where the list is.
    QLineEdit plain(window_.get());
    plain.setGeometry(
        QRect(window_->findChild<QWidget*>(QStringLiteral("List1"))->pos(), box->size()));
    plain.setFont(box->font());
    plain.setAlignment(box->alignment());
    plain.show();
    const auto grab = [](QWidget* widget) {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const std::string name = GetParam();
    const QImage empty = grab(box);
    empty.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/entry-%1.png").arg(GetParam()));
    const double edge = EdgeContrast(empty);
    std::printf("%s: the empty box's edge %.2f:1 against its inside\n", name.c_str(), edge);
    EXPECT_GE(edge, 1.2) << name;

    // The ink of a number in western and in Arabic-Indic digits, and of the letters of a word
    // (a text that is not a number), rises and falls as far as in the plain box: neither moved
    // up or down nor cut by the frame.
    for (const QString& text :
         {QStringLiteral("2147483647"), QStringLiteral("٢١٤٧٤٨٣٦٤٧"), QStringLiteral("عشرة")}) {
        SCOPED_TRACE(text.toStdString());
        box->setText(text);
        plain.setText(text);
        plain.setFont(box->font());
        const QImage ours = grab(box);
        const QImage theirs = grab(&plain);
        ours.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/entry-%1-text.png").arg(GetParam()));
        const Span ink = InkRows(ours, 4);
        const Span plain_ink = InkRows(theirs, 4);
        ASSERT_FALSE(plain_ink.Empty());
        EXPECT_NEAR(ink.left, plain_ink.left, 1) << Describe(ink) << " / " << Describe(plain_ink);
        EXPECT_NEAR(ink.right, plain_ink.right, 1) << Describe(ink) << " / " << Describe(plain_ink);
        if (name == "Fusion") {
            // Where the plain box has its frame already, nothing changes.
            EXPECT_EQ(ours, theirs);
        }
    }
}

// Every number the boxes take, in each digit set, shows whole in either box: in the box's face
// at its own size (Amiri, 24 px) while that fits, else at the largest size that fits, where a
// plain QLineEdit of the same rectangle and font would put it (to the right, as the box is
// aligned), none of its ink cut.
TEST_P(Styled, NumbersShowWholeInEitherBox) {
    const std::string name = GetParam();
    window_->findChild<QWidget*>(QStringLiteral("List1"))->setFocus();
    const auto grab = [](QWidget* widget) {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const char* box_name : {"Text1", "Text2"}) {
        auto* box = window_->findChild<QLineEdit*>(QLatin1String(box_name));
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->hasFocus());
        const QFont own = box->font();
        ASSERT_EQ(QFontInfo(own).family(), QStringLiteral("Amiri"));
        ASSERT_EQ(QFontInfo(own).pixelSize(), 24);
        const QImage empty = grab(box);
        QLineEdit plain(window_.get());
        plain.setGeometry(
            QRect(window_->findChild<QWidget*>(QStringLiteral("List1"))->pos(), box->size()));
        plain.setAlignment(box->alignment());
        plain.show();
        int placed = 0;
        for (const QString& number :
             {QStringLiteral("1009"), QStringLiteral("2147483"), QStringLiteral("2147483647"),
              QStringLiteral("1000000007"), QStringLiteral("٢١٤٧٤٨٣٦٤٧"),
              QStringLiteral("۲۱۴۷۴۸۳۶۴۷"), QStringLiteral("-2147483648")}) {
            SCOPED_TRACE(std::string(box_name) + " " + number.toStdString());
            box->setText(number);
            const QFont shown = box->font();
            const int size = QFontInfo(shown).pixelSize();
            const Span ink = InkColumnsBetween(grab(box), empty);
            const Span whole = InkColumnsOf(number, shown, box->palette());
            ASSERT_FALSE(whole.Empty());
            std::printf("%s %s %s: %d px, ink %s of %d px\n", name.c_str(), box_name,
                        number.toStdString().c_str(), size, Describe(ink).c_str(), box->width());
            EXPECT_EQ(QFontInfo(shown).family(), QStringLiteral("Amiri"));
            // Whole and inside the box's frame.
            EXPECT_NEAR(ink.right - ink.left, whole.right - whole.left, 1)
                << Describe(ink) << " / " << Describe(whole);
            EXPECT_GE(ink.left, 3);
            EXPECT_LE(ink.right, box->width() - 4);
            // Where a plain box of that font shows it, wherever the style draws that box as it
            // draws ours (adwaita-qt's draw a plain box of a tall font flat, without its frame
            // and padding).
            plain.setFont(shown);
            plain.setText(QString());
            if (grab(&plain) == empty) {
                plain.setText(number);
                const Span plain_ink = InkColumnsBetween(grab(&plain), empty);
                EXPECT_NEAR(ink.left, plain_ink.left, 1) << Describe(plain_ink);
                EXPECT_NEAR(ink.right, plain_ink.right, 1) << Describe(plain_ink);
                ++placed;
            }
            if (number.size() <= 4) {
                EXPECT_EQ(size, 24);
            }
            if (number.size() >= 10) {
                EXPECT_LT(size, 24);
                EXPECT_GE(size, EntryBox::kSmallestPixelSize);
            }
        }
        if (name == "Fusion" || name == "Windows") {
            EXPECT_EQ(placed, 7) << "every number compared with a plain box";
        }
        box->setText(QString());
        EXPECT_EQ(QFontInfo(box->font()).pixelSize(), 24) << "emptied, the box's own size again";
    }
    window_->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("2147483647"));
    window_->findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("٢١٤٧٤٨٣٦٤٧"));
    grab(window_.get())
        .save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/numbers-%1.png").arg(GetParam()));
}

// Every line shows in the active group's text colour, List1 focused or not (it is not, right
// after a click), with a contrast of at least 4.5:1 against its row, measured on the pixels; the
// selected line stays highlighted.
TEST_P(Styled, LinesKeepTheActiveTextColourWithOrWithoutTheFocus) {
    const std::string name = GetParam();
    auto* list = window_->findChild<QAbstractItemView*>(QStringLiteral("List1"));
    auto* model = window_->findChild<ResultListModel*>();
    auto* button = window_->findChild<QWidget*>(QStringLiteral("Command1"));
    ASSERT_TRUE(list != nullptr && model != nullptr && button != nullptr);
    for (const QString& line : kLines) {
        model->append(prime::ItemText(line.toInt()));
    }
    model->announceRows();
    const auto grab = [list] {
        return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    button->setFocus();
    const QImage unselected = grab();
    list->setCurrentIndex(list->model()->index(kSelected, 0));
    const QPalette palette = list->palette();
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        (focused ? static_cast<QWidget*>(list) : button)->setFocus();
        ASSERT_EQ(list->hasFocus(), focused);
        const QImage shown = grab();
        shown.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/lines-%1-%2.png")
                       .arg(GetParam(),
                            focused ? QStringLiteral("focused") : QStringLiteral("unfocused")));
        for (int row = 0; row < static_cast<int>(kLines.size()); ++row) {
            SCOPED_TRACE(kLines[row].toStdString());
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            const bool selected = row == kSelected;
            // The row's own colour, in the margin above the ink, where the highlight is for the
            // selected line.
            int x = rect.center().x();
            if (selected) {
                const Span highlight = ChangedOn(unselected, shown, rect.top() + 1);
                ASSERT_FALSE(highlight.Empty()) << "the selected line is not marked";
                x = (highlight.left + highlight.right) / 2;
            }
            const QRgb background = shown.pixel(x, rect.top() + 1);
            if (selected) {
                EXPECT_TRUE(Differ(background, unselected.pixel(x, rect.top() + 1)));
            }
            // The ink: the pixel of the row that stands out most from it.
            QRgb ink = background;
            for (int y = rect.top() + ResultLineDelegate::kMargin;
                 y <= rect.bottom() - ResultLineDelegate::kMargin; ++y) {
                for (int ix = 0; ix < shown.width(); ++ix) {
                    if (Contrast(shown.pixel(ix, y), background) > Contrast(ink, background)) {
                        ink = shown.pixel(ix, y);
                    }
                }
            }
            const QColor expected = palette.color(
                QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
            const double contrast = Contrast(ink, background);
            if (row == 0 || selected) {
                std::printf("%s, %s, %s: ink %s on %s, %.2f:1\n", name.c_str(),
                            focused ? "focused" : "not focused", selected ? "selected" : "line",
                            qPrintable(QColor(ink).name()), qPrintable(QColor(background).name()),
                            contrast);
            }
            EXPECT_GE(contrast, 4.5);
            EXPECT_FALSE(Differ(ink, expected.rgb()))
                << QColor(ink).name().toStdString() << " against " << expected.name().toStdString();
        }
    }
}

// The boxes' context menu and the save dialog, whose texts are Qt's Arabic ones with their
// mnemonics, draw each text as the same text without its '&' (neither underlined nor split
// apart by the underline), Alt held or not; the mnemonics still work.
TEST_P(Styled, ArabicTextsWithMnemonicsDrawAsWithout) {
    const std::string name = GetParam();
    auto* box = window_->findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("1009"));
    box->selectAll();
    const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    menu->popup(box->mapToGlobal(QPoint(0, box->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    const auto grab = [](QWidget* widget) { return widget->grab().toImage(); };
    int mnemonics = 0;
    for (QAction* action : menu->actions()) {
        const QString text = action->text();
        if (!text.contains(QLatin1Char('&'))) {
            continue;
        }
        SCOPED_TRACE(text.toStdString());
        ++mnemonics;
        for (const bool alt : {false, true}) {
            const std::unique_ptr<AltHeld> held(alt ? new AltHeld(menu.get()) : nullptr);
            const QImage with = grab(menu.get());
            action->setText(WithoutAmpersands(text));
            const QImage without = grab(menu.get());
            action->setText(text);
            if (!alt) {
                with.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/menu-%1.png").arg(GetParam()));
            }
            EXPECT_EQ(with, without) << (alt ? "Alt held" : "");
        }
    }
    EXPECT_GE(mnemonics, 4) << "undo, redo, copy and paste have mnemonics";
    // A menu's letter still chooses its item: copy's.
    QApplication::clipboard()->clear();
    for (QAction* action : menu->actions()) {
        if (WithoutAmpersands(action->text()).startsWith(QStringLiteral("انسخ"))) {
            const QKeyCombination letter = QKeySequence::mnemonic(action->text())[0];
            ASSERT_NE(letter.key(), Qt::Key_unknown) << action->text().toStdString();
            QTest::sendKeyEvent(QTest::Click, menu.get(), letter.key(),
                                QString(QChar(static_cast<char16_t>(letter.key()))),
                                Qt::NoModifier);
            break;
        }
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1009"))
        << "copy chosen by its letter";
    menu->close();

    QFileDialog dialog(window_.get(), QStringLiteral("حفظ"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    int texts = 0;
    QLabel* named = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!text.contains(QLatin1Char('&')) || !label->isVisible()) {
            continue;
        }
        SCOPED_TRACE(text.toStdString());
        ++texts;
        for (const bool alt : {false, true}) {
            const std::unique_ptr<AltHeld> held(alt ? new AltHeld(&dialog) : nullptr);
            const QImage with = grab(label);
            label->setText(WithoutAmpersands(text));
            const QImage without = grab(label);
            label->setText(text);
            EXPECT_EQ(with, without) << (alt ? "Alt held" : "");
        }
        if (label->buddy() != nullptr) {
            named = label;
        }
    }
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        const QString text = button->text();
        if (!text.contains(QLatin1Char('&')) || !button->isVisible()) {
            continue;
        }
        SCOPED_TRACE(text.toStdString());
        ++texts;
        for (const bool alt : {false, true}) {
            const std::unique_ptr<AltHeld> held(alt ? new AltHeld(&dialog) : nullptr);
            const QImage with = grab(button);
            button->setText(WithoutAmpersands(text));
            const QImage without = grab(button);
            button->setText(text);
            EXPECT_EQ(with, without) << (alt ? "Alt held" : "");
        }
    }
    dialog.grab().save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/save-dialog-%1.png").arg(GetParam()));
    EXPECT_GE(texts, 2) << "the file's name and the save button have mnemonics";
    // Alt and a label's letter still move the focus to what the label names (the file's name).
    ASSERT_NE(named, nullptr);
    dialog.findChild<QDialogButtonBox*>()->setFocus();
    ASSERT_NE(QApplication::focusWidget(), named->buddy());
    const QKeyCombination letter = QKeySequence::mnemonic(named->text())[0];
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), letter.key(),
                        QString(QChar(static_cast<char16_t>(letter.key()))), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), named->buddy()) << named->text().toStdString();
    std::printf("%s: %d texts with mnemonics drawn as without\n", name.c_str(), mnemonics + texts);
}

// The note that a paste is refused lies inside the window, under the box, its right end at the
// box's right edge, where a right-to-left reader starts it; where the window is too narrow on
// the box's left for it on one line, it takes more lines, whole.
TEST_P(Styled, RefusalNoteLiesInTheWindowFromTheBoxRightEdge) {
    for (const char* box_name : {"Text1", "Text2"}) {
        SCOPED_TRACE(box_name);
        auto* box = window_->findChild<QLineEdit*>(QLatin1String(box_name));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QApplication::clipboard()->setText(QString(EntryBox::kMaxLength + 1, QLatin1Char('1')));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return ShownToolTip() != nullptr; }));
        QLabel* note = ShownToolTip();
        ASSERT_EQ(note->text(), EntryBox::refusalNote());
        const QRect shown = note->frameGeometry();
        const QRect window(window_->mapToGlobal(QPoint(0, 0)), window_->size());
        const QRect at(box->mapToGlobal(QPoint(0, 0)), box->size());
        EXPECT_TRUE(window.contains(shown)) << "the note at " << shown.x() << "," << shown.y()
                                            << " " << shown.width() << "x" << shown.height();
        EXPECT_EQ(shown.right(), at.right());
        EXPECT_GT(shown.top(), at.bottom());
        EXPECT_LE(shown.top(), at.bottom() + 4);
        EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "the note cut short";
        if (!note->wordWrap()) {
            EXPECT_LE(note->sizeHint().width(), note->width());
        }
        QImage picture = window_->grab().toImage();
        QPainter painter(&picture);
        painter.drawImage(shown.topLeft() - window.topLeft(), note->grab().toImage());
        painter.end();
        picture.save(QStringLiteral(PRIMES_SCREENSHOT_DIR "/note-%1-%2.png")
                         .arg(GetParam(), QLatin1String(box_name)));
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return ShownToolTip() == nullptr; }));
    }
}

// Qt's two styles, then adwaita-qt6's (QT_STYLE_OVERRIDE=Adwaita is common on GNOME).
INSTANTIATE_TEST_SUITE_P(Every, Styled,
                         testing::Values("Fusion", "Windows", "Adwaita", "Adwaita-Dark",
                                         "Adwaita-HighContrast", "Adwaita-HighContrastInverse"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

int main(int argc, char** argv) {
    return RunWindowTests(argc, argv);
}
