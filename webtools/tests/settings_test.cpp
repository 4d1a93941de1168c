// The web-tools settings: defaults, the keys each program writes, widths, and the password
// kept sealed under the user's own key (an earlier plain value still read, and sealed at the
// next save).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/profile/profile.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "webtools/exchange/secret.hpp"
#include "webtools/exchange/settings.hpp"

namespace qm::webtools {
namespace {

// The temporary environment is a member, and gtest builds a new fixture for each test, so no test
// finds the settings stored by another.
class SettingsTest : public ::testing::Test {
  protected:
    testkit::TempEnv env;
    std::string ini(std::string_view name) const {
        return env.settings() + "/" + std::string(name);
    }
};

TEST_F(SettingsTest, MissingKeysReadAsTheDefaults) {
    const WebToolsSettings s = loadSettings(kPointVerifySettings);
    EXPECT_EQ(s.user, "");
    EXPECT_EQ(s.password, "");
    EXPECT_EQ(s.host, kDefaultHost);
    EXPECT_EQ(s.resource, "/shippingAPI.dll");
    EXPECT_EQ(s.port, 443);
    EXPECT_EQ(s.timeOut, 60);
    EXPECT_EQ(s.traceLevel, 4);
    EXPECT_EQ(s.encodingType, "URL");
    EXPECT_FALSE(s.enableTrace || s.displayParsedXml || s.displayXmlRequest);
}

TEST_F(SettingsTest, ThePasswordIsStoredSealedAndReadBack) {
    WebToolsSettings s;
    s.user = "ME";
    s.password = "hunter2";
    s.host = "http://127.0.0.1";
    s.resource = "/shippingAPI.dll";
    s.port = 8080;
    s.timeOut = 5;
    ASSERT_TRUE(saveSettings(kOverseasDeskSettings, s));
    const std::string file = testkit::readFile(ini("OverseasDeskSys.INI"));
    // The first check proves that the plain password is nowhere in the file, the second that the
    // key was written at all, with the prefix that marks a sealed value.
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << file;
    EXPECT_NE(file.find("Password=QMS1:"), std::string::npos) << file;
    // This program's file leaves the key out, although the settings structure has the field;
    // PointVerify's settings do read it, as the test of the plain password shows.
    EXPECT_EQ(file.find("EncodingType"), std::string::npos);
    const size_t user = file.find("User=");
    EXPECT_LT(user, file.find("Password="));
    EXPECT_LT(file.find("Port="), file.find("TimeOut="));
    const WebToolsSettings back = loadSettings(kOverseasDeskSettings);
    EXPECT_EQ(back.password, "hunter2");
    EXPECT_EQ(back.user, "ME");
    EXPECT_EQ(back.port, 8080);
    EXPECT_EQ(back.timeOut, 5);
    struct stat st {};
    ASSERT_EQ(::stat(secretKeyFile().c_str(), &st), 0);
    // The file holding the key may be read and written by its owner and has no rights for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsTest, APlainPasswordOfAnEarlierVersionIsReadAndSealedAtTheNextSave) {
    profile::QMINI_GETQMFOLDER();  // makes the settings folder
    // The file is written by hand with values beyond the limits: 60 letters for a user of at most
    // 50, and a time-out of 900 that is read as 255. The password has no seal prefix and is
    // therefore taken as it stands.
    testkit::writeFile(ini("Annex.INI"),
                       "[SetupAddressCheck]\nPassword=old plain\nTimeOut=900\nUser=" +
                           std::string(60, 'U') + "\nEncodingType=XML\nTraceLevel=2\n");
    WebToolsSettings s = loadSettings(kPointVerifySettings);
    EXPECT_EQ(s.password, "old plain");
    EXPECT_EQ(s.user.size(), 50u);
    EXPECT_EQ(s.timeOut, 255);
    EXPECT_EQ(s.encodingType, "XML");
    EXPECT_EQ(s.traceLevel, 2);
    ASSERT_TRUE(saveSettings(kPointVerifySettings, s));
    // Saving what was loaded is enough to replace the plain text; the load after it shows that the
    // sealed value still opens to the same password.
    EXPECT_EQ(testkit::readFile(ini("Annex.INI")).find("old plain"), std::string::npos);
    EXPECT_EQ(loadSettings(kPointVerifySettings).password, "old plain");
}

TEST_F(SettingsTest, ASealUnderAnotherKeyDoesNotOpen) {
    testkit::TempFolder other;
    const std::string sealed = sealSecret("secret", other.file("other.key"));
    ASSERT_FALSE(sealed.empty());
    // The right key is tried first, so that the refusals below come from the key or the changed
    // text and not from a seal that never opened.
    EXPECT_EQ(openSecret(sealed, other.file("other.key")), std::optional<std::string>("secret"));
    EXPECT_EQ(openSecret(sealed, secretKeyFile()), std::nullopt);
    std::string tampered = sealed;
    const size_t at = kSealPrefix.size() + 20;  // inside the sealed text
    // The character is replaced by one that is sure to differ: an A becomes a B, and anything else
    // becomes an A. One changed character must make the whole seal fail to open, not give back a
    // slightly different password.
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    EXPECT_EQ(openSecret(tampered, other.file("other.key")), std::nullopt);
    EXPECT_NE(sealSecret("secret", other.file("other.key")), sealed);  // a fresh nonce each time
}

}  // namespace
}  // namespace qm::webtools
