/*
 * Removes mnemonic marks from drawn text by two routes. Controls whose text travels in a style
 * option get a stripped copy of that option through drawWithout(), while text passed directly to
 * drawItemText() is left as it is and drawn with a flag that hides the mark. Elements not listed,
 * and options of an unexpected type, go to the base style unchanged. The widgets' own texts are
 * never altered.
 */
#include "window/hidden_mnemonic_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Draws `element` or `control` through `draw` with a copy of `option` whose text has no
// mnemonic marks, when the option is of type T.
template <class T, class Draw>
bool drawWithout(const QStyleOption* option, Draw draw) {
    // The cast gives null for a null option or one of another type; nothing has been drawn then,
    // and the false result tells the caller to draw with the original.
    const auto* typed = qstyleoption_cast<const T*>(option);
    if (typed == nullptr) {
        return false;
    }
    // The option is const and belongs to the caller, so the text is changed in a copy that lives
    // only for the draw call.
    T copy = *typed;
    copy.text = HiddenMnemonicStyle::withoutMnemonics(copy.text);
    draw(&copy);
    return true;
}

}  // namespace

HiddenMnemonicStyle::HiddenMnemonicStyle(const QString& key) : QProxyStyle(key) {}

void HiddenMnemonicStyle::install() {
    QStyle* current = QApplication::style();
    if (qobject_cast<HiddenMnemonicStyle*>(current) != nullptr) {
        return;
    }
    const QString name = current->name();
    // QProxyStyle falls back to another base style when the factory doesn't know the key, which
    // would change the whole look.
    if (!QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
        return;
    }
    // The application takes ownership of the new style and may delete the old one, so `current`
    // must not be used after this call.
    QApplication::setStyle(new HiddenMnemonicStyle(name));
}

QString HiddenMnemonicStyle::withoutMnemonics(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                // Both characters are consumed together, so "&&&x" becomes "&&x"; a lone '&' at
                // the end of the text is dropped.
                plain += QStringLiteral("&&");
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

int HiddenMnemonicStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                   const QWidget* widget, QStyleHintReturn* returnData) const {
    if (hint == SH_UnderlineShortcut) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void HiddenMnemonicStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                       const QPalette& palette, bool enabled, const QString& text,
                                       QPalette::ColorRole textRole) const {
    // Only a text drawn with its mnemonic has one: any other keeps a '&' as the character it is.
    const int shown = (flags & Qt::TextShowMnemonic) != 0 ? flags | Qt::TextHideMnemonic : flags;
    QProxyStyle::drawItemText(painter, rect, shown, palette, enabled, text, textRole);
}

void HiddenMnemonicStyle::drawControl(ControlElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
    const auto draw = [&](const QStyleOption* plain) {
        // Names the base class explicitly, since an unqualified call would recurse into this
        // override.
        QProxyStyle::drawControl(element, plain, painter, widget);
    };
    bool drawn = false;
    switch (element) {
        case CE_MenuItem:
        case CE_MenuBarItem:
            drawn = drawWithout<QStyleOptionMenuItem>(option, draw);
            break;
        case CE_PushButton:
        // A base style may draw the label as a separate element, so a text can be stripped twice;
        // the second pass changes nothing.
        case CE_PushButtonLabel:
        case CE_CheckBox:
        case CE_CheckBoxLabel:
        case CE_RadioButton:
        case CE_RadioButtonLabel:
            drawn = drawWithout<QStyleOptionButton>(option, draw);
            break;
        case CE_ToolButtonLabel:
            drawn = drawWithout<QStyleOptionToolButton>(option, draw);
            break;
        case CE_TabBarTab:
        case CE_TabBarTabLabel:
            drawn = drawWithout<QStyleOptionTab>(option, draw);
            break;
        default:
            break;
    }
    if (!drawn) {
        draw(option);
    }
}

void HiddenMnemonicStyle::drawComplexControl(ComplexControl control,
                                             const QStyleOptionComplex* option, QPainter* painter,
                                             const QWidget* widget) const {
    const auto draw = [&](const QStyleOption* plain) {
        // The helper's lambda takes a plain QStyleOption, so the complex type the base call needs
        // is recovered here.
        QProxyStyle::drawComplexControl(
            control, qstyleoption_cast<const QStyleOptionComplex*>(plain), painter, widget);
    };
    bool drawn = false;
    if (control == CC_ToolButton) {
        drawn = drawWithout<QStyleOptionToolButton>(option, draw);
    } else if (control == CC_GroupBox) {
        drawn = drawWithout<QStyleOptionGroupBox>(option, draw);
    }
    if (!drawn) {
        draw(option);
    }
}
