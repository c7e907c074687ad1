// The main window, frm: the program's only window. A fixed-size, right-to-left form with a
// heading, the two entry boxes of the range, the Process button, the result list with its
// heading, a note on the range rules, an edition label and a banner picture.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "window/listing_pace.h"
#include "window/process_command.h"

class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;
class ProgressStrip;
class ResultListMenu;
class ResultListModel;
class ResultListView;

// A plain widget rather than a QDialog: a QDialog would run a default button on Enter and close
// on Escape, and here both keys do nothing. Its window is of dialog type all the same (see the
// constructor).
//
// A listing, and a save of the lines, run on this one thread from the click (or the menu's
// choice) to their end, never two at once. Meanwhile the window hands the toolkit its events a
// few dozen times a second, so that it repaints, answers the desktop's ping and screen readers,
// and shows its progress; what a person types or clicks meanwhile is dropped with the toolkit's
// beep (window/input_hold.h), and closing the window ends the work and the program. Escape
// stops the work: a stopped listing keeps the lines found so far, a stopped save leaves the file
// as it was; the strip tells which for a few seconds. During a listing the lines found so far
// can be looked through with the wheel, the list's scroll bar and its navigation keys.
class frm : public QWidget, public ProcessForm {
    Q_OBJECT

  public:
    explicit frm(QWidget* parent = nullptr);
    ~frm() override;

    std::string startText() const override;
    std::string endText() const override;
    void clearList() override;
    void listingStarts(prime::Range range) override;
    void appendLine(prime::ItemText line) override;

  protected:
    // Closing while a listing or a save runs ends it: the work is abandoned at once.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Runs the Process command; bound to Command1's click, the one event handled here.
    void Command1_Click();

    // Saves every line into `path`, showing its progress as a listing does; a failure is told
    // in a message box that names the file and the reason.
    void saveLines(const QString& path);

    // Tells, in the strip's place for a few seconds and to a screen reader, that the work was
    // stopped.
    void tellStopped(const QString& told);

    // How a listing or a save ended: run to its end, stopped by Escape, or abandoned because the
    // window was closed.
    enum class WorkEnd { Finished, Stopped, Closed };

    // Runs a listing (`listing`) or a save: the busy cursor, input held off, the progress strip
    // shown as the work goes and hidden at its end.
    WorkEnd runWork(bool listing, const std::function<void()>& work);

    // During the work, when the pace says so: the progress (and for a listing the lines found so
    // far) when due, then the window system's events. Throws to end the work once the window has
    // been closed or Escape pressed.
    void keepAnswering(bool listing, double share, std::size_t lines);

    // The share of the listed range done: up to the last line found.
    double listingShare() const;

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QLabel* Label3;
    QLineEdit* Text2;
    ResultListView* List1;
    QPushButton* Command1;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    PictureBox* Picture1;
    ResultListModel* results_;
    ProgressStrip* progress_;
    ResultListMenu* listMenu_;
    ListingPace pace_;
    prime::Range listed_{0, 1};
    bool working_ = false;
    bool closeRequested_ = false;
    bool stopRequested_ = false;
    // Set at the end of the work when a screen reader pressed «معالجة» during it: the press
    // clicks the button a moment later (QAbstractButton::animateClick), and that click is the
    // press made during the work, which starts nothing.
    bool pressPending_ = false;
};
