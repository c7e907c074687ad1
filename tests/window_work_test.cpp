// A long listing and a save of the lines, which run on the user-interface thread: the progress
// they show, what the window answers and drops meanwhile, closing it in the middle, and the
// list's context menu that copies and saves the lines.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "prime/types.h"
#include "support/odd_lines.h"
#include "tests/known_listings.h"
#include "tests/window_fixture.h"
#include "tests/window_key_watcher.h"
#include "window/lines_found_notice.h"
#include "window/progress_strip.h"
#include "window/result_list_menu.h"
#include "window/result_list_model.h"

namespace {

// The text that a save writes and «نسخ الكل» copies for these lines.
std::string TextOf(const std::vector<prime::Bound>& lines) {
    std::string text;
    for (const prime::Bound line : lines) {
        text += std::to_string(line) + '\n';
    }
    return text;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Runs `act` on the modal window that opens next (a file dialog, a message box), once the event
// loop it runs in comes round; not once `owner` is gone.
template <class Dialog>
void WhenOpen(QObject& owner, const std::function<void(Dialog*)>& act) {
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            act(dialog);
        }
    });
    poll->start(20);
}

class Work : public Window {
  protected:
    void SetUp() override {
        // A test that closes the window must not end the event loops of the tests after it.
        QApplication::setQuitOnLastWindowClosed(false);
        Window::SetUp();
    }

    void TypeRange(prime::Bound start, prime::Bound end) {
        Erase(Start());
        Type(Start(), QString::number(start));
        Erase(End());
        Type(End(), QString::number(end));
    }

    QProgressBar* Strip() { return Control<QProgressBar>("ListingProgress"); }
    ResultListMenu* Menu() { return Control<ResultListMenu>("List1Menu"); }
    ResultListModel* Model() { return qobject_cast<ResultListModel*>(List()->model()); }

    // Calls `during(k)` each time the list is told of new lines in the middle of the next click's
    // listing (with the busy cursor up), the k-th time, with the window's events about to be
    // handled.
    // The click is Click(), or `click` if given.
    void ClickAndDuring(const std::function<void(int)>& during,
                        const std::function<void()>& click = {}) {
        int k = 0;
        const auto connection =
            QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, [&] {
                if (QGuiApplication::overrideCursor() != nullptr) {
                    during(k++);
                }
            });
        if (click) {
            click();
        } else {
            Click();
        }
        QObject::disconnect(connection);
    }

    // `act`, once the window's events are next handled.
    static void Soon(const std::function<void()>& act) { QTimer::singleShot(0, act); }

    QWindow* Screen() { return window_.windowHandle(); }
    const QLabel& StoppedNote() { return window_.findChild<ProgressStrip*>()->stoppedNote(); }
};

