// What the main window does with bad and huge input, on Qt's offscreen platform: both entry
// boxes pasted full, texts past what a box holds refused whole, a list of ten million lines, and
// closing the window right after a listing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include "prime/listing.h"
#include "support/measure.h"
#include "support/odd_lines.h"
#include "tests/window_fixture.h"
#include "tests/window_key_watcher.h"
#include "window/entry_box.h"
#include "window/frm.h"
#include "window/input_hold.h"
#include "window/result_list_model.h"

#if defined(__SANITIZE_ADDRESS__)
#define PRIMES_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PRIMES_UNDER_ASAN 1
#endif
#endif

namespace {

// --- Pasting whole boxes ---------------------------------------------------------------------

// `unit` repeated until the text is `length` characters long, the last copy cut short.
QString Repeated(const QString& unit, qsizetype length) {
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        text += unit;
    }
    text.truncate(length);
    return text;
}

// `number` after as many copies of `padding` as make the text `length` characters long.
QString LeftPadded(const QString& padding, const QString& number, qsizetype length) {
    return Repeated(padding, length - number.size()) + number;
}

// `number` with white space and bidi marks on both sides, `length` characters in all.
QString Surrounded(const QString& number, qsizetype length) {
    const qsizetype before = (length - number.size()) / 2;
    return Repeated(QStringLiteral("\u200F \u2067"), before) + number +
           Repeated(QStringLiteral("\u2069\u00A0\u200E"), length - before - number.size());
}

// `head`, then zeros, then an exponent that scales them back off: `length` characters that
// read as `head`.
QString ScaledBack(const QString& head, qsizetype length) {
    // head, zeros, "e-", the digits of the count of zeros: solve for the count.
    for (qsizetype zeros = length - head.size() - 2; zeros > 0; --zeros) {
        const QString exponent = QStringLiteral("e-") + QString::number(zeros);
        if (head.size() + zeros + exponent.size() == length) {
            return head + QString(zeros, QLatin1Char('0')) + exponent;
        }
    }
    return {};
}

struct PasteRow {
    const char* name;
    // The texts pasted into Text1 and Text2, made `length` characters long.
    std::function<QString(qsizetype length)> start;
    std::function<QString(qsizetype length)> end;
    std::optional<prime::Range> range;  // what the texts mean; nullopt when rejected
    // The length of both texts: as long as a box holds.
    qsizetype length = EntryBox::kMaxLength;
};

void PrintTo(const PasteRow& row, std::ostream* out) {
    *out << row.name;
}

class PastedWhole : public Window, public testing::WithParamInterface<PasteRow> {
  protected:
    // Pastes as a person does: the text goes on the clipboard, then Ctrl+V in the box.
    static void Paste(QLineEdit* box, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
};

// Both boxes pasted full of long texts, then a click: the boxes hold the whole texts,
// nothing cut, and the list shows exactly the primes of the range the texts mean, or nothing.
TEST_P(PastedWhole, ClickListsTheRangeOrNothing) {
    const PasteRow& row = GetParam();
    QLineEdit* boxes[] = {Start(), End()};

    // A first click with a good range, so that an empty list afterwards is the new click's.
    Type(Start(), QStringLiteral("0"));
    Type(End(), QStringLiteral("10"));
    Click();
    ASSERT_EQ(Lines().size(), 4U);

    const QString texts[] = {row.start(row.length), row.end(row.length)};
    const double pasting = support::Seconds([&] {
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(texts[k].size(), row.length);
            Erase(boxes[k]);
            Paste(boxes[k], texts[k]);
            EXPECT_TRUE(boxes[k]->text() == texts[k])
                << boxes[k]->objectName().toStdString() << " holds " << boxes[k]->text().size()
                << " characters of " << texts[k].size();
        }
        // Drawn as a person would see them, long texts of mixed scripts and marks included.
        static_cast<void>(window_.grab());
    });
    ASSERT_FALSE(HasFatalFailure());
    const double clicking = support::Seconds([&] { Click(); });
    // Figures for the record; nothing here depends on them.
    std::printf("pasted %lld + %lld characters and drew them in %.3f s, clicked in %.3f s\n",
                static_cast<long long>(boxes[0]->text().size()),
                static_cast<long long>(boxes[1]->text().size()), pasting, clicking);

