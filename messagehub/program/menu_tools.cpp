#include "messagehub/program/menu_tools.hpp"

#include "platform/runtime/ini.hpp"

namespace qm::hub {

namespace {

constexpr size_t kLineWidth = 200;

}  // namespace

void sendServerTestSignal(Hub& hub) {
    if (hub.soap.isCommProhibited()) {
        return;
    }
    const std::string request = "Client-" + std::to_string(++hub.testMessageCount);
    const VersionDownloader::ServerParams p = hub.downloader.serverParams();
    std::string answer;
    std::string line;
    if (hub.soap.send(kServerTestFunction, request, answer, p.address, p.port)) {
        line = "Test signal Succeeded. " + answer.substr(0, kLineWidth);
    } else {
        const std::string why =
            "Code=" + std::to_string(hub.soap.lastErrNo()) + ": " + hub.soap.lastErrMsg();
        line = "Test signal Failed. " + why.substr(0, kLineWidth);
    }
    hub.logs.activity().addLine(line);
}

bool deleteAllLogs(Hub& hub) {
    if (!hub.switches.enableDebugging) {
        return false;
    }
    for (const LogKind& k : kLogKinds) {
        hub.logs.log(k.id)->resetLog();
    }
    return true;
}

bool resetMessagingStamps(Hub& hub) {
    hub.resetMessaging = hub.switches.enableDebugging || hub.switches.varloTestVersion;
    if (!hub.resetMessaging) {
        return false;
    }
    for (const char* key : {"LatestMessageDateStamp", "LatestMessageTimeStamp"}) {
        rt::iniWrite(hub.places.settingsIni, "MessagingDownload", key, "0");
    }
    return true;
}

}  // namespace qm::hub
