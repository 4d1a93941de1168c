#include "platform/runtime/library_host.hpp"

namespace qm::rt {

std::string_view aboutRequest(int argc, const char* const* argv) {
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "--version") {
            return a;
        }
    }
    return {};
}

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