    std::vector<std::string> expected;
    if (row.range) {
        prime::ListPrimes(row.range->start, row.range->end,
                          [&expected](prime::ItemText line) { expected.push_back(line.text()); });
        ASSERT_FALSE(expected.empty()) << "a range with primes in it shows more";
    }
    EXPECT_EQ(Lines(), expected);
    static_cast<void>(window_.grab());
}

using prime::Range;
const QString kZero = QStringLiteral("0");

INSTANTIATE_TEST_SUITE_P(
    Frm, PastedWhole,
    testing::Values(
        // Numbers that fill the box and still read as small ones.
        PasteRow{"LeadingZeros", [](qsizetype n) { return LeftPadded(kZero, "10", n); },
                 [](qsizetype n) { return LeftPadded(kZero, "30", n); }, Range{10, 30}},
        PasteRow{"LongFractions",
                 [](qsizetype n) { return QStringLiteral("10.") + Repeated("4", n - 3); },
                 // 29.5000..., an exact half, rounds to the even 30.
                 [](qsizetype n) { return QStringLiteral("29.5") + Repeated(kZero, n - 4); },
                 Range{10, 30}},
        PasteRow{"ExponentsUndoingZeros", [](qsizetype n) { return ScaledBack("1", n); },
                 [](qsizetype n) { return ScaledBack("97", n); }, Range{1, 97}},
        PasteRow{"Grouped",
                 [](qsizetype n) {
                     // 000,000,...,000,010, blanks before it to make up the length.
                     const qsizetype blanks = (n - 3) % 4;
                     return Repeated(" ", blanks) + Repeated("000,", n - 3 - blanks).chopped(1) +
                            ",010";
                 },
                 [](qsizetype n) { return LeftPadded(kZero, "100", n); }, Range{10, 100}},
        PasteRow{"WhiteSpaceAndBidiMarks", [](qsizetype n) { return Surrounded("10", n); },
                 [](qsizetype n) { return Surrounded("\u0663\u0660", n); },  // Arabic-Indic 30
                 Range{10, 30}},
        // Read to the last character: cut anywhere, these would read as other numbers.
        PasteRow{"DigitsToTheEnd", [](qsizetype n) { return LeftPadded(kZero, "7", n); },
                 [](qsizetype n) { return LeftPadded(kZero, "2", n - 3) + "e+1"; }, Range{7, 20}},
        // Digits that fill the box: far outside the range of a bound.
        PasteRow{"AllDigits", [](qsizetype n) { return Repeated("1234567890", n); },
                 [](qsizetype n) { return Repeated("9", n); }, std::nullopt},
        PasteRow{"ZeroToAllNines", [](qsizetype n) { return Repeated(kZero, n); },
                 [](qsizetype n) { return Repeated("9", n); }, std::nullopt},
        PasteRow{"ArabicIndicDigitsOverflowing", [](qsizetype n) { return Repeated(kZero, n); },
                 [](qsizetype n) { return Repeated("\u0661\u0662\u0663", n); }, std::nullopt},
        // Garbage.
        PasteRow{"Letters", [](qsizetype n) { return Repeated("abcxyz", n); },
                 [](qsizetype n) { return Repeated("e", n); }, std::nullopt},
        PasteRow{"MixedScripts",
                 [](qsizetype n) { return Repeated("1\u0662\u06F3", n); },  // digits of 3 scripts
                 [](qsizetype n) {
                     return Repeated("\u0627\u0644\u0639\u062F\u062F \u05D0 \u4E2D\u03A9\u0301", n);
                 },
                 std::nullopt},
        PasteRow{"Nuls",
                 [](qsizetype n) { return QStringLiteral("10") + QString(n - 2, QChar(0)); },
                 [](qsizetype n) { return QString(n - 2, QChar(0)) + QStringLiteral("30"); },
                 std::nullopt},
        PasteRow{"LoneSurrogates",
                 [](qsizetype n) { return QStringLiteral("10") + QString(n - 2, QChar(0xD800)); },
                 [](qsizetype n) { return Repeated(QString(QChar(0xDC00)) + "3", n); },
                 std::nullopt},
        PasteRow{"SurrogatePairsAndSigns", [](qsizetype n) { return Repeated("\U0001F600", n); },
                 [](qsizetype n) { return Repeated("+-\u2212.,e", n); }, std::nullopt},
        PasteRow{"MarksInsideTheNumber",
                 [](qsizetype n) { return Repeated(kZero, n - 3) + "1\u200F0"; },
                 [](qsizetype n) { return Repeated("3\u200E", n); }, std::nullopt}),
    [](const testing::TestParamInfo<PasteRow>& row) { return std::string(row.param.name); });

