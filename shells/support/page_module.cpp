/*
 * Loads the page viewer's module on demand and passes page requests on to it. ModulePageViewer
 * creates its PageModule at the first call that needs one; a failure at any step is kept as text,
 * which unavailable() turns into its message.
 */
#include "shells/support/page_module.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/folders.hpp"

namespace qm::shells::support {

PageModule::PageModule(const std::string& path)
    // Bound at once, as the programs are, and never unmapped: what the web engine leaves
    // behind (its threads, its exit handlers, the windows' classes) runs until the end.
    : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (handle_ == nullptr) {
        // The text is copied at once, because a later call of the dl functions may replace it.
        const char* why = ::dlerror();
        failure_ = why != nullptr ? why : path + ": not loaded";
        return;
    }
    using Entry = PageViewer* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle_, kPageModuleEntry));
    viewer_ = entry != nullptr ? entry() : nullptr;
    if (viewer_ == nullptr) {
        failure_ = path + " has no page viewer (" + kPageModuleEntry + ")";
    }
}

PageModule::~PageModule() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
}

std::string pageModulePath() {
    return (std::filesystem::path(os::programPath()).parent_path() / kPageModule).string();
}

ModulePageViewer::ModulePageViewer(std::string modulePath) : path_(std::move(modulePath)) {}

ModulePageViewer::~ModulePageViewer() = default;

void ModulePageViewer::show(const PageRequest& request) {
    if (PageViewer* viewer = loaded()) {
        viewer->show(request);
    }
}

// The user check comes first, so that for root the module is not even loaded.
std::string ModulePageViewer::unavailable() const {
    if (::geteuid() == 0) {
        return "Web pages cannot be shown inside the program while it runs as the super-user "
               "(root).";
    }
    const PageViewer* viewer = loaded();
    return viewer != nullptr
               ? viewer->unavailable()
               : "Web pages cannot be shown inside the program: " + module_->failure() + ".";
}

// The object is kept even when loading failed, so the attempt is made once only, and unavailable()
// can count on module_ being set when it asks for the failure.
PageViewer* ModulePageViewer::loaded() const {
    if (!module_) {
        module_ = std::make_unique<PageModule>(path_);
    }
    return module_->viewer();
}

}  // namespace qm::shells::support
