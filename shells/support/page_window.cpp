#include "shells/support/page_window.hpp"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

#include "shells/support/src/fill_channel.hpp"

namespace qm::shells::support {

namespace {

// Runs in the application's own script world once the page is complete. It reads the values
// as data and sets them as field values; nothing of them is ever evaluated.
constexpr const char* kFillScript = R"JS(
new QWebChannel(qt.webChannelTransport, function (channel) {
    var fill = channel.objects.supportFill;
    var request = JSON.parse(fill.request);
    var form = document.forms.namedItem(request.form);
    var set = 0;
    if (form) {
        request.fields.forEach(function (field) {
            var element = form.elements.namedItem(field[0]);
            if (element && "value" in element) {
                element.value = field[1];
                set++;
            }
        });
    }
    fill.filled(set);
});
)JS";

constexpr const char* kChannelScript = ":/qtwebchannel/qwebchannel.js";

bool loopbackHost(const QString& host) {
    return host == "127.0.0.1" || host == "::1" ||
           host.compare("localhost", Qt::CaseInsensitive) == 0;
}

// Why a load failed, in the user's words: the engine's own text names its error codes.
QString failureReason(const QWebEngineLoadingInfo& info) {
    // The network layer's error numbers that a user can act on.
    constexpr int kAborted = -3;  // what the engine says of an answer it turns into a file
    constexpr int kTimedOut = -7;
    constexpr int kConnectionClosed = -100;
    constexpr int kConnectionReset = -101;
    constexpr int kConnectionRefused = -102;
    constexpr int kNameNotResolved = -105;
    constexpr int kDisconnected = -106;
    constexpr int kConnectionTimedOut = -118;
    constexpr int kEmptyResponse = -324;
    switch (info.errorDomain()) {
        case QWebEngineLoadingInfo::HttpStatusCodeDomain:
            return PageWindow::tr("the site answered with an error, HTTP %1").arg(info.errorCode());
        case QWebEngineLoadingInfo::CertificateErrorDomain:
            return PageWindow::tr("the site's certificate is not valid");
        case QWebEngineLoadingInfo::DnsErrorDomain:
            return PageWindow::tr(
                "the site's name is not known; check the address in the settings");
        default:
            break;
    }
    switch (info.errorCode()) {
        case kAborted:
            return PageWindow::tr("the site's answer is not a web page");
        case kConnectionRefused:
            return PageWindow::tr(
                "nothing answers there, the connection was refused; the site may be down");
        case kNameNotResolved:
            return PageWindow::tr(
                "the site's name is not known; check the address in the settings");
        case kDisconnected:
            return PageWindow::tr("this computer is not connected to a network");
        case kTimedOut:
        case kConnectionTimedOut:
            return PageWindow::tr("the site did not answer in time");
        case kConnectionClosed:
        case kConnectionReset:
        case kEmptyResponse:
            return PageWindow::tr("the site closed the connection without an answer");
        default:
            return info.errorString();
    }
}

QString seconds(std::chrono::milliseconds limit) {
    const long long whole = std::max<long long>(1, (limit.count() + 999) / 1000);
    return whole == 1 ? PageWindow::tr("1 second") : PageWindow::tr("%1 seconds").arg(whole);
}

QString requestJson(const PageRequest& request) {
    QJsonArray fields;
    for (const FormField& f : request.fields) {
        fields.append(QJsonArray{QString::fromStdString(f.name), QString::fromStdString(f.value)});
    }
    const QJsonObject object{{"form", QString::fromStdString(request.form)}, {"fields", fields}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

bool fillAllowed(const std::string& requested, const std::string& loaded) {
    const QUrl asked(QString::fromStdString(requested));
    const QUrl got(QString::fromStdString(loaded));
    if (!asked.isValid() || !got.isValid()) {
        return false;
    }
    const QString scheme = asked.scheme().toLower();
    const bool trusted = scheme == "https" || (scheme == "http" && loopbackHost(asked.host()));
    return trusted && got.scheme().toLower() == scheme &&
           got.host().compare(asked.host(), Qt::CaseInsensitive) == 0 &&
           got.port(scheme == "https" ? 443 : 80) == asked.port(scheme == "https" ? 443 : 80);
}

struct PageWindow::State {
    PageRequest request;
    QWebEngineView* view = nullptr;
    QLabel* notice = nullptr;
    QTimer limit;
    QWebChannel channel;
    std::unique_ptr<FillChannel> fill;
    QString failure;        // why the last load failed, in the user's words
    QString notAPage;       // the answer's type, when it was something else than a page
    bool decided = false;   // the fill was done or given up
    bool answered = false;  // a load has ended, well or not
    std::function<void(FillOutcome, int)> toldOutcome;
    std::function<void(bool)> toldLoaded;
};

PageWindow::PageWindow(PageRequest request, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<State>()) {
    state_->request = std::move(request);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(state_->request.caption));
    // Closed as the desktop's other windows close, not only from its title bar.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    state_->view = new QWebEngineView(this);
    state_->notice = new QLabel(this);
    state_->notice->setWordWrap(true);
    state_->notice->hide();
    layout->addWidget(state_->view, 1);
    layout->addWidget(state_->notice);

    QWebEnginePage* page = state_->view->page();
    // The engine's own page for a failed load is drawn by its sandboxed renderer, which then
    // asks fontconfig for the desktop's font where the sandbox hides its configuration: the
    // user's terminal gets a "Fontconfig error" line. The window says why itself.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Told when a load ends, with why it failed: the engine says why only after it has
    // reported the end of the load (loadFinished), so the end is taken from here.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& i) {
        if (i.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
            state_->failure =
                state_->notAPage.isEmpty()
                    ? failureReason(i)
                    : tr("the site's answer is not a web page (%1)").arg(state_->notAPage);
            loaded(i.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
        }
    });
    // An answer the engine cannot show (a file, a program's data) would be saved somewhere
    // the user never asked for; it is refused and said instead.
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this,
            [this, page](QWebEngineDownloadRequest* download) {
                if (download->page() == page) {
                    state_->notAPage = download->mimeType();
                    download->cancel();
                    if (state_->answered) {
                        notAPage();
                    }
                }
            });
    if (!state_->request.form.empty()) {
        state_->fill = std::make_unique<FillChannel>(
            requestJson(state_->request), [this](int n) { finish(FillOutcome::Filled, n, {}); });
        state_->channel.registerObject("supportFill", state_->fill.get());
        page->setWebChannel(&state_->channel, QWebEngineScript::ApplicationWorld);
        QFile channelScript(kChannelScript);
        if (channelScript.open(QIODevice::ReadOnly)) {
            QWebEngineScript script;
            script.setName("supportChannel");
            script.setSourceCode(QString::fromUtf8(channelScript.readAll()));
            script.setWorldId(QWebEngineScript::ApplicationWorld);
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setRunsOnSubFrames(false);
            page->scripts().insert(script);
        }
    }
    // Until the site answers, the window says what it waits for, and after the page's limit
    // that it has waited that long.
    state_->limit.setSingleShot(true);
    connect(&state_->limit, &QTimer::timeout, this, [this] { timedOut(); });
    state_->limit.start(static_cast<int>(state_->request.loadLimit.count()));
    setNotice(tr("Loading %1 ...").arg(QString::fromStdString(state_->request.address)));
    state_->view->load(QUrl(QString::fromStdString(state_->request.address)));
}