// --- Ten million lines -------------------------------------------------------------------------

TEST_F(Window, TenMillionLinesCostAtMostEightBytesEachAndScrollToTheLast) {
    constexpr int kLines = 10'000'000;
    // The line at row k: ascending, and as long as the lines of a huge range get.
    const auto line_at = [](int row) { return prime::ItemText(1'000'000'000 + 2 * row + 1); };

    QAbstractItemView* view = List();
    auto* model = qobject_cast<ResultListModel*>(view->model());
    ASSERT_NE(model, nullptr);
    static_cast<void>(window_.grab());
    QApplication::processEvents();

    const long long before = support::ResidentBytes();
    const auto begin = std::chrono::steady_clock::now();
    support::AppendOddLines(*model, kLines, line_at(0).value());
    // The view lays the rows out when events are handled.
    for (int wait = 0; wait < 500 && !view->verticalScrollBar()->isVisible(); ++wait) {
        QTest::qWait(10);
    }
    ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    static_cast<void>(window_.grab());
    const long long after = support::ResidentBytes();
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin);
    const double per_line = static_cast<double>(after - before) / kLines;
    std::printf("%d lines: resident %+.1f MB, %.2f bytes a line, %.3f s to feed and lay out\n",
                kLines, static_cast<double>(after - before) / 1e6, per_line, elapsed.count());
    ASSERT_EQ(model->rowCount(), kLines);
#ifndef PRIMES_UNDER_ASAN
    // 8 bytes a line and 16 MB for everything else.
    EXPECT_LE(after - before, 8LL * kLines + (16LL << 20));
#endif

    // Whether `row` is the line drawn at the bottom of the list, with its text.
    const auto shown_at_the_bottom = [&](int row) {
        static_cast<void>(window_.grab());
        const QModelIndex index = model->index(row, 0);
        const QRect place = view->visualRect(index);
        EXPECT_TRUE(view->viewport()->rect().contains(place))
            << place.x() << ',' << place.y() << ' ' << place.width() << 'x' << place.height();
        EXPECT_EQ(view->indexAt(QPoint(view->viewport()->width() / 2, place.center().y())), index);
        // Nothing below it: it ends the list.
        EXPECT_FALSE(view->indexAt(QPoint(place.center().x(), place.bottom() + 2)).isValid());
        EXPECT_EQ(index.data().toString().toStdString(), line_at(row).text());
    };
    view->scrollToBottom();
    shown_at_the_bottom(kLines - 1);

    // The keyboard goes there too: Home shows the first line at the top, End the last. (The
    // focus makes the first line current, so End comes first for Home to move anything.)
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Home);
    static_cast<void>(window_.grab());
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->indexAt(QPoint(view->viewport()->width() / 2, 1)), model->index(0, 0));
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->currentIndex().row(), kLines - 1);
    shown_at_the_bottom(kLines - 1);

    // A rejected range empties the list, and the memory of its lines is given back.
    Erase(Start());
    Click();
    EXPECT_EQ(model->rowCount(), 0);
    static_cast<void>(window_.grab());
    const long long emptied = support::ResidentBytes();
    std::printf("after emptying: resident %+.1f MB against before the lines\n",
                static_cast<double>(emptied - before) / 1e6);
#ifndef PRIMES_UNDER_ASAN
    EXPECT_LE(emptied - before, 16LL << 20);
#endif
}

// --- Texts past what a box holds ---------------------------------------------------------------