// What the window shows and answers while it lists: the strip with the share of the range done
// and the lines found so far, growing, read by a screen reader as a progress bar that follows it
// at a slower pace (at most one change a told interval, never ahead of what is drawn); and after
// the listing, nothing of it.
TEST_F(Work, ListingShowsItsProgressWhileItRuns) {
    constexpr prime::Bound kEnd = 30'000'000;
    TypeRange(0, kEnd);
    struct Seen {
        bool shown;
        int value;
        QString text;
        QString name;
        double accessible_value;
        std::size_t stored;
        prime::Bound last;
    };
    std::vector<Seen> seen;
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(Strip());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->role(), QAccessible::ProgressBar);
    const auto began = std::chrono::steady_clock::now();
    ClickAndDuring([&](int) {
        seen.push_back({Strip()->isVisible(), qobject_cast<ProgressStrip*>(Strip())->shownValue(),
                        Strip()->text(), strip->text(QAccessible::Name),
                        strip->valueInterface()->currentValue().toDouble(), Model()->storedCount(),
                        Model()->lastStored().value()});
    });
    // The first telling comes right before the first showing of the progress; each later one
    // finds what the one before showed.
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_GE(seen.size(), 4U);
    EXPECT_FALSE(seen[0].shown);
    std::size_t told = 0;
    for (std::size_t k = 1; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        const Seen& s = seen[k];
        EXPECT_TRUE(s.shown);
        // Shown at the telling before, a fifth of a second ago: at most what is stored now.
        EXPECT_LE(s.value, std::lround(1000.0 * (s.last + 1) / (kEnd + 1)));
        if (k > 1) {
            EXPECT_GT(s.value, seen[k - 1].value) << "the share done grows";
        }
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("الأعداد: "))) << s.text.toStdString();
        const qulonglong count = s.text.mid(9).toULongLong();
        EXPECT_GT(count, 0U);
        EXPECT_LE(count, s.stored);
        // A screen reader reads a showing of the strip, this one or one before it.
        EXPECT_TRUE(s.name.startsWith(QStringLiteral("الأعداد: "))) << s.name.toStdString();
        EXPECT_LE(s.name.mid(9).toULongLong(), count);
        EXPECT_LE(s.accessible_value, s.value);
        EXPECT_GT(s.accessible_value, 0);
        if (k > 1 && s.name != seen[k - 1].name) {
            ++told;
        }
    }
    EXPECT_EQ(seen[1].name, seen[1].text) << "the first showing is told at once";
    EXPECT_GT(seen.size(), 2 * (told + 1)) << "told at a slower pace than shown";
    EXPECT_LE(told, 1 + took / ProgressStrip::kTellInterval) << "at most once an interval";
    EXPECT_FALSE(Strip()->isVisible());
    EXPECT_EQ(List()->verticalScrollBar()->value(), 0) << "the list at its first line";
    EXPECT_EQ(Model()->rowCount(), 1'857'859);  // the primes below 3 * 10^7
}