PageWindow::~PageWindow() = default;

void PageWindow::onOutcome(std::function<void(FillOutcome, int)> told) {
    state_->toldOutcome = std::move(told);
}

void PageWindow::onLoaded(std::function<void(bool)> told) {
    state_->toldLoaded = std::move(told);
}

QWebEngineView& PageWindow::view() {
    return *state_->view;
}

QString PageWindow::notice() const {
    return state_->notice->text();
}

// The engine tells what the answer was only after it has ended the load, or before: the
// notice names it either way.
void PageWindow::notAPage() {
    state_->failure = tr("the site's answer is not a web page (%1)").arg(state_->notAPage);
    setNotice(loadFailure());
}

void PageWindow::setNotice(const QString& text) {
    state_->notice->setText(text);
    state_->notice->setVisible(!text.isEmpty());
}

void PageWindow::loaded(bool ok) {
    const bool first = !state_->answered;
    state_->answered = true;
    if (state_->decided && first) {
        // The end of a load that its limit had given up: a page without details to fill has
        // nothing left to say once it came; one that failed says why.
        if (!ok) {
            setNotice(loadFailure());
        } else if (state_->request.form.empty()) {
            setNotice({});
        }
    }
    if (!state_->decided) {
        const std::string at = state_->view->url().toString().toStdString();
        if (!ok) {
            finish(FillOutcome::LoadFailed, 0, loadFailure());
        } else if (state_->request.form.empty()) {
            finish(FillOutcome::NothingToFill, 0, {});
        } else if (!fillAllowed(state_->request.address, at)) {
            finish(FillOutcome::Elsewhere, 0,
                   tr("The page came from another address than the support site's; your "
                      "details were not filled in."));
        } else {
            state_->limit.stop();
            state_->view->page()->runJavaScript(QString::fromUtf8(kFillScript),
                                                QWebEngineScript::ApplicationWorld);
        }
    }
    if (state_->toldLoaded) {
        state_->toldLoaded(ok);
    }
}