// The note of a refusal is showing at the box, as a tooltip, and a screen reader finds it there:
// a visible tooltip among the application's accessible windows, named with the note.
void ExpectRefusalNote(QLineEdit* box) {
    ASSERT_TRUE(QToolTip::isVisible()) << "no note shows why";
    EXPECT_EQ(QToolTip::text(), EntryBox::refusalNote());
    EXPECT_TRUE(EntryBox::refusalNote().contains(QStringLiteral("40000")))
        << EntryBox::refusalNote().toStdString();
    QWidget* note = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::ToolTip) {
            note = window;
        }
    }
    ASSERT_NE(note, nullptr);
    const QRect shown = note->frameGeometry();
    const QRect at = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    EXPECT_LE(std::abs(shown.top() - at.bottom()), 40) << "the note is at the box";
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(note);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::ToolTip);
    EXPECT_FALSE(read->state().invisible);
    EXPECT_EQ(read->text(QAccessible::Name), EntryBox::refusalNote());
}

// However a text comes into a box, one that would make it longer than it holds is refused
// whole: the box keeps what it had, and the refusal is told (inputRejected, which beeps) and
// shown in a note at the box, a tooltip that a screen reader reads too. One that makes it
// exactly as long goes in whole, and so does one that replaces a selection. A drag that would
// overflow the box is refused as it enters and moves over the box, so that the source keeps
// its text; one that fits is let in and drops with the action its source asked for.
TEST_F(Window, TextsPastWhatABoxHoldsAreRefusedWhole) {
    using Put = std::function<void(QLineEdit*, const QString&)>;
    // What the box answered the drag's three events: let in, and the drop's action.
    struct Drag {
        bool entered = false;
        bool moved = false;
        bool dropped = false;
        Qt::DropAction action = Qt::IgnoreAction;
    } answered;
    // The source offers both actions; the user asks for a move with Shift held.
    const auto drag = [&answered](QLineEdit* box, const QString& text, Qt::DropAction asked) {
        QMimeData data;
        data.setText(text);
        const QPoint point = box->rect().center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        const Qt::KeyboardModifiers keys =
            asked == Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
        QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(box, &enter);
        QDragMoveEvent move(point, offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(box, &move);
        QDropEvent drop(QPointF(point), offered, &data, Qt::LeftButton, keys);
        ASSERT_EQ(drop.proposedAction(), asked);
        QApplication::sendEvent(box, &drop);
        answered = {enter.isAccepted(), move.isAccepted(), drop.isAccepted(), drop.dropAction()};
    };
    const auto on_clipboard = [](QLineEdit* box, const QString& text, QKeyCombination key) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
    };
    struct Way {
        const char* name;
        Put put;
        bool replaces_selection = true;  // a drop goes in where it lands
    };
    const Way ways[] = {
        {"Ctrl+V",
         [&](QLineEdit* box, const QString& text) {
             on_clipboard(box, text, Qt::ControlModifier | Qt::Key_V);
         }},
        {"Shift+Insert",
         [&](QLineEdit* box, const QString& text) {
             on_clipboard(box, text, Qt::ShiftModifier | Qt::Key_Insert);
         }},
        {"the context menu's Paste",
         [](QLineEdit* box, const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             QContextMenuEvent event(QContextMenuEvent::Keyboard, box->rect().center(),
                                     box->mapToGlobal(box->rect().center()));
             QApplication::sendEvent(box, &event);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* paste = nullptr;
             for (QAction* action : menu->actions()) {
                 if (action->text().startsWith(QLineEdit::tr("&Paste"))) {
                     paste = action;
                 }
             }
             ASSERT_NE(paste, nullptr);
             // As a click on it does: the menu closes, then the action runs.
             menu->close();
             paste->trigger();
         }},
        {"a drop to copy",
         [&](QLineEdit* box, const QString& text) { drag(box, text, Qt::CopyAction); }, false},
        {"a drop to move",
         [&](QLineEdit* box, const QString& text) { drag(box, text, Qt::MoveAction); }, false},
        // As an input method or assistive technology puts text in.
        {"insert()", [](QLineEdit* box, const QString& text) { box->insert(text); }},
    };
    struct Size {
        const char* name;
        qsizetype length;   // of the text put in beside "5"
        bool select_first;  // whether "5" is selected first, to be replaced
    };
    const Size sizes[] = {
        {"to the limit", EntryBox::kMaxLength - 1, false},
        {"over the selection, to the limit", EntryBox::kMaxLength, true},
        {"one past the limit", EntryBox::kMaxLength, false},
        {"a million characters", 1'000'000, true},
    };
    QLineEdit* box = Start();
    for (const Way& way : ways) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(way.name) + ", " + size.name);
            box->setText(QStringLiteral("5"));
            box->setFocus();
            if (size.select_first) {
                box->selectAll();
            } else {
                box->end(false);
            }
            const QString text = QString(size.length - 1, QLatin1Char('0')) + QLatin1Char('7');
            QToolTip::hideText();
            ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
            QSignalSpy refused(box, &QLineEdit::inputRejected);
            answered = {};
            way.put(box, text);
            ASSERT_FALSE(HasFatalFailure());
            const bool dragged = QString::fromLatin1(way.name).startsWith(QLatin1String("a drop"));
            const qsizetype kept =
                (size.select_first && way.replaces_selection ? 0 : 1) + text.size();
            if (kept <= EntryBox::kMaxLength) {
                EXPECT_EQ(box->text().size(), kept);
                EXPECT_TRUE(box->text().contains(text)) << "the text went in whole";
                EXPECT_EQ(refused.count(), 0);
                EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
                if (dragged) {
                    EXPECT_TRUE(answered.entered && answered.moved && answered.dropped);
                    EXPECT_EQ(answered.action, way.name == std::string("a drop to move")
                                                   ? Qt::MoveAction
                                                   : Qt::CopyAction);
                }
            } else {
                EXPECT_EQ(box->text(), QStringLiteral("5")) << "the box is as it was";
                EXPECT_EQ(refused.count(), 1);
                ExpectRefusalNote(box);
                if (dragged) {
                    EXPECT_FALSE(answered.entered || answered.moved || answered.dropped)
                        << answered.entered << answered.moved << answered.dropped;
                }
            }
        }
    }
    // Typed one character past a full box.
    box->setText(QString(EntryBox::kMaxLength, QLatin1Char('1')));
    box->end(false);
    QSignalSpy refused(box, &QLineEdit::inputRejected);
    Type(box, QStringLiteral("2"));
    EXPECT_EQ(box->text().size(), EntryBox::kMaxLength);
    EXPECT_FALSE(box->text().endsWith(QLatin1Char('2')));
    EXPECT_EQ(refused.count(), 1);
}

