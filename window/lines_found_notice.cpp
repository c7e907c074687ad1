#include "window/lines_found_notice.h"

#include <QAbstractItemView>

#include "window/number_text.h"
#include "window/spoken_notice.h"

void LinesFoundNotice::announce(QAbstractItemView& list) {
    const int lines = list.model() != nullptr ? list.model()->rowCount(list.rootIndex()) : 0;
    if (lines > 0) {
        SpokenNotice::tell(list, text(lines));
    }
}

QString LinesFoundNotice::text(int lines) {
    const QString count = NumberText::of(static_cast<qulonglong>(lines));
    // The noun after a number: dual and singular have words of their own; 3 to 10 take the
    // plural; 11 to 99 the singular accusative; and from 100 on, the form of the number's last
    // two digits, the singular genitive where they are 00, 01 or 02.
    switch (lines) {
        case 1:
            return QStringLiteral("عدد واحد");
        case 2:
            return QStringLiteral("عددان");
        default:
            break;
    }
    const int lastTwo = lines % 100;
    if (lastTwo >= 3 && lastTwo <= 10) {
        return count + QStringLiteral(" أعداد");
    }
    if (lastTwo >= 11) {
        return count + QStringLiteral(" عددًا");
    }
    return count + QStringLiteral(" عدد");
}
