// The result list's (List1's) context menu, in Arabic like the entry boxes' menus: «نسخ» copies
// the selected line, «نسخ الكل» every line, and «حفظ…» asks for a file in the standard file
// dialog and has the window save every line into it (saveRequested). «نسخ» copies the line's
// digits, as Ctrl+C does; «نسخ الكل» the lines as a save writes them, each line's digits and
// '\n'.
//
// «نسخ الكل» is offered up to kCopyAllLimit lines. The clipboard holds its text in memory, as
// UTF-16 in the program and again in whichever program pastes it, and an X11 client hands it
// over in pieces from its event loop; above the limit the item says why it is not there and
// points to «حفظ…», which streams the lines into a file.
#pragma once

#include <cstddef>

#include <QMenu>

class QAction;
class QAbstractItemView;
class ResultListModel;

class ResultListMenu : public QMenu {
    Q_OBJECT

  public:
    // Lines that «نسخ الكل» copies at most. Measured under Xvfb (AMD EPYC, Zen 4): 10^6 lines,
    // 11 MB of text, are made and handed to the clipboard in 0.03 s, read by `xclip -o` in
    // 0.08 s, and cost 40 MB while they are held; 10^7 lines stop the window for 0.3 s, keep its
    // event loop waiting up to 80 ms at a time while another program reads them, and cost 440 MB,
    // and the program that pastes them holds as much again.
    static constexpr std::size_t kCopyAllLimit = 1'000'000;

    ResultListMenu(QAbstractItemView& view, const ResultListModel& lines);

    // Sets what each item offers for the lines as they are, then shows the menu at `globalPos`.
    void popupAt(const QPoint& globalPos);

  signals:
    // The person chose a file for «حفظ…»; the window saves the lines into it.
    void saveRequested(const QString& path);

  private:
    void copySelected();
    void copyAll();
    void askFileAndSave();

    QAbstractItemView& view_;
    const ResultListModel& lines_;
    QAction* copy_;
    QAction* copyAll_;
    QAction* save_;
};