// What a box holds can be read back when the box is too narrow to show it even in its smallest
// size: the text shows only in part, and whole as the box's tooltip. A short one needs none, nor
// a ten-digit bound, which the box shows whole in a smaller size; a text longer than a tooltip
// can show is shown by its two ends.
TEST_F(Window, TextTooWideForTheBoxIsItsToolTip) {
    struct Case {
        QString text;
        QString tool_tip;
    };
    const QString long_text = QString(500, QLatin1Char('0')) + QStringLiteral("123456789");
    for (const Case& c : {
             Case{QStringLiteral("10"), QString()},
             // Shown whole in a smaller size.
             Case{QStringLiteral("2147000000"), QString()},
             Case{QStringLiteral("-2147483648"), QString()},
             // Too wide even at the smallest size.
             Case{QStringLiteral("00000000000000000002147483647"),
                  QStringLiteral("00000000000000000002147483647")},
             Case{long_text, long_text.first(49) + QStringLiteral(" … ") + long_text.last(49)},
         }) {
        for (QLineEdit* box : {Start(), End()}) {
            SCOPED_TRACE(box->objectName().toStdString() + ": " + c.text.left(20).toStdString());
            Erase(box);
            Type(box, c.text.size() < 20 ? c.text : QString());
            if (c.text.size() >= 20) {
                box->insert(c.text);
            }
            EXPECT_EQ(box->text(), c.text);
            EXPECT_EQ(box->toolTip(), c.tool_tip);
            const bool shown_whole =
                box->fontMetrics().horizontalAdvance(c.text) < box->contentsRect().width();
            EXPECT_EQ(c.tool_tip.isEmpty(), shown_whole) << "a tooltip only where it is needed";
        }
    }
}

// --- A long listing ---------------------------------------------------------------------------

