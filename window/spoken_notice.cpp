/*
 * Has assistive technology speak a text that is shown nowhere: an accessible object without a
 * widget takes the text as its name and is then announced as just shown. tell() keeps one
 * SpokenNotice as a direct child of each control and reuses it, so the accessible is registered
 * once and released with the control.
 */
#include "window/spoken_notice.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace {

// The notification: role notification, named by its text, a child of the window that it speaks
// for though not among the window's children (it is nowhere on screen).
class NotificationAccessible : public QAccessibleInterface {
  public:
    explicit NotificationAccessible(QWidget* window) : window_(window) {}

    void setMessage(const QString& message) { message_ = message; }

    // The QPointer turns null when the window is destroyed, which makes this accessible report
    // itself invalid instead of reaching a dead widget.
    bool isValid() const override { return window_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return window_ != nullptr ? window_->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(window_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? message_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

  private:
    QPointer<QWidget> window_;
    QString message_;
};

}  // namespace

void SpokenNotice::tell(QWidget& control, const QString& text) {
    if (!QAccessible::isActive()) {
        return;
    }
    // Only direct children are searched, so a notice that belongs to a nested control is not taken
    // for this one's.
    auto* notice = control.findChild<SpokenNotice*>(QString(), Qt::FindDirectChildrenOnly);
    if (notice == nullptr) {
        notice = new SpokenNotice(control);
    }
    notice->show(text);
}

SpokenNotice::SpokenNotice(QWidget& control)
    : QObject(&control),
      id_(QAccessible::registerAccessibleInterface(new NotificationAccessible(control.window()))) {}

SpokenNotice::~SpokenNotice() {
    // No QObject stands behind the accessible, so none can release it by being destroyed; the id
    // must be given back here.
    QAccessible::deleteAccessibleInterface(id_);
}

void SpokenNotice::show(const QString& text) {
    // The cast holds because id_ is only ever set from the NotificationAccessible registered in
    // the constructor.
    auto* notice = static_cast<NotificationAccessible*>(QAccessible::accessibleInterface(id_));
    // The text must be in place before the event goes out, since a listener may ask for the name
    // while handling it.
    notice->setMessage(text);
    QAccessibleEvent event(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}
