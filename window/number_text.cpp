#include "window/number_text.h"

QString NumberText::of(qulonglong number) {
    return QString::number(number);
}
