#include "window/lines_found_notice.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLocale>
#include <QPointer>

namespace {

// The notification: role notification, named by its text, a child of the window that it
// speaks for though not among the window's children (it is nowhere on screen).
class NoticeAccessible : public QAccessibleInterface {
  public:
    explicit NoticeAccessible(QWidget* window) : window_(window) {}

    void setMessage(const QString& message) { message_ = message; }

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

void LinesFoundNotice::announce(QAbstractItemView& list) {
    const int lines = list.model() != nullptr ? list.model()->rowCount(list.rootIndex()) : 0;
    if (lines > 0) {
        tell(list, text(lines));
    }
}

void LinesFoundNotice::tell(QAbstractItemView& list, const QString& message) {
    if (!QAccessible::isActive()) {
        return;
    }
    auto* notice = list.findChild<LinesFoundNotice*>(QString(), Qt::FindDirectChildrenOnly);
    if (notice == nullptr) {
        notice = new LinesFoundNotice(list);
    }
    notice->show(message);
}

QString LinesFoundNotice::text(int lines) {
    const QString count = QLocale(QLocale::Arabic, QLocale::Egypt).toString(lines);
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

LinesFoundNotice::LinesFoundNotice(QAbstractItemView& list)
    : QObject(&list),
      id_(QAccessible::registerAccessibleInterface(new NoticeAccessible(list.window()))) {}

LinesFoundNotice::~LinesFoundNotice() {
    QAccessible::deleteAccessibleInterface(id_);
}

void LinesFoundNotice::show(const QString& text) {
    auto* notice = static_cast<NoticeAccessible*>(QAccessible::accessibleInterface(id_));
    notice->setMessage(text);
    QAccessibleEvent event(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}
