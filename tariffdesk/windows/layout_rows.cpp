#include "tariffdesk/windows/layout_rows.hpp"

#include <stdexcept>

namespace qm::tariffdesk {

namespace rows {

using win::ControlKind;

namespace {

ControlDef row(ControlKind kind, std::string_view label, std::string_view text,
               std::string_view parent, Cell cell) {
    return {.kind = kind,
            .label = std::string(label),
            .text = std::string(text),
            .parent = std::string(parent),
            .cell = cell};
}

}  // namespace

ControlDef sheet(std::string_view label, std::string_view parent, int row) {
    return rows::row(ControlKind::Sheet, label, {}, parent, {row, 0, 1, 2});
}

ControlDef tab(std::string_view label, std::string_view caption, std::string_view sheet) {
    return row(ControlKind::Tab, label, caption, sheet, {});
}

ControlDef area(std::string_view label, std::string_view parent, Cell cell) {
    ControlDef def = row(ControlKind::Group, label, {}, parent, cell);
    def.boxed = false;
    return def;
}

ControlDef group(std::string_view label, std::string_view caption, std::string_view parent,
                 Cell cell) {
    return row(ControlKind::Group, label, caption, parent, cell);
}

ControlDef prompt(std::string_view label, std::string_view text, std::string_view parent,
                  Cell cell) {
    return row(ControlKind::Prompt, label, text, parent, cell);
}

ControlDef display(std::string_view label, std::string_view parent, Cell cell) {
    return row(ControlKind::String, label, {}, parent, cell);
}

ControlDef button(std::string_view label, std::string_view text, std::string_view parent,
                  Cell cell) {
    return row(ControlKind::Button, label, text, parent, cell);
}

ControlDef check(std::string_view label, std::string_view text, std::string_view parent,
                 Cell cell) {
    return row(ControlKind::Check, label, text, parent, cell);
}

ControlDef option(std::string_view label, std::string_view caption, std::string_view parent,
                  Cell cell) {
    return row(ControlKind::Option, label, caption, parent, cell);
}

ControlDef radio(std::string_view text, std::string_view option, Cell cell) {
    return row(ControlKind::Radio, {}, text, option, cell);
}

}  // namespace rows

LayoutRows& LayoutRows::put(win::ControlDef def) {
    rows_.push_back(std::move(def));
    return *this;
}

LayoutRows& LayoutRows::put(const std::vector<win::ControlDef>& defs) {
    rows_.insert(rows_.end(), defs.begin(), defs.end());
    return *this;
}

LayoutRows& LayoutRows::add(win::ControlDef def) {
    def.cell.row = nextRow(def.parent);
    return put(std::move(def));
}

LayoutRows& LayoutRows::option(std::string_view label, std::string_view parent,
                               std::initializer_list<std::string_view> radios,
                               std::string_view caption) {
    add(rows::option(label, caption, parent));
    int n = 0;
    for (std::string_view text : radios) {
        win::ControlDef r = rows::radio(text, label, {.row = n++});
        r.label = std::string(label) + ":" + std::to_string(n);
        put(std::move(r));
    }
    return *this;
}

LayoutRows& LayoutRows::check(std::string_view label, std::string_view text,
                              std::string_view parent, bool hidden) {
    win::ControlDef def = rows::check(label, text, parent);
    def.value = 0;
    def.hidden = hidden;
    return add(std::move(def));
}

LayoutRows& LayoutRows::prompt(std::string_view label, std::string_view text,
                               std::string_view parent) {
    return add(rows::prompt(label, text, parent));
}

LayoutRows& LayoutRows::nameRadio(std::string_view option, int n, std::string_view label) {
    radio(option, n).label = std::string(label);
    return *this;
}

LayoutRows& LayoutRows::hideRadio(std::string_view option, int n) {
    win::ControlDef& r = radio(option, n);
    r.hidden = true;
    r.disabled = true;
    return *this;
}

LayoutRows& LayoutRows::disableRadio(std::string_view option, int n) {
    radio(option, n).disabled = true;
    return *this;
}

win::ControlDef& LayoutRows::radio(std::string_view option, int n) {
    const std::string label = std::string(option) + ":" + std::to_string(n);
    for (win::ControlDef& r : rows_) {
        if (r.kind == win::ControlKind::Radio && r.label == label) {
            return r;
        }
    }
    throw std::logic_error("no radio " + label + " among the rows");
}

}  // namespace qm::tariffdesk
