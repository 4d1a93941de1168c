/*
 * Builds the texts for --help and --version and prints them on a program's behalf.
 * answerAboutRequest() gets the request from rt::aboutRequest(), picks helpText() or versionText()
 * and tells the caller whether it answered. Version and date are compiled in, and the build stops
 * if either is undefined.
 */
#include "common/program_about.hpp"

#include <cstdio>
#include <string_view>

#include "platform/runtime/library_host.hpp"
#include "platform/runtime/trace.hpp"

#if !defined(QM_SUITE_VERSION) || !defined(QM_BUILD_DATE)
#error "the build names the suite's version and its date"
#endif

namespace qm::common {

const char* suiteVersion() {
    return QM_SUITE_VERSION;
}

const char* suiteBuildDate() {
    return QM_BUILD_DATE;
}

std::string suiteBuild() {
    return std::string("Quillmark ") + suiteVersion() + ", built " + suiteBuildDate();
}

std::string helpText(const ProgramAbout& about) {
    // Without usage the name stands alone, with no trailing blank. The seven spaces on the second
    // line match the width of "Usage: ", so both names line up.
    std::string text = "Usage: " + about.name + (about.usage.empty() ? "" : " " + about.usage) +
                       "\n       " + about.name + " --help | --version\n";
    if (!about.summary.empty()) {
        text += about.summary + "\n";
    }
    if (!about.details.empty()) {
        text += "\n" + about.details;
    }
    text += "\nTrace lines are written to standard error only when the environment variable " +
            std::string(rt::kTraceVariable) + " is set (" + rt::kTraceVariable + "=1).\n";
    return text;
}

std::string versionText(const ProgramAbout& about) {
    std::string text =
        about.name + " (Quillmark) " + suiteVersion() + ", built " + suiteBuildDate() + "\n";
    if (!about.version.empty()) {
        text += about.name + " " + about.version + "\n";
    }
    return text;
}

bool answerAboutRequest(int argc, const char* const* argv, const ProgramAbout& about) {
    const std::string_view asked = rt::aboutRequest(argc, argv);
    if (asked.empty()) {
        return false;
    }
    // Any request other than --help gets the version text.
    const std::string text = asked == "--help" ? helpText(about) : versionText(about);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed here, so the text is out however the caller then ends.
    std::fflush(stdout);
    return true;
}

}  // namespace qm::common
