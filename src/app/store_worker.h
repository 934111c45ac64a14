#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "services/concurrency/blocking_queue.h"
#include "services/store/store.h"

namespace quorvane {

// The window's work on the store, off the user-interface thread: one worker thread with its
// own connection (a Store is one connection, for one thread, as the background watch has its
// own) runs the jobs in the order they were posted, and each job's answer runs back on the
// user-interface thread through its event queue. A plain thread over a queue rather than
// QtConcurrent: the connection lives as long as the thread, and the destructor knows exactly
// which jobs are still to run.
class StoreWorker : public QObject {
    Q_OBJECT

  public:
    // What the user-interface thread then does with a job's outcome; may be empty.
    using Answer = std::function<void()>;
    // Runs on the worker with its connection; an exception that escapes goes to failed().
    using Job = std::function<Answer(Store&)>;
    // A write is never lost: it still runs when the worker is stopped. A read only feeds the
    // window, and is dropped then.
    enum class Kind { write, read };

    explicit StoreWorker(std::filesystem::path file, QObject* parent = nullptr);
    // Runs the writes still waiting (a record is one short transaction), drops the reads and
    // waits for the thread. No answer runs after this.
    ~StoreWorker() override;
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    void post(Kind kind, Job job);

  signals:
    // The worker's connection could not be opened, or a job failed: `message` says why.
    void failed(const QString& message);

  private:
    struct Task {
        Kind kind = Kind::read;
        Job job;  // none: the worker stops
    };
    void _run();
    void _answer(Answer answer);
    void _fail(const QString& message);

    std::filesystem::path file_;
    std::atomic<bool> stopping_ = false;
    BlockingQueue<Task> tasks_;
    std::thread thread_;
};

}  // namespace quorvane
