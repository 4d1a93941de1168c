// The library's start when it is loaded into a process, and its end when it is unloaded.
#include "markupstore/src/library.hpp"

namespace {

void startLibrary() {
    qm::markup::Library::instance().Start();
}

void endLibrary() {
    qm::markup::Library::instance().End();
}

}  // namespace

QM_LIBRARY_LOAD(startLibrary, endLibrary)