// What the screen showed and what the cursor was each time the list was told of new lines
// during a click. The window draws and flushes right after each telling, so each record holds
// the window as it was last sent to the screen: the first, the emptied list; the next ones, the
// lines found so far.
struct Progress {
    int rows_before;
    bool busy_cursor;
    QImage screen;
};

TEST_F(Window, LongListingShowsTheBusyCursorAndTheLinesFoundSoFar) {
    // An earlier listing, so that showing its lines during the next one would be seen.
    Type(Start(), QStringLiteral("10"));
    Type(End(), QStringLiteral("30"));
    Click();
    QApplication::processEvents();
    const QImage before = window_.grab().toImage();

    // Long enough for several progress paints, a few times a second, on any machine.
    constexpr prime::Bound kEnd = 20'000'000;
    Erase(Start());
    Type(Start(), QStringLiteral("0"));
    Erase(End());
    Type(End(), QString::number(kEnd));
    auto* model = List()->model();
    std::vector<Progress> seen;
    const auto connection = QObject::connect(
        model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen.push_back({first, cursor != nullptr && cursor->shape() == Qt::WaitCursor,
                            window_.screen()->grabWindow(window_.winId()).toImage()});
        });
    Click();
    QObject::disconnect(connection);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored";
    QApplication::processEvents();
    const QImage after = window_.grab().toImage();
    ASSERT_EQ(model->rowCount(), 1'270'607);  // the primes below 2 * 10^7

    // The emptied list, then at least two paints with lines (the last telling is the command's
    // own at its end), each with more lines.
    ASSERT_GE(seen.size(), 3U);
    const QWidget* viewport = List()->viewport();
    const QRect rows(viewport->mapTo(&window_, QPoint(0, 0)), viewport->size());
    // During the listing the progress strip covers the list's lower edge; the rows above it
    // show as they do once the listing has ended.
    const QWidget* strip = Control<QWidget>("ListingProgress");
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible()) << "the progress shows only during a listing";
    const QRect rows_above = rows.adjusted(0, 0, 0, strip->y() - rows.bottom() - 1);
    ASSERT_GT(rows_above.height(), rows.height() / 2);
    const QRect bar(List()->verticalScrollBar()->mapTo(&window_, QPoint(0, 0)),
                    List()->verticalScrollBar()->size());
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        const Progress& progress = seen[k];
        EXPECT_TRUE(progress.busy_cursor);
        ASSERT_EQ(progress.screen.size(), after.size());
        if (k == 0) {
            EXPECT_EQ(progress.rows_before, 0);
            // Nothing of the earlier lines: the list's rows are one blank colour.
            const QImage emptied = progress.screen.copy(List()->geometry().adjusted(2, 2, -2, -2));
            bool blank = true;
            for (int y = 0; y < emptied.height() && blank; ++y) {
                for (int x = 0; x < emptied.width() && blank; ++x) {
                    blank = emptied.pixel(x, y) == emptied.pixel(0, 0);
                }
            }
            EXPECT_TRUE(blank);
        } else {
            EXPECT_GT(progress.rows_before, seen[k - 1].rows_before);
            // The first lines of this listing, as the window shows them once it has ended, and
            // the scroll bar that an earlier listing of six lines did not have.
            EXPECT_TRUE(progress.screen.copy(rows_above) == after.copy(rows_above));
            EXPECT_FALSE(progress.screen.copy(bar) == before.copy(bar));
        }
    }
    EXPECT_FALSE(after.copy(rows) == before.copy(rows));
}

// --- Input held off during work ----------------------------------------------------------------

