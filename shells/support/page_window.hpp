#pragma once
// A window of the program that shows one web page with Qt WebEngine (Escape and Ctrl+W close
// it), and fills the fields of
// one of its forms once, after the page has loaded completely from the address asked for:
// https (or a page on this machine's loopback interface), the same scheme, host and port. The
// values reach the page as JSON data through a web channel, read by a fixed script that runs
// in a script world of its own, so no value is ever part of a script's text and the page's own
// scripts cannot reach the channel. While the page loads the window says what it waits for; a
// page that has not loaded within its limit, fails to load (in words: refused, an error of the
// site, an answer that is not a page) or ends up elsewhere is left unfilled, and the window
// says so.
//
//   auto* w = new PageWindow(request);   // deletes itself when closed
//   w->show();
//
// GUI thread only.

#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "shells/links/page_viewer.hpp"

class QLabel;
class QWebEngineView;

namespace qm::shells::support {

enum class FillOutcome {
    Filled,         // the page loaded in time and the fields were set
    NothingToFill,  // the page loaded in time; it has no form to fill
    TimedOut,       // not loaded within the limit: left unfilled (the window says so)
    LoadFailed,     // the page did not load
    Elsewhere,      // the page came from another address than the one asked for
};

// Whether the fields may be filled on a page that loaded from `loaded` when `requested` was
// asked for.
bool fillAllowed(const std::string& requested, const std::string& loaded);

class PageWindow : public QWidget {
    Q_OBJECT
    // For those who look at the window from outside the page module.
    Q_PROPERTY(QString notice READ notice)

  public:
    explicit PageWindow(PageRequest request, QWidget* parent = nullptr);
    ~PageWindow() override;

    // Told once what became of the fill, with the number of fields set.
    void onOutcome(std::function<void(FillOutcome outcome, int fieldsSet)> told);
    // Told at every completed load (after the fill, if any), for those who look at the page.
    void onLoaded(std::function<void(bool ok)> told);

    QWebEngineView& view();
    // The text the window shows under the page ("" while all is well).
    QString notice() const;

  private:
    struct State;
    void loaded(bool ok);
    void timedOut();
    void setNotice(const QString& text);
    void notAPage();
    // The notice of a page that did not load: its address and why.
    QString loadFailure() const;
    void finish(FillOutcome outcome, int fieldsSet, const QString& notice);

    std::unique_ptr<State> state_;
};

// Shows each page in a PageWindow of its own, beside the window that was active when it was
// asked for, so that both stay within reach. Programs reach it through the page module
// (page_module.hpp).
class WebPageViewer final : public PageViewer {
  public:
    void show(const PageRequest& request) override;
};

// Where a window of `wanted` size stands beside `other` on `screen`: on the side with more
// room, as wide as that room allows (but no narrower than `minimumWidth`, then overlapping as
// little as it must), as tall as wanted and the screen allow.
QRect besideRect(const QRect& other, const QRect& screen, QSize wanted, int minimumWidth);

// The narrowest a page (the user's guide, a support page) stands: its text in one readable
// column, without a sideways scroll bar.
inline constexpr int kReadablePageWidth = 860;

// Where a page window whose content asks for `hint` opens beside `other`: at least readable
// (or as wide as the screen), three fifths of the screen where there is room, on the screen.
QRect pagePlace(const QRect& other, const QRect& screen, QSize hint);

}  // namespace qm::shells::support
