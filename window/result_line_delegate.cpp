#include "window/result_line_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// The ink of all ten digits, relative to the baseline: every line of the list is made of them.
QRect digitsInk(const QFontMetrics& metrics) {
    return metrics.tightBoundingRect(QStringLiteral("0123456789"));
}

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

}  // namespace

ResultLineDelegate::ResultLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ResultLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QSize styled = QStyledItemDelegate::sizeHint(option, index);
    return {styled.width(), digitsInk(opt.fontMetrics).height() + 2 * kMargin};
}

void ResultLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = styleOf(opt);
    // The style lays the row out for its text: styles that fit the text area (and the
    // selection) to the text would give an empty text no room at all. So the style is given
    // the text, in a transparent pen, and paints everything of the row but the text's ink, which
    // is drawn below with its own baseline.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    QStyleOptionViewItem background = opt;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        background.palette.setColor(group, QPalette::Text, Qt::transparent);
        background.palette.setColor(group, QPalette::HighlightedText, Qt::transparent);
    }
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, opt.widget);

    const QFontMetrics& metrics = opt.fontMetrics;
    const QRect ink = digitsInk(metrics);
    // The baseline that puts the digits' ink in the middle of the row.
    const int baseline = opt.rect.top() + (opt.rect.height() - ink.height()) / 2 - ink.top();
    const QRect lineBox(textRect.left(), baseline - metrics.ascent(), textRect.width(),
                        metrics.height());
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask;

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const QPalette::ColorRole role =
        (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;

    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, role));
    painter->drawText(lineBox, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine),
                      opt.text);
    painter->restore();
}
