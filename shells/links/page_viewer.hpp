#pragma once
// A web page shown in a window of the program, with the fields of one of its forms to be
// filled in once the page has loaded completely from the address asked for (support/ shows
// it with Qt WebEngine). A page that has not loaded within its limit is left unfilled.

#include <chrono>
#include <string>
#include <vector>

namespace qm::shells {

struct FormField {
    std::string name{};
    std::string value{};
    friend bool operator==(const FormField&, const FormField&) = default;
};

struct PageRequest {
    std::string caption{};            // the window's title
    std::string address{};            // the whole address, scheme included
    std::string form{};               // the form whose fields are filled; empty: nothing is filled
    std::vector<FormField> fields{};  // in the order they are set
    std::chrono::milliseconds loadLimit{10000};
};

class PageViewer {
  public:
    virtual ~PageViewer() = default;
    // Opens a window on the page and returns at once; the window lives until the user closes
    // it. GUI thread only.
    virtual void show(const PageRequest& request) = 0;
    // Why pages cannot be shown in a window of the program now ("" when they can): the web
    // engine refuses to run for the super-user. Such pages go to the system's browser.
    virtual std::string unavailable() const { return {}; }
};

}  // namespace qm::shells
