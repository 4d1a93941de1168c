#pragma once
// PathTable: the element paths of one tool, each text held once. The elements of a document
// share a few distinct paths, so a large tree costs one allocation per distinct path instead
// of one per element. Elements hold their path by shared ownership: a path outlives the table
// for as long as an element (detached, or moved to another tool) still holds it.
//
// One thread uses a table at a time, as it does the tool.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm::markup {

using SharedPath = std::shared_ptr<const std::string>;

class PathTable {
  public:
    // The shared text equal to path.
    SharedPath Intern(std::string_view path);
    // The shared text of parent '\' name.
    SharedPath Intern(std::string_view parent, std::string_view name);
    // A text for an element that belongs to no tool.
    static SharedPath Own(std::string_view path) {
        return std::make_shared<const std::string>(path);
    }
    void Clear() { paths_.clear(); }

  private:
    std::unordered_map<std::string_view, SharedPath> paths_;  // each key views its own value
    std::string joined_;                                      // room where a path is put together
};

}  // namespace qm::markup
