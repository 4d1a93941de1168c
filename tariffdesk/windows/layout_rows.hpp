#pragma once
// The rows of TariffDesk's window table, one maker per kind of row, and the list that keeps
// them in order. A row goes where its cell says, or, added without one, at its parent's next
// row: the tabs and areas that the option routines fill lay their controls out one under
// another. A parent given more than one option lays them out in columns side by side instead,
// as high as its highest option, each option with the rows added after it, so that a class
// tab of several choices is as wide as its window rather than several screens high.
//
//   LayoutRows r;
//   r.put(rows::prompt("?PROMPT:NZONE", "Zone", "?GRP:INPUTS", {2, 0}));
//   r.option("?OPT_R_MM:PIECE", "?TAB_R_MM", {"Large Envelope", "Parcel"});  // rows 0, 1, 2
//   r.option("?OPT_C_FCM:PIECE", "?TAB_C_FCM", {...});  // in "?TAB_C_FCM:COLUMN1"
//   r.option("?OPT_C_FCM:PREP", "?TAB_C_FCM", {...});   // taller: "?TAB_C_FCM:COLUMN2"

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/control.hpp"

namespace qm::tariffdesk {

namespace rows {

using win::Cell;
using win::ControlDef;

ControlDef sheet(std::string_view label, std::string_view parent, int row);
// A tab has no cell: its sheet shows one tab at a time.
ControlDef tab(std::string_view label, std::string_view caption, std::string_view sheet);
// A frameless group that a neighbour's rows fill.
ControlDef area(std::string_view label, std::string_view parent, Cell cell = {});
ControlDef group(std::string_view label, std::string_view caption, std::string_view parent,
                 Cell cell = {});
ControlDef prompt(std::string_view label, std::string_view text, std::string_view parent,
                  Cell cell = {});
// A display text the window writes.
ControlDef display(std::string_view label, std::string_view parent, Cell cell = {});
ControlDef button(std::string_view label, std::string_view text, std::string_view parent,
                  Cell cell = {});
ControlDef check(std::string_view label, std::string_view text, std::string_view parent,
                 Cell cell = {});
ControlDef option(std::string_view label, std::string_view caption, std::string_view parent,
                  Cell cell = {});
ControlDef radio(std::string_view text, std::string_view option, Cell cell);

}  // namespace rows

class LayoutRows {
  public:
    // A parent of one option stands in one column up to this many lines.
    static constexpr int kColumnLines = 8;

    // Rows as made: at their own cell, or at none.
    LayoutRows& put(win::ControlDef def);
    LayoutRows& put(std::vector<win::ControlDef> defs);
    // A row at its parent's next row, whatever cell it had.
    LayoutRows& add(win::ControlDef def);

    // An option at its parent's next row with its radios one under another (in two columns
    // when there are more than twelve); "" for a radio without caption. A radio is named after its
    // option and its number ("?OPT_R_EX:PIECE:3") unless nameRadio renames it.
    LayoutRows& option(std::string_view label, std::string_view parent,
                       std::initializer_list<std::string_view> radios,
                       std::string_view caption = {});
    // An unchecked check box at its parent's next row; hidden, it keeps its room.
    LayoutRows& check(std::string_view label, std::string_view text, std::string_view parent,
                      bool hidden = false);
    LayoutRows& prompt(std::string_view label, std::string_view text, std::string_view parent);

    // Radio n of the option with the given label; a radio that is not among the rows is a
    // mistake in the table (std::logic_error).
    LayoutRows& nameRadio(std::string_view option, int n, std::string_view label);
    LayoutRows& hideRadio(std::string_view option, int n);
    LayoutRows& disableRadio(std::string_view option, int n);
    // Radio n keeps a width of its own (dialog units) whatever its caption reads.
    LayoutRows& radioRoom(std::string_view option, int n, int width);
    // The option's radios side by side, `perRow` to a line, for a short choice that is wider
    // than high (a row of dates, two rate types).
    LayoutRows& radiosAcross(std::string_view option, int perRow);
    // The option stands without a frame: a bar of choices without a caption, whose chosen
    // radio a mark of its own shows, needs no box round it.
    LayoutRows& unframed(std::string_view option);

    // The rows, the ones of parents with several options moved into their columns.
    std::vector<win::ControlDef> take();

  private:
    int nextRow(std::string_view parent) { return nextRow_[std::string(parent)]++; }
    win::ControlDef& radio(std::string_view option, int n);

    std::vector<win::ControlDef> rows_;
    std::map<std::string, int> nextRow_;
    // Which rows went to their parent's next row, by position in rows_.
    std::vector<size_t> added_;
};

}  // namespace qm::tariffdesk
