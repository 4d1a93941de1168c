#pragma once
// PathTable: the element paths of one tool, each text held once. The elements of a document
// share a few distinct paths, so a large tree costs one allocation per distinct path instead
// of one per element. Elements hold their path by shared ownership: a path outlives the table
// for as long as an element (detached, or moved to another tool) still holds it.
//
// A child's path is found by its parent's path text and its own name, so that building a tree
// of the same few shapes puts no path together and reads no whole one per element.
//
// One thread uses a table at a time, as it does the tool.

#include <array>
#include <cstddef>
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
    // The shared text of parent '\' name; a null parent is an empty path.
    SharedPath Intern(const SharedPath& parent, std::string_view name);
    // A text for an element that belongs to no tool.
    static SharedPath Own(std::string_view path) {
        return std::make_shared<const std::string>(path);
    }
    void Clear() {
        recent_ = {};
        paths_.clear();
    }

  private:
    // The last child paths found, each in the slot its parent and name fall on. A row holds
    // the parent's text too, so that its address is not used again by another text while the
    // row stands; the child's name is the end of the child's text.
    struct Child {
        SharedPath parent;
        SharedPath path;
    };
    static constexpr size_t kRecentSlots = 256;
    static size_t slotOf(const std::string* parent, std::string_view name);

    std::unordered_map<std::string_view, SharedPath> paths_;  // each key views its own value
    std::array<Child, kRecentSlots> recent_;
    std::string joined_;  // room where a path is put together
};

}  // namespace qm::markup
