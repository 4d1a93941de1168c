#include "common/data_file_problem.hpp"

#include "platform/runtime/hooks.hpp"

namespace qm::common {

std::string fileProblemText(const FileProblem& problem) {
    return "The " + std::string(problem.kind) + " " + problem.path + " " + problem.fault + ".\n\n" +
           std::string(problem.consequence) + "\n\n" + std::string(problem.remedy);
}

void tellFileProblem(const FileProblem& problem) {
    rt::messageOnce(fileProblemText(problem), "Data file", rt::Icon::Stop);
}

}  // namespace qm::common
