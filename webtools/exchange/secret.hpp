#pragma once
// The web-tools password as it is kept in a settings file: sealed with AES-256-GCM under a
// key of the user's own (32 random bytes in a 0600 file of the settings folder, made at the
// first seal), so the settings file alone never shows it. A value without the seal's prefix
// is one that an earlier version stored in plain text: it reads as it stands and is sealed at
// the next save.
//
//   std::string stored = sealSecret("s3cret", keyFile);        // "QMS1:..."
//   std::optional<std::string> again = openSecret(stored, keyFile);

#include <optional>
#include <string>
#include <string_view>

namespace qm::webtools {

inline constexpr std::string_view kSealPrefix = "QMS1:";

// The key file of the settings folder.
std::string secretKeyFile();

// The sealed form; empty when the key cannot be made or read (nothing is then stored).
std::string sealSecret(std::string_view plain, const std::string& keyFile);
// The plain text: a sealed value opened (none when it does not open under this key), any
// other value as it stands.
std::optional<std::string> openSecret(std::string_view stored, const std::string& keyFile);

}  // namespace qm::webtools
