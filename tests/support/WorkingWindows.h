#pragma once

// Stands in for the progress window: records the title of every progress window a run shows and how far
// its bar went, with a clock that passes the start delay at once so that every run shows its window.

#include "core/base/Progress.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

class WorkingWindows {
public:
    struct Shown {
        QString title;
        int percent = 0;
        bool closed = false;
    };

    WorkingWindows() {
        TFWorking::setTickSource([this] { return tick_ += 1000; });
        previous_ = TFWorking::setViewFactory([this] {
            shown_.push_back(std::make_shared<Shown>());
            return std::make_unique<View>(shown_.back());
        });
    }
    ~WorkingWindows() {
        TFWorking::setViewFactory(std::move(previous_));
        TFWorking::setTickSource({});
    }
    WorkingWindows(const WorkingWindows&) = delete;
    WorkingWindows& operator=(const WorkingWindows&) = delete;

    QStringList titles() const {
        QStringList out;
        for (const auto& s : shown_)
            out << s->title;
        return out;
    }
    const std::vector<std::shared_ptr<Shown>>& shown() const { return shown_; }

private:
    class View : public WorkingView {
    public:
        explicit View(std::shared_ptr<Shown> shown) : shown_(std::move(shown)) {}
        void setShowCancelButton(bool) override {}
        void setIndeterminate() override {}
        void restoreFrame(const QString&) override {}
        void centre() override {}
        void setTitle(const QString& title) override { shown_->title = title; }
        void setProgressText(const QString&) override {}
        void setBarText(const QString&) override {}
        void setBarPercent(int percent) override { shown_->percent = percent; }
        void showWindow() override {}
        bool runModalSessionOnce() override { return true; }
        void closeWindow() override { shown_->closed = true; }

    private:
        std::shared_ptr<Shown> shown_;
    };

    uint32_t tick_ = 0;
    WorkingViewFactory previous_;
    std::vector<std::shared_ptr<Shown>> shown_;
};

} // namespace testsupport
