// The result list's (List1's) context menu, in Arabic like the entry boxes' menus: «نسخ» copies
// the current line, «نسخ الكل» every line, and «حفظ…» asks for a file in the standard file
// dialog and has the window save every line into it (saveRequested). «نسخ» copies the current
// line's digits, selected or not, as Ctrl+C does, and shows Ctrl+C beside it; «نسخ الكل» the
// lines as a save writes them, each line's digits and '\n'. An empty list's menu says so in an
// item of its own, below the greyed ones.
//
// «نسخ الكل» is offered up to kCopyAllLimit lines. The clipboard holds its text in memory, as
// UTF-16 in the program and again in whichever program pastes it, and an X11 client hands it
// over in pieces from its event loop; above the limit the item says why it is not there and
// points to «حفظ…», which streams the lines into a file.
//
// Greyed items are reached by the arrow keys like the others (ReachableMenuStyle), so that a
// screen reader reads why «نسخ الكل» is off. Opened from the keyboard, the menu is placed as the
// right button's would be (keyboard_menu_placement.h) and its first item that can be chosen is
// active, or the first one that tells why none can: a screen reader speaks a menu only from its
// active item.
//
// A name typed without a suffix while the text files' filter is chosen gets ".txt". The question
// whether to replace a file that is there already is this program's own message box, asked once
// the file dialog has closed, of the file with its suffix.
#pragma once

#include <cstddef>

#include <QMenu>

class QAction;
class QAbstractItemView;
class QFileDialog;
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

    // Sets what each item offers for the lines as they are, then shows the menu at `globalPos`:
    // there, for the mouse, or placed from there as the mouse's would be, with an item active,
    // for the keyboard.
    void popupAt(const QPoint& globalPos, bool fromKeyboard = false);

    // The item an empty list's menu holds.
    static QString emptyListText();

    // The file a save goes into for `chosen`, the name taken from the file dialog: with ".txt"
    // added when `textFilter` (the text files' filter was chosen) and the name has no suffix.
    static QString withTextSuffix(const QString& chosen, bool textFilter);

  signals:
    // The person chose a file for «حفظ…»; the window saves the lines into it.
    void saveRequested(const QString& path);

  private:
    void updateItems();
    void copyCurrent();
    void copyAll();
    void askFileAndSave();
    // Keeps the patterns of the file dialog's filters left to right in its file-type box.
    static void isolateFilterPatterns(QFileDialog& dialog);

    QAbstractItemView& view_;
    const ResultListModel& lines_;
    QAction* copy_;
    QAction* copyAll_;
    QAction* save_;
    QAction* empty_;
};
