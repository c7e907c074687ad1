// What assistive technology reads of an entry box (Text1, Text2): an editable text, named like
// the widget (frm names each box after the label before it), with the Text and EditableText
// interfaces over the box's text, as Qt's own accessible of a QLineEdit offers them, but for
// two things a screen reader stumbles on there:
//
// - Attribute runs. A box's whole text is one run, whose one attribute is its language, Arabic
//   (a number in the box is read as an Arabic number, whatever the session's locale). Qt 6.4
//   answers an empty run at the offset asked, (0, 0), (1, 1), ...; Orca joins those into a
//   selection one character short and reads the text a second time without its last character.
// - The description. QAccessibleWidget gives the tooltip when there is no description, and a
//   box shows its whole number as its tooltip when it is too narrow for it: a screen reader
//   then reads the number a third time. The description here is the accessible description
//   alone; the name and the text already carry the number.
#pragma once

class QAccessibleInterface;
class QLineEdit;

// The accessible described above, for `box`; Qt owns it. The window's accessible factory
// (window/accessibles.h) is the one caller.
QAccessibleInterface* makeEntryBoxAccessible(QLineEdit* box);
