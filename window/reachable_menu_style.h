// The style of a menu whose greyed items are reached by the arrow keys like the others, so that a
// screen reader reads them as they become active, with the reason an item's text gives for it
// being off; they still cannot be chosen. Otherwise the application's style, drawn as it is.
#pragma once

#include <QProxyStyle>

class ReachableMenuStyle : public QProxyStyle {
    Q_OBJECT

  public:
    // A proxy of a new instance of the application's style, owned by `parent`.
    explicit ReachableMenuStyle(QObject* parent);

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
