#include "app/store_worker.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/qt_text.h"
#include "app/store_error_text.h"

namespace quorvane {

StoreWorker::StoreWorker(std::filesystem::path file, QObject* parent)
    : QObject(parent), file_(std::move(file)), thread_([this] { _run(); }) {}

StoreWorker::~StoreWorker() {
    stopping_ = true;
    tasks_.push({});
    thread_.join();
    // Answers posted meanwhile are dropped with this object: they never reach the window.
}

void StoreWorker::post(Kind kind, Job job) {
    tasks_.push({kind, std::move(job)});
}

void StoreWorker::_run() {
    std::optional<Store> store;
    try {
        store.emplace(file_);  // this thread's own connection, ready before the first job
    } catch (const StoreError&) {
        // The first job tries again and says why.
    }
    for (Task task = tasks_.pop(); task.job; task = tasks_.pop()) {
        if (stopping_ && task.kind == Kind::read) {
            continue;
        }
        try {
            if (!store) {
                store.emplace(file_);
            }
            _answer(task.job(*store));
        } catch (const StoreError& error) {
            _fail(to_qstring(store_error_text(error.failure())));
        } catch (const std::exception& error) {
            _fail(to_qstring(error.what()));
        }
    }
}

void StoreWorker::_fail(const QString& message) {
    _answer([this, message] { emit failed(message); });
}

void StoreWorker::_answer(Answer answer) {
    if (answer) {
        QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
    }
}

}  // namespace quorvane
