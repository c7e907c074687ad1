// List1 and the entry boxes in every widget style that Debian ships for Qt 6 (Qt's own Fusion
// and Windows, and adwaita-qt6's four), on Qt's offscreen platform. Each line of List1 is drawn
// whole, as wide as a plain QListView draws the same text in the same style and font, and the
// selected line highlighted as that QListView highlights it. Each entry box shows its edge, and
// its text where a plain QLineEdit of the same rectangle and font puts it. The pictures are
// saved beside the test to be looked at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include "tests/window_fixture.h"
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
