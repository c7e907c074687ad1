#include "window/frm.h"

#include <chrono>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "window/busy_cursor.h"
#include "window/entry_box.h"
#include "window/hidden_mnemonic_style.h"
#include "window/input_hold.h"
#include "window/lines_found_notice.h"
#include "window/number_text.h"
#include "window/picture_box.h"
#include "window/progress_strip.h"
#include "window/result_line_delegate.h"
#include "window/result_list_menu.h"
#include "window/result_list_model.h"
#include "window/result_list_view.h"
#include "window/result_saver.h"
#include "window/spoken_notice.h"
#include "window/x11_connection.h"

namespace {

// Thrown from inside a listing or a save once the window has been closed (WorkAbandoned) or
// Escape pressed (WorkStopped), and caught where the work began: the listing's kernels and the
// saver hold nothing but what their destructors free.
struct WorkAbandoned {};
struct WorkStopped {};

// How long the strip tells that the work was stopped.
constexpr std::chrono::milliseconds kStoppedNoteTime{4000};

// Lengths of the form are in twips. 15 twips make one device-independent pixel (96 dpi), and
// every length here divides exactly. Rectangles are never mirrored for right-to-left reading:
// the layout itself puts the start box on the right.
constexpr int kTwipsPerPixel = 15;

QRect twips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

// Font sizes are points at 96 dpi, held in pixels like the geometry, so that text keeps its
// proportion to the layout on any screen: 20.25 pt is 27 px.
int pixelsFromPoints(double points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

// The face that the form names for its headings, entry boxes, list and button, "Traditional
// Arabic", where the system has it for Arabic; otherwise Amiri, the Naskh face closest to it.
QFont arabicFont(double points, QFont::Weight weight) {
    static const QStringList families = [] {
        const QString named = QStringLiteral("Traditional Arabic");
        const QString substitute = QStringLiteral("Amiri");
        if (QFontDatabase::families(QFontDatabase::Arabic).contains(named, Qt::CaseInsensitive)) {
            return QStringList{named, substitute};
        }
        return QStringList{substitute};
    }();
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelsFromPoints(points));
    font.setWeight(weight);
    return font;
}

// The window's own font, which Label4 to Label6 use: DejaVu Sans, a sans face drawn for the
// screen, with Arabic letters and short line boxes. At 10 px each of those captions shows
// whole, wrapped, in its small rectangle; at 11 px "النسخة المطورة" no longer fits on one line
// of Label6.
QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    return font;
}

// The window's icon, from every size that the resources hold of it (:/icon/SIZExSIZE/...):
// X11 carries them all in _NET_WM_ICON, and each manager takes the size it shows.
QIcon iconOfAllSizes() {
    QIcon icon;
    QDirIterator files(QStringLiteral(":/icon"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        icon.addFile(files.next());
    }
    return icon;
}

}  // namespace