// Input made during a listing is dropped, a screen reader's press of «معالجة» included, and
// starts nothing; the boxes keep their texts; the window's other events are handled.
TEST_F(Work, InputDuringAListingStartsNothingAndChangesNoBox) {
    TypeRange(0, 20'000'000);
    int resets = 0;
    QObject::connect(List()->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    bool handled = false;
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(Process());
    ClickAndDuring([&](int k) {
        if (k > 0) {
            // A screen reader's press clicks the button a moment later, during the listing or,
            // made at its last showing, after it.
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        if (k == 1) {
            QWidget* target = Process();
            const QPoint centre = target->rect().center();
            const QPoint global = target->mapToGlobal(centre);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QApplication::postEvent(
                    target, new QMouseEvent(type, centre, global, Qt::LeftButton, Qt::LeftButton,
                                            Qt::NoModifier));
            }
            for (QWidget* box : {static_cast<QWidget*>(Start()), static_cast<QWidget*>(End())}) {
                QApplication::postEvent(
                    box, new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7"));
            }
            QApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
            QApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
            QTimer::singleShot(0, [&handled] { handled = true; });
        }
    });
    EXPECT_TRUE(handled) << "the window's events were handled during the listing";
    // A press clicks a moment later; long enough for that click to come.
    QTest::qWait(400);
    EXPECT_EQ(resets, 1) << "the list was emptied by the one click alone";
    EXPECT_EQ(Start()->text(), QStringLiteral("0"));
    EXPECT_EQ(End()->text(), QStringLiteral("20000000"));
    EXPECT_EQ(Model()->rowCount(), 1'270'607);

    // Afterwards a click runs the command again.
    TypeRange(10, 30);
    Click();
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(Lines(), kTenToThirtyLines);
}

// Closing the window in the middle of a listing ends the listing there.
TEST_F(Work, ClosingDuringAListingEndsIt) {
    TypeRange(0, prime::known::kMax);
    ClickAndDuring([&](int k) {
        if (k == 2) {
            QMetaObject::invokeMethod(
                &window_, [this] { window_.close(); }, Qt::QueuedConnection);
        }
    });
    EXPECT_FALSE(window_.isVisible());
    EXPECT_FALSE(Strip()->isVisible());
    // Five times a second for well under a second: a small part of the 105,097,565 lines.
    EXPECT_LT(Model()->storedCount(), 20'000'000U);
}

// Escape in the middle of a listing stops it there: the lines found so far stay, all shown, and
// the strip tells it; the window is idle again, where Escape does nothing and a click lists anew.
TEST_F(Work, EscapeStopsAListingAndKeepsTheLinesFound) {
    TypeRange(0, prime::known::kMax);
    ClickAndDuring([&](int k) {
        if (k == 2) {
            Soon([this] { QTest::keyClick(Screen(), Qt::Key_Escape); });
        }
    });
    const int lines = Model()->rowCount();
    ASSERT_GT(lines, 0);
    EXPECT_EQ(static_cast<std::size_t>(lines), Model()->storedCount()) << "every line found shown";
    EXPECT_LT(lines, 20'000'000) << "stopped well before the range's end";
    const prime::Bound last = Model()->lastStored().value();
    EXPECT_EQ(prime::known::SievedPrimes(0, last).size(), static_cast<std::size_t>(lines))
        << "the primes up to the last line found, none missing";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Strip()->isVisible());
    const QString told = QStringLiteral("أُوقفت: ") + LinesFoundNotice::text(lines);
    EXPECT_TRUE(StoppedNote().isVisible());
    EXPECT_EQ(StoppedNote().text(), told) << "shown whole";
    EXPECT_EQ(StoppedNote().accessibleName(), told);
    // Whole for the longest listing too, of every prime the range holds.
    const QString longest = QStringLiteral("أُوقفت: ") + LinesFoundNotice::text(105'097'565);
    EXPECT_LE(StoppedNote().fontMetrics().horizontalAdvance(longest), StoppedNote().width() - 4);

    // Idle, Escape changes nothing.
    List()->setFocus();
    QTest::keyClick(Screen(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(Model()->rowCount(), lines);
    EXPECT_EQ(StoppedNote().text(), told);
    // The list answers at once.
    QTest::keyClick(Screen(), Qt::Key_End);
    EXPECT_EQ(List()->currentIndex().row(), lines - 1);

    // A new click lists its range whole, and the note is gone.
    TypeRange(10, 30);
    Click();
    EXPECT_EQ(Lines(), kTenToThirtyLines);
    EXPECT_FALSE(StoppedNote().isVisible());
}

// During a listing the lines found so far can be looked through: the list's keys move its
// current line and the view with it, the wheel and the scroll bar move the view; a click on the
// button or on a line is still dropped. Meanwhile a filter on the application older than the
// click, as the screen reader's bridge is, sees every key at the window.
TEST_F(Work, ListFoundSoFarCanBeLookedThroughDuringAListing) {
    // Long enough to outlast the nine showings that the steps take on the fastest kernel.
    TypeRange(0, 100'000'000);
    QScrollBar* bar = List()->verticalScrollBar();
    const auto current = [this] { return List()->currentIndex().row(); };
    const auto current_shown = [this] {
        return List()->viewport()->rect().contains(List()->visualRect(List()->currentIndex()));
    };
    const auto click_at = [this](QWidget* target, QPoint at) {
        QTest::mouseClick(Screen(), Qt::LeftButton, Qt::NoModifier, target->mapTo(&window_, at));
    };
    const auto wheel_down = [this] {
        const QPoint at = List()->viewport()->mapTo(&window_, QPoint(20, 20));
        QWheelEvent wheel(at, window_.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Screen(), &wheel);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        // Checked right after the step, with the rows and the view's top row before it.
        std::function<bool(int rows, int top)> holds;
    };
    const std::vector<Step> steps = {
        {"Down picks the first line", [this] { QTest::keyClick(Screen(), Qt::Key_Down); },
         [&](int, int) { return current() == 0 && bar->value() == 0; }},
        {"Page Down moves the line a page on, the view with it",
         [this] { QTest::keyClick(Screen(), Qt::Key_PageDown); },
         [&](int, int) { return current() > 1 && bar->value() > 0 && current_shown(); }},
        {"End goes to the last line found so far",
         [this] { QTest::keyClick(Screen(), Qt::Key_End); },
         [&](int rows, int) { return current() == rows - 1 && current_shown(); }},
        {"Home goes back to the first", [this] { QTest::keyClick(Screen(), Qt::Key_Home); },
         [&](int, int) { return current() == 0 && bar->value() == 0; }},
        {"the wheel moves the view down, not the line", wheel_down,
         [&](int, int top) { return bar->value() > top && current() == 0; }},
        {"a click on the scroll bar under its handle moves the view a page",
         [&] { click_at(bar, QPoint(bar->width() / 2, bar->height() / 2)); },
         [&](int, int top) { return bar->value() > top && current() == 0; }},
        {"a click on a line is dropped",
         [&] { click_at(List()->viewport(), List()->visualRect(Model()->index(1, 0)).center()); },
         [&](int, int top) { return bar->value() == top && current() == 0; }},
        {"a click on the button is dropped",
         [&] { click_at(Process(), Process()->rect().center()); },
         [&](int, int top) { return bar->value() == top && current() == 0; }},
    };
    List()->setFocus();
    int resets = 0;
    QObject::connect(List()->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const WindowKeyWatcher older;
    std::vector<std::string> failed;
    std::size_t done = 0;
    ClickAndDuring(
        [&](int k) {
            if (k == 0 || done == steps.size()) {
                return;
            }
            const Step& step = steps[done++];
            Soon([&, this] {
                const int rows = Model()->rowCount();
                const int top = bar->value();
                step.act();
                if (!step.holds(rows, top)) {
                    failed.emplace_back(step.what);
                }
            });
        },
        // As a screen reader presses it: the focus stays in the list.
        [this] { Process()->click(); });
    EXPECT_EQ(done, steps.size()) << "the listing ended before every step";
    EXPECT_EQ(failed, std::vector<std::string>{});
    EXPECT_TRUE(List()->hasFocus());
    EXPECT_EQ(older.presses, 4) << "each key reached the older filter at the window";
    QTest::qWait(100);
    EXPECT_EQ(resets, 1) << "the click of the button during the listing started nothing";
    EXPECT_EQ(Model()->rowCount(), 5'761'455);  // the primes below 10^8
}

// --- The list's context menu ------------------------------------------------------------------

// The items and what each offers: «نسخ» only for a current line, «نسخ الكل» up to its limit and
// past it a reason that points to «حفظ…».
TEST_F(Work, MenuOffersWhatTheLinesAllow) {
    struct Case {
        std::size_t lines;
        bool select;
        bool copy;
        bool copy_all;
        bool save;
    };
    const std::size_t limit = ResultListMenu::kCopyAllLimit;
    for (const Case c : {Case{0, false, false, false, false}, Case{6, false, false, true, true},
                         Case{6, true, true, true, true}, Case{limit, true, true, true, true},
                         Case{limit + 1, true, true, false, true}}) {
        SCOPED_TRACE(c.lines);
        Model()->clear();
        support::AppendOddLines(*Model(), static_cast<int>(c.lines), 1);
        if (c.select) {
            List()->setCurrentIndex(Model()->index(0, 0));
        }
        Menu()->popupAt(List()->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu()));
        const QList<QAction*> items = Menu()->actions();
        ASSERT_EQ(items.size(), c.lines == 0 ? 4 : 3) << "an empty list's note after the items";
        EXPECT_EQ(items[0]->text(), QStringLiteral("نسخ"));
        EXPECT_EQ(items[2]->text(), QStringLiteral("حفظ…"));
        EXPECT_EQ(items[0]->isEnabled(), c.copy);
        EXPECT_EQ(items[1]->isEnabled(), c.copy_all);
        EXPECT_EQ(items[2]->isEnabled(), c.save);
        if (c.lines > limit) {
            EXPECT_TRUE(items[1]->text().startsWith(QStringLiteral("نسخ الكل")));
            EXPECT_TRUE(items[1]->text().contains(QStringLiteral("«حفظ…»")))
                << items[1]->text().toStdString();
        } else {
            EXPECT_EQ(items[1]->text(), QStringLiteral("نسخ الكل"));
        }
        Menu()->close();
    }
}

TEST_F(Work, MenuOpensFromTheKeyboardAtTheCurrentLine) {
    TypeRange(10, 30);
    Click();
    List()->setFocus();
    List()->setCurrentIndex(Model()->index(2, 0));
    QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu()));
    const QRect line = List()->visualRect(Model()->index(2, 0));
    const QPoint at = List()->viewport()->mapFromGlobal(Menu()->pos());
    EXPECT_LE(std::abs(at.y() - line.center().y()), line.height());
    Menu()->close();
}

TEST_F(Work, CopyAndCopyAllPutTheLinesOnTheClipboard) {
    TypeRange(10, 30);
    Click();
    List()->setCurrentIndex(Model()->index(3, 0));
    Menu()->popupAt(List()->mapToGlobal(QPoint(10, 10)));
    Menu()->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("19"));
    Menu()->popupAt(List()->mapToGlobal(QPoint(10, 10)));
    Menu()->actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("11\n13\n17\n19\n23\n29\n"));
}

