// The floor for a window that shows a value changing every 10 ms: a Qt
// window titled "Tick" whose only work is to redraw a millisecond count at
// each tick of a 10 ms timer, repainting just the text. Like the program,
// it sends its repaints through the socket unless QT_XCB_NO_MITSHM is set.
// What it costs while shown is what any Qt widget window costs for such a
// value on the same machine.

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

class TickWindow : public QWidget {
public:
    TickWindow() {
        setWindowTitle(QStringLiteral("Tick"));
        resize(240, 40);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            text_ = QString::number(
                        std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
                    QStringLiteral(" ms");
            update(textArea());
        });
        timer_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QRect textArea() const { return QRect(8, 8, width() - 16, fontMetrics().height()); }

    QTimer timer_;
    QString text_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    TickWindow window;
    window.show();
    return QApplication::exec();
}