frm::frm(QWidget* parent)
    // A fixed dialog frame: a title with the close box and the window menu, no minimise and no
    // maximise button. The window is of dialog type (_NET_WM_WINDOW_TYPE_DIALOG on X11). Window
    // managers read that type where they read no hints: openbox gives a new window the focus
    // only when it counts as a focus target, and a window off the taskbar counts only when it is
    // a dialog (or modal); and openbox draws no maximise button for a dialog, where it ignores
    // the Motif hints that ask for none.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    // Before any control exists, so that all of them, and the menus and dialogs the window opens,
    // draw their Arabic texts joined.
    HiddenMnemonicStyle::install();
    setObjectName(QStringLiteral("frm"));
    setWindowTitle(QStringLiteral("الأعداد الأولية"));
    setWindowIcon(iconOfAllSizes());
    setLayoutDirection(Qt::RightToLeft);
    setFont(windowFont());
    setFixedSize(312, 264);

    const auto label = [this](const char* name, const QString& caption, QRect rect,
                              Qt::Alignment alignment) {
        auto* control = new QLabel(caption, this);
        control->setObjectName(QLatin1String(name));
        control->setGeometry(rect);
        control->setTextFormat(Qt::PlainText);
        control->setAlignment(alignment | Qt::AlignAbsolute);
        control->setWordWrap(true);
        if (alignment & Qt::AlignTop) {
            control->setContentsMargins(0, 1, 0, 0);
        }
        return control;
    };
    // An entry box of the range: single-line, right-aligned, named for a screen reader after
    // the label before it.
    const auto entryBox = [this](const char* name, QRect rect, const QString& accessibleName) {
        auto* control = new EntryBox(this);
        control->setObjectName(QLatin1String(name));
        control->setGeometry(rect);
        control->setFont(arabicFont(18, QFont::Normal));
        control->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        control->setAccessibleName(accessibleName);
        return control;
    };
    // A one-line caption is centred on its box, where the ink of a Naskh face fits; a caption
    // that wraps starts at the top, its first line box one pixel down: DejaVu Sans draws the
    // hamza over alef one pixel above its ascent.
    const Qt::Alignment oneLineRight = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment oneLineLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment wrappedRight = Qt::AlignRight | Qt::AlignTop;

    // The heading's ink is 42 px wide in bold Amiri at 27 px, with 2 px of bearing on its right,
    // so the 41 px box would cut 3 px off its left end. The box is widened by those 3 px (45
    // twips) to the left, into empty space; its right edge and everything else stay as tabled.
    Label1 =
        label("Label1", QStringLiteral("المجال"), twips(3720 - 45, 0, 615 + 45, 615), oneLineRight);
    Label1->setFont(arabicFont(20.25, QFont::Bold));

    Label2 = label("Label2", QStringLiteral("من"), twips(4080, 720, 375, 375), oneLineLeft);
    Label2->setFont(arabicFont(14.25, QFont::Bold));
    Label2->setLayoutDirection(Qt::LeftToRight);

    Text1 = entryBox("Text1", twips(2520, 600, 1455, 615), Label2->text());

    Label3 = label("Label3", QStringLiteral("إلى"), twips(2040, 720, 375, 375), oneLineLeft);
    Label3->setFont(arabicFont(14.25, QFont::Bold));
    Label3->setLayoutDirection(Qt::LeftToRight);

    Text2 = entryBox("Text2", twips(240, 600, 1695, 615), Label3->text());

    results_ = new ResultListModel(this);
    List1 = new ResultListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twips(240, 1320, 1815, 1785));
    List1->setFont(arabicFont(11.25, QFont::Bold));
    List1->setItemDelegate(new ResultLineDelegate(List1));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setModel(results_);

    Command1 = new QPushButton(QStringLiteral("معالجة"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(3480, 1320, 1095, 555));
    Command1->setFont(arabicFont(15.75, QFont::Bold));
    Command1->setLayoutDirection(Qt::LeftToRight);
    Command1->setAutoDefault(false);
    Command1->setDefault(false);

    Label4 = label("Label4", QStringLiteral("الأعداد الأولية في هذا المجال هي:"),
                   twips(2160, 1320, 1215, 495), wrappedRight);
    List1->setAccessibleName(Label4->text());

    Label5 = label("Label5",
                   QStringLiteral("ملحوظة : يجب أن تكون نهاية المجال أكبر من بدايته وأن تكون "
                                  "البداية غير سالبة."),
                   twips(2160, 2280, 2415, 855), wrappedRight);
    // The note is the rule a range must keep; a screen reader tells it with each box, in the
    // box's name after its own caption. The boxes' description stays empty, so that nothing
    // there repeats what a box holds; and a second label would go unheard, since Orca 43 reads
    // only the first of an entry's labelled-by relations.
    for (auto [box, caption] : {std::pair{Text1, Label2}, std::pair{Text2, Label3}}) {
        box->setAccessibleName(caption->text() + QStringLiteral(" : ") + Label5->text());
    }

    Label6 =
        label("Label6", QStringLiteral("النسخة المطورة"), twips(360, 120, 1095, 255), oneLineRight);

    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twips(960, 3240, 3015, 735));
    Picture1->setPicture(QPixmap(QStringLiteral(":/images/banner.jpg")));
    Picture1->setAccessibleName(QStringLiteral("غربال الأعداد الأولية: 2 3 5 7 11 13 17"));
    Picture1->setFocusPolicy(Qt::StrongFocus);

    progress_ = new ProgressStrip(this);
    progress_->setObjectName(QStringLiteral("ListingProgress"));
    progress_->setAccessibleDescription(QStringLiteral("تقدم العمل"));
    progress_->placeOver(*List1);

    listMenu_ = new ResultListMenu(*List1, *results_);
    connect(List1, &ResultListView::menuRequested, listMenu_, &ResultListMenu::popupAt);
    connect(listMenu_, &ResultListMenu::saveRequested, this, &frm::saveLines);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, List1);
    setTabOrder(List1, Command1);
    setTabOrder(Command1, Picture1);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &frm::Command1_Click);

    // The native window exists from here on, so that its states are set before it is mapped.
    winId();
    X11Connection::keepOffTaskbar(*this);
}

frm::~frm() = default;

std::string frm::startText() const {
    return Text1->text().toStdString();
}

std::string frm::endText() const {
    return Text2->text().toStdString();
}

void frm::clearList() {
    results_->clear();
    // Drawn at once: the command handles no events before its first lines, and a long listing
    // must not go on showing the lines of the click before.
    List1->repaint();
    X11Connection::sendQueued();
}

void frm::listingStarts(prime::Range range) {
    listed_ = range;
}

