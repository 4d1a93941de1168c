#include "platform/qtui/src/session_end.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>

#include "platform/window/session.hpp"

namespace qm::qtui::detail {

namespace {

std::atomic<int> gWakeFd{-1};
struct sigaction gPrevious {};

extern "C" void onTerminate(int) {
    const int saved = errno;
    const int fd = gWakeFd.load();
    if (fd >= 0) {
        const char byte = 1;
        // Nothing to do when the pipe is full: a request is waiting already.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

SessionEndWatch::SessionEndWatch() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [fd = pipe_[0]] {
            char buf[64];
            while (::read(fd, buf, sizeof buf) > 0) {
            }
            endSession();
        });
        gWakeFd.store(pipe_[1]);
        struct sigaction sa {};
        sa.sa_handler = onTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, &gPrevious);
    }
    commitData_ = QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                                   [](QSessionManager&) { endSession(); });
}

SessionEndWatch::~SessionEndWatch() {
    QObject::disconnect(commitData_);
    if (pipe_[0] >= 0) {
        sigaction(SIGTERM, &gPrevious, nullptr);
        gWakeFd.store(-1);
        notifier_.reset();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
}

void SessionEndWatch::endSession() {
    win::requestSessionEnd();
    // Message boxes and the stop dialog run loops of their own: they go, answering their
    // default, so that the handler that asked goes on to its window's close-down.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible()) {
            d->reject();
        }
    }
}

}  // namespace qm::qtui::detail
