/*
 * Shows error and notice texts in a modal box and turns exceptions from event handlers into error
 * boxes. Both kinds of box go through showBox, which calls the function set by setErrorBoxDouble
 * instead, if there is one. guarded reports through showErrorBox, so its texts get the full stop
 * too.
 */
#include "platform/desktop/errorbox.h"

#include "platform/io/error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <new>

namespace zendrilo {

namespace {
ErrorBoxDouble& handlerSlot() {
    static ErrorBoxDouble handler;
    return handler;
}
} // namespace

QString errorBoxText(const QString& message) {
    // Compares character codes: "7" (0x37) lies above "." (0x2E), ")" (0x29) below it.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

namespace {
void showBox(QMessageBox::Icon icon, const QString& text) {
    if (const ErrorBoxDouble& handler = handlerSlot()) {
        handler(text);
        return;
    }
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok);
    // Some styles put a tick on dialog buttons; the box's OK is plain text.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
} // namespace

void showErrorBox(const QString& message) {
    showBox(QMessageBox::Critical, errorBoxText(message));
}

void showNoticeBox(const QString& text) {
    showBox(QMessageBox::NoIcon, text);
}

void setErrorBoxDouble(ErrorBoxDouble handler) {
    handlerSlot() = std::move(handler);
}

void guarded(const std::function<void()>& handler) {
    // bad_alloc is caught ahead of its base std::exception, because the first matching clause
    // wins.
    try {
        handler();
    } catch (const PlatformError& error) {
        showErrorBox(error.message());
    } catch (const std::bad_alloc&) {
        showErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace zendrilo
