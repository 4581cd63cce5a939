#pragma once

#include "engine/extractionrun.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zendrilo {

// The extraction of one file after another, a slice at a time from the event
// loop: the window repaints, opens its menus and can end the program while a
// long run goes on. Icons are decoded and placed in slices rather than on a
// thread, since the grid and its icons belong to the window's thread: nothing
// has to be handed across, and the order is the order of the loop. Only
// opening a file, which reads its whole structure at once, happens on a
// thread of its own; the program never waits for it, not even at its end.
// The next file is opened while the one before is placed, so that the loop
// seldom sits idle between files.
//
// Files go in the order they were added, and each file's icons go in index
// order, exactly as forEachIcon hands them out.
class ExtractionQueue : public QObject {
public:
    // Gets each icon found, with the file's name and path as added, and the
    // file's run for anything more the icon needs.
    using Take = std::function<void(const QString& name, const QByteArray& nativePath,
                                    ExtractionRun& run, quint16 index, Icon icon)>;

    explicit ExtractionQueue(Take take, QObject* parent = nullptr);
    ~ExtractionQueue() override;

    void add(const QString& name, const QByteArray& nativePath);
    bool running() const {
        return opening_ || current_.has_value() || ready_.has_value() || !waiting_.empty();
    }

    // Told when a run starts from idle and when the last file is done.
    std::function<void(bool running)> OnRunningChanged;

    // The widget the icons show in. While a run goes on it repaints at most
    // every repaintMilliseconds, not after every slice: each repaint of a
    // scrolling grid redraws and sends its whole area, which cost as much
    // as the icons placed in between.
    void paceRepaintsOf(QWidget* view) { view_ = view; }
    static constexpr int repaintMilliseconds = 40;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct File {
        QString name;
        QByteArray nativePath;
    };
    struct Current {
        File file;
        ExtractionRun run;
        int next = 0;
    };
    struct Opening;

    void slice();
    void openNext();
    void runOn();

    Take take_;
    std::deque<File> waiting_;
    std::optional<Current> current_;
    // The next file, opened while current_ is placed.
    std::optional<Current> ready_;
    // The file being opened, and where its run arrives.
    std::optional<File> opened_;
    std::shared_ptr<Opening> opening_;
    QBasicTimer timer_;
    QPointer<QWidget> view_;
    QElapsedTimer sinceRepaint_;
};

} // namespace zendrilo
