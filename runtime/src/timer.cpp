// The timer: a precise toolkit timer. Missed ticks are not stored up: the toolkit fires once
// however late it is.
#include <QTimerEvent>

#include "qt_runtime.h"

namespace rt::detail {

TimerObject::TimerObject(QObject* parent, ControlRef ref) : QObject(parent), ref_(ref) {}

void TimerObject::SetInterval(int ms) {
    if (ms < 0) ms = 0;
    if (ms == interval_) return;  // a running timer keeps its phase
    interval_ = ms;
    if (ms == 0) {
        timer_.stop();
        return;
    }
    timer_.start(ms, Qt::PreciseTimer, this);
    ++starts_;
}

void TimerObject::Stop() {
    timer_.stop();
    interval_ = 0;
}

void TimerObject::timerEvent(QTimerEvent* e) {
    if (e->timerId() != timer_.timerId()) {
        QObject::timerEvent(e);
        return;
    }
    RaiseControlEvent(ref_, Event::Tick, EventArgs{});
}

}  // namespace rt::detail
