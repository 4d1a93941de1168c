#include "platform/runtime/library_host.hpp"

namespace qm::rt {

bool LibraryHost::init(void* errorObject, void* settingsObject) {
    std::lock_guard lock(mutex_);
    if (initDone_) {
        return false;
    }
    initDone_ = true;
    if (errorObject != nullptr) {
        error_ = errorObject;
    }
    if (settingsObject != nullptr) {
        settings_ = settingsObject;
    }
    return true;
}

bool LibraryHost::kill() {
    std::lock_guard lock(mutex_);
    if (killDone_) {
        return false;
    }
    killDone_ = true;
    return true;
}

void LibraryHost::forgetObjects() {
    std::lock_guard lock(mutex_);
    error_ = nullptr;
    settings_ = nullptr;
}

void* LibraryHost::errorObject() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void* LibraryHost::settingsObject() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace qm::rt
