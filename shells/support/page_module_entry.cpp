// The module's export: the viewer of page_window.hpp, with the web engine made ready for the
// application that runs already.

#include <stdlib.h>

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QOpenGLContext>
#include <string_view>

#include "platform/runtime/export.hpp"
#include "platform/runtime/trace.hpp"
#include "shells/support/page_module.hpp"
#include "shells/support/page_window.hpp"

namespace {

// Before the web engine's first page, which starts Chromium.
bool prepareWebEngine() {
    // Chromium logs on its own, not through Qt: quiet unless traces were asked for, or its
    // flags were set by whoever started the program.
    if (!qm::rt::tracingRequested()) {
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-logging --log-level=3", 0);
    }
    // The web engine draws its pages through the application's shared OpenGL context. Qt makes
    // it as the application starts when the program links the engine, or sets
    // Qt::AA_ShareOpenGLContexts: some 100 ms of every start, with the system's OpenGL driver.
    // Loaded later, the engine finds none (it only warns) and the first page crashes the
    // process. Asked now, Qt WebEngine (6.4) makes the context for the running application,
    // warning that it should be asked before; the shells' page module test shows the page
    // drawn.
    if (QOpenGLContext::globalShareContext() == nullptr) {
        QtWebEngineQuick::initialize();
    }
    return true;
}

}  // namespace

static_assert(std::string_view(qm::shells::support::kPageModuleEntry) == "qm_shell_page_viewer");

extern "C" QM_EXPORT qm::shells::PageViewer* qm_shell_page_viewer() {
    [[maybe_unused]] static const bool ready = prepareWebEngine();
    static qm::shells::support::WebPageViewer viewer;
    return &viewer;
}
