// The main window, frm: the program's only window. A fixed-size, right-to-left form with a
// heading, the two entry boxes of the range, the Process button, the result list with its
// heading, a note on the range rules, an edition label and a banner picture.
#pragma once

#include <string>

#include <QWidget>

#include "window/listing_pace.h"
#include "window/process_command.h"

class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;
class ResultListModel;
class ResultListView;

// A plain widget rather than a QDialog: a QDialog would run a default button on Enter and close
// on Escape, and here both keys do nothing. Its window is of dialog type all the same (see the
// constructor).
class frm : public QWidget, public ProcessForm {
    Q_OBJECT

  public:
    explicit frm(QWidget* parent = nullptr);
    ~frm() override;

    std::string startText() const override;
    std::string endText() const override;
    void clearList() override;
    void appendLine(prime::ItemText line) override;

  private:
    // Runs the Process command; bound to Command1's click, the one event handled here.
    void Command1_Click();

    // While the command lists: has the list show the lines found so far, and the window system
    // what the window holds.
    void showLinesFoundSoFar();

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
    ListingPace pace_;
};