// Each key through the window system, with the hold on and the list browsable: whether it beeps
// (counted as dropped), whether it asks for a stop, whether it reaches the focus widget; and that
// the application's other filters, older and newer than the hold, see every key at the window.
TEST_F(Window, HoldDropsKeysButEscapeModifiersAndTheListsNavigation) {
    struct Case {
        const char* what;
        bool in_list;  // the focus in List1, else in Text1
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int dropped;
        int stops;
        int current_row;  // List1's current line afterwards; it is the third line before
    };
    const Case cases[] = {
        {"Shift alone", true, Qt::Key_Shift, Qt::NoModifier, 0, 0, 2},
        {"Ctrl alone", true, Qt::Key_Control, Qt::NoModifier, 0, 0, 2},
        {"Alt alone", false, Qt::Key_Alt, Qt::NoModifier, 0, 0, 2},
        {"Meta alone", false, Qt::Key_Meta, Qt::NoModifier, 0, 0, 2},
        {"a letter in a box", false, Qt::Key_A, Qt::NoModifier, 1, 0, 2},
        {"Down in a box", false, Qt::Key_Down, Qt::NoModifier, 1, 0, 2},
        {"Down in the list", true, Qt::Key_Down, Qt::NoModifier, 0, 0, 3},
        {"End in the list", true, Qt::Key_End, Qt::NoModifier, 0, 0, 5},
        {"Shift+Up in the list", true, Qt::Key_Up, Qt::ShiftModifier, 1, 0, 2},
        {"Tab in the list", true, Qt::Key_Tab, Qt::NoModifier, 1, 0, 2},
        {"Shift+F10 in the list", true, Qt::Key_F10, Qt::ShiftModifier, 1, 0, 2},
        {"Ctrl+C in the list", true, Qt::Key_C, Qt::ControlModifier, 1, 0, 2},
        {"Escape", false, Qt::Key_Escape, Qt::NoModifier, 0, 1, 2},
        {"Shift+Escape", false, Qt::Key_Escape, Qt::ShiftModifier, 1, 0, 2},
    };
    Type(Start(), QStringLiteral("10"));
    Type(End(), QStringLiteral("30"));
    Click();
    ASSERT_EQ(Lines(), kTenToThirtyLines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List()->setCurrentIndex(List()->model()->index(2, 0));
        QWidget* focus = c.in_list ? static_cast<QWidget*>(List()) : Start();
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        const WindowKeyWatcher older(c.key);
        int stops = 0;
        {
            InputHold hold(qobject_cast<QAbstractScrollArea*>(List()));
            QObject::connect(&hold, &InputHold::stopRequested, [&stops] { ++stops; });
            const WindowKeyWatcher newer(c.key);
            QTest::keyClick(window_.windowHandle(), c.key, c.modifiers);
            EXPECT_EQ(hold.dropped(), c.dropped);
            EXPECT_EQ(newer.presses, 1);
        }
        EXPECT_EQ(older.presses, 1) << "a filter older than the hold saw the key at the window";
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(List()->currentIndex().row(), c.current_row);
        EXPECT_TRUE(focus->hasFocus());
        EXPECT_EQ(Start()->text(), QStringLiteral("10"));
        EXPECT_FALSE(window_.findChild<QMenu*>() != nullptr &&
                     window_.findChild<QMenu*>()->isVisible());
    }
}

// --- Closing right after a listing ------------------------------------------------------------

// The test binary itself, run in this mode, is the program: it opens the window, types a
// range, clicks, closes the window at once and returns what the event loop returns.
constexpr char kProgramMode[] = "PRIMES_WINDOW_INPUT_TEST_PROGRAM";

int RunProgramThatClosesAfterAListing(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    frm window;
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        auto* start = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* end = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
        auto* process = window.findChild<QPushButton*>(QStringLiteral("Command1"));
        auto* view = window.findChild<QAbstractItemView*>(QStringLiteral("List1"));
        QTest::keyClicks(start, QStringLiteral("0"));
        QTest::keyClicks(end, QStringLiteral("200000"));
        QTest::mouseClick(process, Qt::LeftButton);
        // What the child saw, for the test to check: the listing did happen.
        std::printf("lines: %d\n", view->model()->rowCount());
        std::fflush(stdout);
        // Closed before the view has laid out or painted the new lines.
        window.close();
    });
    return QApplication::exec();
}

TEST(Program, EndsWithStatusZeroWhenClosedRightAfterAListing) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kProgramMode), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForFinished(120'000));
    const QByteArray output = program.readAllStandardOutput();
    EXPECT_EQ(output, QByteArrayLiteral("lines: 17984\n"));  // the primes below 200000
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // Under the sanitizer build, LeakSanitizer checks the child at its exit and fails it on a leak.
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv(kProgramMode) != nullptr) {
        return RunProgramThatClosesAfterAListing(argc, argv);
    }
    return RunWindowTests(argc, argv);
}
