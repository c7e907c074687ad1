// Draws the lines of the result list: rows as tall as the digits' ink plus a small margin,
// rather than as tall as the font's line box, with the digits centred in them. Naskh faces
// have tall line boxes (marks above and below the letters), and digits use little of them; a
// row of line-box height would fit only four lines in the list.
#pragma once

#include <QStyledItemDelegate>

class ResultLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit ResultLineDelegate(QObject* parent = nullptr);

    // The height of a row: the ink of the digits 0-9 in the option's font, and kMargin above
    // and below it. The width is the text's advance plus the style's text margins.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The style's row background (selection, focus) as usual, then the text with its digits'
    // ink centred in the row and aligned as the option says (to the right in a right-to-left
    // list), in the active group's colour whether or not the view has the focus.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Blank pixels above and below the digits' ink in each row.
    static constexpr int kMargin = 3;
};
