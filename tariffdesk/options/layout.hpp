#pragma once
// The option controls' rows of the main window's table, each under a tab or an area of the
// window's own table.

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/control.hpp"

namespace qm::tariffdesk::options {

std::vector<win::ControlDef> optionLayout();
// The labels of every radio group among the rows.
std::vector<std::string> layoutOptions(const std::vector<win::ControlDef>& rows);

// The quick buttons of the declared value and the amount each one sets.
struct DeclaredValueButton {
    std::string_view label;
    int amount;
};
const std::vector<DeclaredValueButton>& declaredValueButtons();

}  // namespace qm::tariffdesk::options