QString PageWindow::loadFailure() const {
    const QString address = QString::fromStdString(state_->request.address);
    const QString why =
        state_->failure.isEmpty() ? address : address + " (" + state_->failure + ")";
    return state_->request.form.empty()
               ? tr("The page could not be loaded: %1.").arg(why)
               : tr("The page could not be loaded: %1; nothing was filled in.").arg(why);
}

void PageWindow::timedOut() {
    if (state_->decided) {
        return;
    }
    const QString waited = tr("The site has not answered within %1: %2.")
                               .arg(seconds(state_->request.loadLimit),
                                    QString::fromStdString(state_->request.address));
    finish(FillOutcome::TimedOut, 0,
           state_->request.form.empty()
               ? waited + " " + tr("The page still comes if the site answers later.")
               : waited + " " +
                     tr("The page did not finish loading in time; your details were not "
                        "filled in. Please enter them yourself."));
}

void PageWindow::finish(FillOutcome outcome, int fieldsSet, const QString& notice) {
    if (state_->decided) {
        return;
    }
    state_->decided = true;
    state_->limit.stop();
    if (!notice.isEmpty() || state_->answered) {
        setNotice(notice);
    }
    if (state_->toldOutcome) {
        state_->toldOutcome(outcome, fieldsSet);
    }
}

QRect besideRect(const QRect& other, const QRect& screen, QSize wanted, int minimumWidth) {
    const int right = screen.right() - other.right();
    const int left = other.left() - screen.left();
    const bool toRight = right >= left;
    const int room = toRight ? right : left;
    const int width = std::min({wanted.width(), screen.width(), std::max(room, minimumWidth)});
    const int height = std::min(wanted.height(), screen.height());
    // Against the other window's edge, pushed back onto the screen when the room is narrower.
    const int x = std::clamp(toRight ? other.right() + 1 : other.left() - width, screen.left(),
                             screen.right() + 1 - width);
    const int y = std::clamp(other.top(), screen.top(), screen.bottom() + 1 - height);
    return {x, y, width, height};
}

QRect pagePlace(const QRect& other, const QRect& screen, QSize hint) {
    const QSize wanted(std::max({hint.width(), screen.width() * 3 / 5, kReadablePageWidth}),
                       screen.height() * 9 / 10);
    return besideRect(other, screen, wanted, std::min(kReadablePageWidth, screen.width()));
}

void WebPageViewer::show(const PageRequest& request) {
    // The window the request came from: the start-up problem window, say, which must stay
    // within reach with its other buttons.
    QWidget* beside = QApplication::activeModalWidget() != nullptr
                          ? QApplication::activeModalWidget()
                          : QApplication::activeWindow();
    auto* window = new PageWindow(request);
    if (beside != nullptr && beside->screen() != nullptr) {
        window->setGeometry(pagePlace(beside->frameGeometry(),
                                      beside->screen()->availableGeometry(), window->sizeHint()));
    }
    window->show();
}

}  // namespace qm::shells::support