// --- Saving -----------------------------------------------------------------------------------

// A folder the program cannot write into, with a file in it. Permission bits do not stop root,
// so for root the folder is also made immutable (chattr +i); the test is skipped where neither
// holds.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(QString path) : path_(std::move(path)) {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() == 0) {
            immutable_ = SetImmutable(true);
        }
    }
    ~ReadOnlyFolder() {
        if (immutable_) {
            SetImmutable(false);
        }
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Holds() const { return geteuid() != 0 || immutable_; }

  private:
    bool SetImmutable(bool on) const {
        const int folder = open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (folder < 0) {
            return false;
        }
        int flags = 0;
        bool done = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
        close(folder);
        return done;
    }

    QString path_;
    bool immutable_ = false;
};

class Saving : public Work {
  protected:
    void SetUp() override {
        Work::SetUp();
        ASSERT_TRUE(folder_.isValid());
    }

    // A file in the test's folder holding "old\n".
    QString OldFile(const QString& name) {
        QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
        return path;
    }

    QStringList FolderEntries() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Saves the lines into `path` as «حفظ…» does once a file is chosen, and returns the text of
    // the message box that it showed, empty when none showed.
    QString SaveAndReadMessage(const QString& path) {
        QString message;
        QObject scope;
        WhenOpen<QMessageBox>(scope, [&message](QMessageBox* box) {
            message = box->text();
            box->done(QMessageBox::Ok);
        });
        emit Menu()->saveRequested(path);
        return message;
    }

