// Tells assistive technology of the current line each time a list takes the focus.
//
// A widget that takes the focus is announced by QWidget::setFocus after its focus-in handler has
// run, and an item view's focus-in handler announces its current line itself: a screen reader
// hears the line and then the list, and ends on the list, whose current line it then cannot
// find (Orca looks for the focused descendant, and its search stops at the focused list). Once
// the list's own announcement is out, this announces the current line again, so that the
// focus ends on it, with the list as its context, on the first entry and on every return.
#pragma once

#include <QObject>

class QWidget;

class CurrentLineFocus : public QObject {
    Q_OBJECT

  public:
    // Follows the application's focus from now on, until `parent` goes.
    explicit CurrentLineFocus(QObject* parent);

  private:
    // Announces the current line of `widget` if it is a list that still has the focus.
    static void announceCurrentLine(QWidget* widget);
};
