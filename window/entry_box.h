// An entry box of the range (Text1, Text2): a QLineEdit that keeps what is typed or pasted whole
// or refuses it whole, and shows its whole text in a smaller size when it is too wide for the
// box at the box's own: the boxes keep the form's rectangles, where ten digits of the form's
// face at its size do not fit, and a number shown in part reads as another number. Sizes go
// down to kSmallestPixelSize; a text too wide even there shows at that size in part, and whole
// as the box's tooltip, a text of more than 100 characters by its two ends.
//
// QLineEdit draws its whole text each time the caret blinks, at about 1.5 µs a character under
// X here (Amiri at 24 px, AMD EPYC, Zen 4): 10^6 characters stop the event loop for 1.5 s at
// every blink, 10^5 for 140 ms. A box holds at most kMaxLength characters, 40,000, where a
// blink costs about 60 ms, and a number written with leading zeros, up to that length, is still
// kept whole and read as the number it is.
// What would make the text longer is refused whole, with the toolkit's beep and a note at the
// box that says why (a tooltip, which screen readers read as it shows), and the box is left as
// it was: QLineEdit's own maximum length would cut a paste short instead, and a number cut
// short reads as another number. A paste is measured before it goes in, so that a refused one
// costs no more than reading the clipboard. A drag that would overflow the box is refused as it
// enters and while it moves over the box, not only when dropped: a source that sees its drag
// accepted until the drop would take a move as done and delete its text.
#pragma once

#include <QLineEdit>

class QDragEnterEvent;
class QDragMoveEvent;
class QMimeData;
class QStyleOptionFrame;

class EntryBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit EntryBox(QWidget* parent = nullptr);

    // The longest text a box holds.
    static constexpr int kMaxLength = 40'000;

    // The note shown at the box when a text is refused.
    static QString refusalNote();

    // The smallest size, in pixels, that a text too wide for the box is shown at.
    static constexpr int kSmallestPixelSize = 12;

  protected:
    // Some styles (adwaita-qt's four) draw a line edit flat, without its frame, when the box is
    // lower than a line of its font and the frame around it: this box's rectangle and font are
    // fixed, and a Naskh face's line is much taller than the ink of what the box holds (Amiri at
    // 24 px: a line of 42 px in a box of 41). The style is given the metrics of the same face at
    // the largest size whose line fits inside the frame, so that it draws the frame; the text is
    // still drawn in the box's own font, centred in the box.
    void initStyleOption(QStyleOptionFrame* option) const override;

    // Tab selects the whole text, as in any line edit, but only once the box's focus has been
    // announced to assistive technology: Qt announces a widget's focus after its focus-in
    // handler, where QLineEdit selects, and a screen reader hearing of the selection first
    // reads the text twice.
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Qt's standard menu, its Paste measured as the keys' paste is; from the keyboard (the menu
    // key, Shift+F10) placed as the right button's would be (keyboard_menu_placement.h).
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Whether the text would still fit with `insertion` added, in place of the selection if
    // `replacingSelection`; when it would not, tells so through inputRejected(), which beeps and
    // shows the note.
    bool admits(const QString& insertion, bool replacingSelection);
    bool admits(qsizetype insertionLength, bool replacingSelection);
    // Whether the drag that `event` brings may drop here.
    bool admitsDrop(const QDropEvent& event);
    // Shows the note at the box: under it, its right end at the box's right edge, where a
    // right-to-left reader starts, and wrapped onto more lines where the window is too narrow
    // on the box's left for it on one.
    void showRefusal();
    // Pastes the clipboard as QLineEdit::paste() does, or refuses it whole.
    void pasteWhole();
    // Gives the box the largest size of its font, down to kSmallestPixelSize, at which its
    // whole text fits, then its tooltip: the whole text when the box shows only part of it.
    void fitText();
    // Whether `shown` fits whole between the box's text margins in `font`, as QLineEdit lays it
    // out: its advance and one pixel for the caret, inside 2 px on either side.
    bool fitsWhole(const QString& shown, const QFont& font) const;
    void updateToolTip();

    // The font the box was given, at the size its texts are shown at whenever they fit.
    QFont boxFont_;
    // Whether the font is being changed by fitText(), rather than given to the box.
    bool fittingFont_ = false;

    // Whether the drag now over the box was refused as it entered: the text it carries is
    // measured once, since reading it may ask another program for it.
    bool dragRefused_ = false;
};
