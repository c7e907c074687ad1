// One window per session: a second start brings the running window forward instead of opening
// another, the freedesktop way. The first start owns the application id's name on the session
// bus and answers org.freedesktop.Application there, as a desktop that launches the entry by
// D-Bus activation (DBusActivatable) calls it; a second start finds the name taken, calls
// Activate on its owner with the launcher's startup id or activation token, and ends with
// status 0. Without a session bus, or with an owner that does not answer, each start opens its
// own window, as it would without this.
#pragma once

#include <QByteArray>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QString>

class QWidget;

class RunningInstance : public QDBusVirtualObject {
    Q_OBJECT

  public:
    // `appId` is the desktop entry's id, a well-known bus name; its object path is the name with
    // '/' for '.'.
    explicit RunningInstance(const QString& appId, QObject* parent = nullptr);

    // Takes the name for this start, or else asks the start that holds it to bring its window
    // forward: true when that start answered, and this one has nothing more to do. `startupId`
    // and `activationToken` are the launcher's (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN).
    bool handOver(const QByteArray& startupId, const QByteArray& activationToken);

    // The window that a later start brings forward.
    void serve(QWidget& window);

    // How long a second start waits for the first one's answer.
    static constexpr int kAnswerMilliseconds = 5000;

    // org.freedesktop.Application: Activate, and Open and ActivateAction, which do the same (the
    // program opens no files and has no actions). Their platform data may carry
    // "desktop-startup-id" (X11) and "activation-token" (Wayland).
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  private:
    void bringForward(const QByteArray& startupId, const QByteArray& activationToken);

    QString appId_;
    QString path_;
    QPointer<QWidget> window_;
};
