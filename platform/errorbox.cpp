/*
 * Turns exceptions from a piece of work into error messages for the user. guarded() hands the text
 * to showErrorBox(), which completes it. An installed handler then takes it; otherwise a modal box
 * blocks until it is closed.
 */
#include "platform/errorbox.h"

#include "platform/error.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

namespace zendrilo {

namespace {
ErrorBoxHandler& handlerSlot() {
    static ErrorBoxHandler handler;
    return handler;
}
} // namespace

QString errorBoxText(const QString& message) {
    // Compares character codes: "Disk full" gains a full stop, while "Failed!" and "Done." stay as
    // they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message) {
    const QString text = errorBoxText(message);
    if (const ErrorBoxHandler& handler = handlerSlot()) {
        handler(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void setErrorBoxHandler(ErrorBoxHandler handler) {
    handlerSlot() = std::move(handler);
}

// std::bad_alloc is itself a std::exception, so its clause must come before the general one.
// Anything outside these types passes through to the caller.
void guarded(const std::function<void()>& handler) {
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
