/*
 * Claims the application id on the session bus or, when another process holds it, calls Activate
 * there and waits for the answer. One class plays both ends: handOver() is the caller and
 * handleMessage() the receiver, which reads the launcher's id and token and queues bringForward().
 * serve() has to supply the window first; until then requests are answered but bring nothing
 * forward.
 */
#include "window/running_instance.h"

#include <cstdio>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QMetaObject>
#include <QVariantMap>
#include <QWidget>

#include "window/x11_connection.h"

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");

}  // namespace

// An id of org.example.App gives the path /org/example/App. replace() changes the string in place,
// hence the copy of the constant appId.
RunningInstance::RunningInstance(const QString& appId, QObject* parent)
    : QDBusVirtualObject(parent),
      appId_(appId),
      path_(QLatin1Char('/') + QString(appId).replace(QLatin1Char('.'), QLatin1Char('/'))) {}

bool RunningInstance::handOver(const QByteArray& startupId, const QByteArray& activationToken) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // The object answers before the name is taken, so that a start that finds the name owned
    // always finds the object behind it.
    bus.registerVirtualObject(path_, this);
    // Without queueing, a name already taken is reported at once, and this start does not inherit
    // it later. Refusing replacement keeps a later start from taking the name away from this one.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        bus.interface()->registerService(appId_, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // A failed registration call is treated like being first: the caller gets false and goes on to
    // open its own window.
    if (!taken.isValid() || taken.value() == QDBusConnectionInterface::ServiceRegistered) {
        return false;
    }
    // Another process owns the name, so this start withdraws its own object before calling the
    // owner's.
    bus.unregisterObject(path_);
    QVariantMap platformData;
    // Empty values are left out of the map; the receiver's lookup of a missing key gives an empty
    // byte array just the same.
    if (!startupId.isEmpty()) {
        platformData.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startupId));
    }
    if (!activationToken.isEmpty()) {
        platformData.insert(QStringLiteral("activation-token"), QString::fromUtf8(activationToken));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(appId_, path_, kInterface, QStringLiteral("Activate"));
    call << platformData;
    // Blocks this thread for at most kAnswerMilliseconds. An error reply and a timeout both end in
    // false, so the person still gets a window.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    std::fprintf(stderr, "%s: the running window did not answer (%s); opening another\n",
                 qUtf8Printable(QCoreApplication::applicationName()),
                 qUtf8Printable(reply.errorMessage()));
    return false;
}

void RunningInstance::serve(QWidget& window) {
    // Held by a QPointer and not owned: it turns null by itself when the window is destroyed.
    window_ = &window;
}

bool RunningInstance::handleMessage(const QDBusMessage& message,
                                    const QDBusConnection& connection) {
    const QString member = message.member();
    // Returning false leaves the message unhandled, and QtDBus then answers the caller with an
    // error.
    if (message.interface() != kInterface ||
        (member != QLatin1String("Activate") && member != QLatin1String("Open") &&
         member != QLatin1String("ActivateAction"))) {
        return false;
    }
    // The platform data comes last in each of the three calls.
    QVariantMap platformData;
    const QList<QVariant> arguments = message.arguments();
    // A map from the bus arrives still packed in a QDBusArgument and has to be unpacked by the
    // cast. A call without arguments, or with a last one of another kind, leaves the map empty,
    // and the window is still brought forward.
    if (!arguments.isEmpty() && arguments.last().canConvert<QDBusArgument>()) {
        platformData = qdbus_cast<QVariantMap>(arguments.last().value<QDBusArgument>());
    }
    const QByteArray startupId =
        platformData.value(QStringLiteral("desktop-startup-id")).toString().toUtf8();
    const QByteArray token =
        platformData.value(QStringLiteral("activation-token")).toString().toUtf8();
    // The window is the main thread's.
    QMetaObject::invokeMethod(
        this, [this, startupId, token] { bringForward(startupId, token); }, Qt::QueuedConnection);
    // The answer does not wait for the window: it says that the request was taken, not that the
    // window is in front.
    connection.send(message.createReply());
    return true;
}

QString RunningInstance::introspect(const QString& /*path*/) const {
    // Describes the calls to those who inspect the object; the names must stay in step with those
    // that handleMessage() accepts, and the platform data must stay last.
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Application\">"
        "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
        "</method>"
        "<method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
        "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "</interface>");
}

void RunningInstance::bringForward(const QByteArray& startupId, const QByteArray& activationToken) {
    // A queued request can run before serve() was called or after the window is gone.
    if (window_.isNull()) {
        return;
    }
    if (window_->isMinimized()) {
        window_->showNormal();
    } else {
        window_->show();
    }
    window_->raise();
    // On X11 only the startup id is used and the token is ignored; on the other path it is the
    // reverse.
    if (X11Connection::current() != nullptr) {
        X11Connection::bringForward(*window_, startupId);
        return;
    }
    // Qt's Wayland platform activates the window with the token that XDG_ACTIVATION_TOKEN holds
    // when the window asks for the focus, as the compositor requires of a client that has none.
    if (!activationToken.isEmpty()) {
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    }
    window_->activateWindow();
}