    QTemporaryDir folder_;
};

// 10^6 lines saved through the menu and the file dialog, byte for byte what the listing is.
TEST_F(Saving, SavesEveryLineThroughTheFileDialog) {
    constexpr prime::Bound kEnd = 15'485'863;  // the millionth prime
    TypeRange(0, kEnd);
    Click();
    ASSERT_EQ(Model()->storedCount(), 1'000'000U);
    const QString path = folder_.filePath(QStringLiteral("primes.txt"));
    QObject scope;
    WhenOpen<QFileDialog>(scope, [&path](QFileDialog* dialog) {
        // As a person types the name into the dialog's box.
        dialog->setDirectory(QFileInfo(path).path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFileInfo(path).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    bool message_shown = false;
    WhenOpen<QMessageBox>(scope, [&message_shown](QMessageBox* box) {
        message_shown = true;
        box->done(QMessageBox::Ok);
    });
    Menu()->popupAt(List()->mapToGlobal(QPoint(10, 10)));
    Menu()->actions()[2]->trigger();
    const std::string expected = TextOf(prime::known::SievedPrimes(0, kEnd));
    EXPECT_TRUE(Contents(path).toStdString() == expected) << "the file holds the listing";
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("primes.txt")}) << "no file beside it";
    EXPECT_FALSE(message_shown);
}

// A save that cannot be made leaves the old file as it was and no other behind, and tells why in
// a message box that names the file.
TEST_F(Saving, FailureLeavesTheOldFileAndTellsWhy) {
    TypeRange(10, 30);
    Click();
    const QString old_file = OldFile(QStringLiteral("primes.txt"));
    {
        const ReadOnlyFolder read_only(folder_.path());
        if (!read_only.Holds()) {
            GTEST_SKIP() << "no way to make a folder read-only for root here";
        }
        const QString message = SaveAndReadMessage(old_file);
        EXPECT_TRUE(message.contains(old_file)) << message.toStdString();
        EXPECT_GT(message.size(), old_file.size() + 20) << "the reason is told";
    }
    EXPECT_EQ(Contents(old_file), QByteArray("old\n"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("primes.txt")});

    // A folder on the way that is a file.
    const QString through_file = old_file + QStringLiteral("/primes.txt");
    const QString message = SaveAndReadMessage(through_file);
    EXPECT_TRUE(message.contains(through_file)) << message.toStdString();
    EXPECT_EQ(Contents(old_file), QByteArray("old\n"));
}

// Closing the window in the middle of a save ends it and leaves the old file as it was.
TEST_F(Saving, ClosingDuringASaveLeavesTheOldFile) {
    // The window is closed once the save first shows its progress, a showing interval in, so
    // the save must outlast that on a fast, idle processor too: 20 million lines were seen to
    // end within it.
    support::AppendOddLines(*Model(), 100'000'000, 1);
    const QString path = OldFile(QStringLiteral("primes.txt"));
    const auto connection = QObject::connect(Strip(), &QProgressBar::valueChanged, [this] {
        QMetaObject::invokeMethod(
            &window_, [this] { window_.close(); }, Qt::QueuedConnection);
    });
    EXPECT_TRUE(SaveAndReadMessage(path).isEmpty());
    QObject::disconnect(connection);
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(Contents(path), QByteArray("old\n"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("primes.txt")});
}

// Escape in the middle of a save stops it: the old file stays whole, no message box, and the
// strip tells that nothing changed.
TEST_F(Saving, EscapeDuringASaveLeavesTheOldFile) {
    support::AppendOddLines(*Model(), 100'000'000, 1);
    const QString path = OldFile(QStringLiteral("primes.txt"));
    const auto connection = QObject::connect(Strip(), &QProgressBar::valueChanged, [this] {
        Soon([this] { QTest::keyClick(Screen(), Qt::Key_Escape); });
    });
    EXPECT_TRUE(SaveAndReadMessage(path).isEmpty());
    QObject::disconnect(connection);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(Contents(path), QByteArray("old\n"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("primes.txt")});
    EXPECT_FALSE(Strip()->isVisible());
    EXPECT_TRUE(StoppedNote().isVisible());
    EXPECT_EQ(StoppedNote().text(), QStringLiteral("أُوقف الحفظ")) << "shown whole";
    EXPECT_EQ(Model()->rowCount(), 100'000'000) << "the lines stay";
}

// The test binary itself, run in this mode, is the program in the middle of a save: it fills
// the list, says so on stdout and saves into the file its argument names until it is killed.
constexpr char kSavingMode[] = "PRIMES_WINDOW_WORK_TEST_SAVING";

int RunProgramThatSaves(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    frm window;
    window.show();
    auto* view = window.findChild<QAbstractItemView*>(QStringLiteral("List1"));
    support::AppendOddLines(*qobject_cast<ResultListModel*>(view->model()), 30'000'000, 1);
    std::printf("saving\n");
    std::fflush(stdout);
    emit window.findChild<ResultListMenu*>()->saveRequested(QString::fromLocal8Bit(argv[1]));
    return 0;
}

// Whether the process has a file open in `folder`, as a save holds its temporary file.
bool HasFileOpenIn(qint64 pid, const QString& folder) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(folder + u'/')) {
            return true;
        }
    }
    return false;
}

// A save cut short by the program's end (killed: nothing of its own runs) leaves the old file and
// nothing else.
TEST(SaveKilled, LeavesTheOldFileAndNoHalfFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("primes.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kSavingMode), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {path});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForReadyRead(60'000));
    ASSERT_EQ(program.readLine(), QByteArrayLiteral("saving\n"));
    // Killed once the save holds its file open, before it can be done.
    bool saving = false;
    const auto begin = std::chrono::steady_clock::now();
    while (!saving && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10) &&
           program.state() == QProcess::Running) {
        saving = HasFileOpenIn(program.processId(), folder.path());
        if (!saving) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10'000));
    ASSERT_TRUE(saving) << "the save never held a file open in the folder";
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "killed before the save was done";
    EXPECT_EQ(Contents(path), QByteArray("old\n"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("primes.txt")});
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv(kSavingMode) != nullptr && argc > 1) {
        return RunProgramThatSaves(argc, argv);
    }
    return RunWindowTests(argc, argv);
}
