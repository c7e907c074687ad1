// The application's style with the mnemonic underline left out of every text it draws. The
// window's texts, and Qt's own Arabic texts of its menus and dialogs («&تراجع», «ا&حفظ»), are
// Arabic, whose letters join: an underlined letter is shaped apart from its neighbours, and
// the word comes apart around it. The texts keep their '&', so Alt and a menu's letter keys
// still reach what they name; only the underline that shows the letter is gone.
//
// Qt's own styles leave the underline out when SH_UnderlineShortcut is 0, but adwaita-qt's
// draw it on their own whenever Alt is held, so the texts of buttons and menu items are given
// to the style without their mnemonic marks, and every other text drawn with its mnemonic is
// drawn with Qt::TextHideMnemonic.
#pragma once

#include <QProxyStyle>

class HiddenMnemonicStyle : public QProxyStyle {
    Q_OBJECT

  public:
    // Over a new instance of the style named `key` (QStyleFactory's names).
    explicit HiddenMnemonicStyle(const QString& key);

    // Makes the application's style one of these, over the style it has now (the one chosen by
    // -style, QT_STYLE_OVERRIDE or the desktop); nothing when it already is, or when that style
    // cannot be made again by its name.
    static void install();

    // `text` without its mnemonic marks: "&x" reads "x", and "&&", a literal '&', is kept, as
    // every drawing of a text with or without mnemonics reads it as one '&'.
    static QString withoutMnemonics(const QString& text);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};
