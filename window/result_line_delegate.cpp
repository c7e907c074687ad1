#include "window/result_line_delegate.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// The contrast aimed at for a selected line's text against its highlight: WCAG's least for
// text, 4.5:1, and a margin for the styles that shade a highlight lighter towards its edges.
constexpr double kAimedContrast = 5.0;

// WCAG's relative luminance of a colour, 0 to 1.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `highlight`, darkened (or lightened, under a dark text) until `text` reads on it at
// kAimedContrast: Qt's styles and adwaita-qt's light ones give white text a blue that
// reaches 3.5 to 3.8:1.
QColor readableUnder(const QColor& text, QColor highlight) {
    const bool darken = luminance(text) > luminance(highlight);
    constexpr int kSteps = 40;
    for (int step = 0; step < kSteps && contrast(text, highlight) < kAimedContrast; ++step) {
        highlight = darken ? highlight.darker(105) : highlight.lighter(105);
    }
    return highlight;
}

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
        if (group != QPalette::Disabled) {
            background.palette.setColor(
                group, QPalette::Highlight,
                readableUnder(opt.palette.color(QPalette::Active, QPalette::HighlightedText),
                              opt.palette.color(group, QPalette::Highlight)));
        }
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

    // A view out of focus, or in a window in the background, is drawn by the style in the
    // inactive group, whose text colour some styles (adwaita-qt's) take from the disabled one.
    // The lines are what the window shows; List1 lacks the focus right after every click, where
    // they must not look disabled. They keep the active text colour; the row behind them is the
    // style's own, and every style shipped gives the highlight the same colour in both groups.
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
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
