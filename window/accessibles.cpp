#include "window/accessibles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QString>

#include "window/current_line_focus.h"
#include "window/entry_box.h"
#include "window/entry_box_accessible.h"
#include "window/frm.h"
#include "window/picture_box.h"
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
    if (className == QLatin1String(EntryBox::staticMetaObject.className())) {
        if (auto* box = qobject_cast<EntryBox*>(object)) {
            return makeEntryBoxAccessible(box);
        }
    }
    // The top-level window: a frame, named by its title, as a screen reader expects an
    // application's main window to be (a plain widget would be a filler, the role of a mere
    // grouping inside a window).
    if (className == QLatin1String(frm::staticMetaObject.className())) {
        if (auto* form = qobject_cast<frm*>(object)) {
            return new QAccessibleWidget(form, QAccessible::Window);
        }
    }
    // An image, named by the widget's accessible name: what the picture shows.
    if (className == QLatin1String(PictureBox::staticMetaObject.className())) {
        if (auto* box = qobject_cast<PictureBox*>(object)) {
            return new QAccessibleWidget(box, QAccessible::Graphic);
        }
    }
    return nullptr;
}

}  // namespace

void installAccessibles() {
    static const bool installed = [] {
        QAccessible::installFactory(&windowAccessibleFactory);
        new CurrentLineFocus(qApp);
        return true;
    }();
    static_cast<void>(installed);
}
