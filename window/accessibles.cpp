#include "window/accessibles.h"

#include <QAccessible>
#include <QString>

#include "window/result_list_accessible.h"
#include "window/result_list_view.h"

namespace {

// Each of the window's classes that has an accessible of its own, by its class name, which is
// what Qt asks the factory with (the most derived class first, then each base in turn).
QAccessibleInterface* windowAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ResultListView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<ResultListView*>(object)) {
            return makeResultListAccessible(view);
        }
    }
    return nullptr;
}

}  // namespace

void installAccessibles() {
    static const bool installed = [] {
        QAccessible::installFactory(&windowAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}
