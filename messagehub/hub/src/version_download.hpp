#pragma once
// The version download: a request document sent as SOAP function 6, the server's answer (a
// compressed document listing each product's latest version) stamped with the time of the
// download and stored as the version control file that the new-version notice reads. A
// start-up inhibit holds every download back until something clears it; while one runs the
// inhibit also keeps a second from starting.

#include <cstdint>
#include <functional>
#include <string>

#include "common/program_codes.hpp"
#include "messagehub/hub/src/log_file.hpp"
#include "messagehub/hub/src/soap_client.hpp"

namespace qm::hub {

inline constexpr int32_t kVersionDownloadFunction = 6;
inline constexpr int32_t kMessageHubProgramCode = common::program_code::kMessageHub;

struct DownloadPlaces {
    std::string settingsIni;     // MessageHub.ini: section VersionControlDownload
    std::string storedPath;      // the version control file
    std::string testCopyFolder;  // the test server build's copies of the request
};

class VersionDownloader {
  public:
    VersionDownloader(SoapClient& soap, LogFile& activity, LogFile& versionLog,
                      DownloadPlaces places, bool useTestServer)
        : soap_(soap),
          activity_(activity),
          versionLog_(versionLog),
          places_(std::move(places)),
          useTestServer_(useTestServer) {}

    void setInhibit(bool on) { inhibit_ = on; }
    bool inhibited() const { return inhibit_; }
    // Called after every download so that open viewers reload.
    void onFinished(std::function<void()> refresh) { refresh_ = std::move(refresh); }

    // Stores today as the interlock date and downloads, unless today's was already started
    // and force is off.
    void daily(bool force);
    void download();
    bool ping(int32_t function, bool log);
    std::string serverDescription(int32_t function) const;

    // The address and port every call passes to the SOAP client: blank (the configured
    // server) unless this is the test-server build.
    struct ServerParams {
        std::string address, port;
    };
    ServerParams serverParams() const;

  private:
    SoapClient& soap_;
    LogFile& activity_;
    LogFile& versionLog_;
    DownloadPlaces places_;
    bool useTestServer_;
    bool inhibit_ = true;
    std::function<void()> refresh_;
};

// "10/27/2014 at 1:05:09PM".
std::string downloadStampText(int32_t date, int32_t time);

}  // namespace qm::hub
