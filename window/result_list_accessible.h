// What assistive technology reads of the result list (List1): a list whose children are its
// lines, each a list item named by its digits, with the Table interface over them, as Qt's own
// list views offer it. An empty list is described as empty («فارغة»).
//
// ResultListView keeps nothing per row, and its accessible keeps to that: the count and any one
// line are answered from the model in constant time, and a line's accessible object is made
// only when a client asks for that line. Those objects are kept, by row, so that a client asking
// twice gets the same one, and are released as soon as the rows they stand for change.
#pragma once

class QAccessibleInterface;
class ResultListView;

// The accessible described above, for `view`; Qt owns it. The window's accessible factory
// (window/accessibles.h) is the one caller.
QAccessibleInterface* makeResultListAccessible(ResultListView* view);
