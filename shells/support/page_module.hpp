#pragma once
// The page windows (page_window.hpp) live in a module of their own, libqm_shell_pages.so in
// the program folder: Qt WebEngine is some fifty libraries and an OpenGL context, which a
// program that linked it would load and make at every start. A program loads the module when
// the user first asks for a page, and keeps it until the process ends (the web engine cannot
// be unloaded from a running process).
//
//   ModulePageViewer viewer;                   // loads nothing
//   if (viewer.unavailable().empty()) {        // loads the module, unless for the super-user
//       viewer.show(request);
//   }
//
// GUI thread only.

#include <memory>
#include <string>

#include "shells/links/page_viewer.hpp"

namespace qm::shells::support {

inline constexpr const char* kPageModule = "libqm_shell_pages.so";
// The module's one export, extern "C": PageViewer* qm_shell_page_viewer(), the viewer that
// shows each page in a window of its own and lives as long as the process.
inline constexpr const char* kPageModuleEntry = "qm_shell_page_viewer";

// The module, loaded (with dlopen) from its file. The handle is released with the object;
// the module itself stays mapped to the end of the process.
class PageModule {
  public:
    explicit PageModule(const std::string& path);
    ~PageModule();
    PageModule(const PageModule&) = delete;
    PageModule& operator=(const PageModule&) = delete;

    // The module's viewer; null when it did not load, and failure() says why.
    PageViewer* viewer() const { return viewer_; }
    const std::string& failure() const { return failure_; }

  private:
    void* handle_ = nullptr;
    PageViewer* viewer_ = nullptr;
    std::string failure_;
};

// kPageModule in the folder of the running program.
std::string pageModulePath();

// Shows pages with the module, loaded when the first page is asked for. Not for the super-
// user: the web engine ends any process that starts it as root, so such a program sends its
// pages elsewhere without loading it; nor when the module does not load.
class ModulePageViewer final : public PageViewer {
  public:
    explicit ModulePageViewer(std::string modulePath = pageModulePath());
    ~ModulePageViewer() override;

    void show(const PageRequest& request) override;
    std::string unavailable() const override;

  private:
    // The module's viewer, the module loaded at the first call; null when it did not load.
    PageViewer* loaded() const;

    const std::string path_;
    mutable std::unique_ptr<PageModule> module_;  // loading it does not change what is shown
};

}  // namespace qm::shells::support