void frm::appendLine(prime::ItemText line) {
    results_->append(line);
    if (pace_.step()) {
        keepAnswering(true, listingShare(), results_->storedCount());
    }
}

double frm::listingShare() const {
    if (results_->storedCount() == 0) {
        return 0;
    }
    const double done = static_cast<double>(results_->lastStored().value()) - listed_.start + 1;
    return done / (static_cast<double>(listed_.end) - listed_.start + 1);
}

void frm::keepAnswering(bool listing, double share, std::size_t lines) {
    if (pace_.showDue()) {
        if (listing) {
            // The list learns of the lines found so far and is painted on the spot, scroll bar
            // included.
            results_->announceRows();
            List1->repaint();
        }
        progress_->showProgress(
            share, (listing ? QStringLiteral("الأعداد: %1") : QStringLiteral("حفظ: %1"))
                       .arg(NumberText::of(lines)));
    }
    // Painting, what was uncovered, the desktop's ping, screen readers and the close box; input
    // is held off. The close box is a window-system event that Qt counts as input, so no
    // event type is left out here. A display lost meanwhile is told in the program's one line,
    // whether Qt's event handling finds it (X11Connection::endWithWindow) or the flush after it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    X11Connection::sendQueued();
    if (closeRequested_) {
        throw WorkAbandoned{};
    }
    if (stopRequested_) {
        throw WorkStopped{};
    }
}

frm::WorkEnd frm::runWork(bool listing, const std::function<void()>& work) {
    const BusyCursor busy;
    // During a listing the lines found so far can be looked through.
    const InputHold hold(listing ? List1 : nullptr);
    connect(&hold, &InputHold::stopRequested, this, [this] { stopRequested_ = true; });
    // Cleared however the work ends; an exception other than abandonment goes on up.
    struct Ending {
        frm& form_;
        ~Ending() {
            form_.working_ = false;
            form_.progress_->hide();
            form_.pressPending_ = form_.Command1->isDown();
        }
    };
    working_ = true;
    closeRequested_ = false;
    stopRequested_ = false;
    progress_->hideStopped();
    const Ending ending{*this};
    pace_.start();
    try {
        work();
    } catch (const WorkAbandoned&) {
        return WorkEnd::Closed;
    } catch (const WorkStopped&) {
        return WorkEnd::Stopped;
    }
    return WorkEnd::Finished;
}

void frm::closeEvent(QCloseEvent* event) {
    if (working_) {
        closeRequested_ = true;
    }
    QWidget::closeEvent(event);
}

void frm::Command1_Click() {
    if (working_ || std::exchange(pressPending_, false)) {
        // A press of the button by a screen reader during a listing or a save (every other
        // input is held off): it starts nothing, now or later.
        QApplication::beep();
        return;
    }
    // The busy cursor for the whole command, the emptied list at once, then the progress and
    // the lines found so far at the listing's pace.
    const WorkEnd end = runWork(true, [this] {
        runProcessCommand(*this);
        // The lines since the last showing; the event loop draws them once the command returns.
        results_->announceRows();
        LinesFoundNotice::announce(*List1);
    });
    if (end == WorkEnd::Stopped) {
        // The lines found up to Escape stay, to be looked through and saved.
        results_->announceRows();
        const std::size_t lines = results_->storedCount();
        const QString told =
            lines == 0
                ? QStringLiteral("أُوقفت قبل أول عدد")
                : QStringLiteral("أُوقفت: %1").arg(LinesFoundNotice::text(static_cast<int>(lines)));
        tellStopped(told);
    }
}

void frm::tellStopped(const QString& told) {
    progress_->showStopped(told, kStoppedNoteTime);
    SpokenNotice::tell(*List1, told);
}

void frm::saveLines(const QString& path) {
    if (working_) {
        return;
    }
    const std::size_t total = results_->storedCount();
    QString failure;
    const WorkEnd end = runWork(false, [this, &path, total, &failure] {
        failure = ResultSaver::save(*results_, path, [this, total](std::size_t written) {
            if (pace_.steps(static_cast<int>(ResultSaver::kLinesPerBlock))) {
                keepAnswering(false, static_cast<double>(written) / static_cast<double>(total),
                              written);
            }
        });
    });
    if (end == WorkEnd::Stopped) {
        // QSaveFile has dropped what it wrote: the file is as it was before.
        tellStopped(QStringLiteral("أُوقف الحفظ"));
    }
    if (end == WorkEnd::Finished && !failure.isEmpty()) {
        // The path kept left to right inside the Arabic sentence (a bidi isolate), so that
        // its slashes stay where they are.
        QMessageBox::warning(this, QStringLiteral("حفظ الأعداد الأولية"),
                             QStringLiteral("تعذر حفظ الملف «\u2066%1\u2069»:\n%2")
                                 .arg(QDir::toNativeSeparators(path), failure));
    }
}
