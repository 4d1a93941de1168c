// What the main window shows of a reading.
#include "weighstation/program/display.hpp"

#include "weighstation/drivers/ktp_drivers.hpp"

#include <gtest/gtest.h>

namespace st = qm::station;
namespace c = qm::station::colours;

namespace {

// Starts from a cleared structure, so any field a test leaves alone holds what clearScaleReading
// put there. The defaults let a test name only the code it is about and then change other fields
// on its own copy.
SCALEREADING reading(uint8_t code, uint8_t format = 1, const char* pounds = "3",
                     const char* ounces = "") {
    SCALEREADING r;
    clearScaleReading(r);
    r.READINGCODE = code;
    r.WEIGHTFORMATCODE = format;
    r.POUNDSPARTREADING = pounds;
    r.OUNCESPARTREADING = ounces;
    return r;
}

}  // namespace

TEST(ReadingDisplay, ByCodeAndFormat) {
    // For a weight, the format picks the wording: format 2 joins "3" and "4.5" into "3 lb 4.5 oz",
    // and format 5 turns "1.2" into "1.2 kg". Format 9 yields blank text but keeps the black and
    // green of a weight.
    const struct {
        SCALEREADING r;
        std::string display;
        qm::win::Colour background;
        qm::win::Colour text;
        std::string single;
    } cases[] = {
        {reading(0), "Unconnected", c::kSilver, c::kGrey, ""},
        {reading(1), "No Response", c::kSilver, c::kRed,
         "Cannot read the scale. Check power/cable."},
        {reading(4, 2, "3", "4.5"), "3 lb 4.5 oz", c::kBlack, c::kBrightGreen, ""},
        {reading(3, 5, "1.2"), "1.2 kg", c::kBlack, c::kBrightGreen, ""},
        {reading(4, 9), "", c::kBlack, c::kBrightGreen, ""},
        {reading(7), "Hardware Error", c::kSilver, c::kRed, "Scale reports a hardware problem."},
        {reading(8), "Power OFF", c::kSilver, c::kGrey, ""},
    };
    for (const auto& k : cases) {
        const auto v = st::readingView(k.r);
        // Stops the test here on an empty optional, since the lines below dereference it.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->display, k.display);
        EXPECT_EQ(v->background, k.background) << k.display;
        EXPECT_EQ(v->text, k.text) << k.display;
        EXPECT_EQ(v->singleError, k.single) << k.display;
    }
    // An unhandled code gives no view at all, unlike the unhandled format above, which gives a
    // view with blank text.
    EXPECT_FALSE(st::readingView(reading(9)).has_value());
}

TEST(ReadingDisplay, AScaleThatWentAwayIsNamedInWords) {
    SCALEREADING r = reading(7);
    // Code 7 alone reads "Hardware Error", as in the table above; with this status and an away
    // device the same code must read "No Response".
    r.SCALESTATUS = qm::scale::status::kReadError;
    qm::scale::setAwayDevice(r, "/dev/ttyUSB0");
    const auto v = st::readingView(r);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->display, "No Response");
    EXPECT_EQ(v->singleError, "Scale not answering on /dev/ttyUSB0.");
    EXPECT_EQ(v->slotError, "Scale not answering on /dev/ttyUSB0.");
    qm::scale::cKestrelonKTPDriver ktp;
    const std::string diagnostic = st::diagnosticText(ktp, r);
    // Position 0 means the sentence has to open the diagnostic, not merely occur in it.
    EXPECT_EQ(diagnostic.find("Scale not answering on /dev/ttyUSB0."), 0u) << diagnostic;
    EXPECT_EQ(diagnostic.find('#'), std::string::npos) << diagnostic;
}

TEST(ReadingDisplay, ModelLineOfAnIdentifiedScale) {
    SCALEREADING r = reading(4);
    r.SCALEMODELDESCR = "Kestrelon KTP-9 Postal Scale";
    r.SCALEIDENTIFICATION = 1;
    r.MAXWEIGHT = 150;
    r.SCALETITLE = "Front desk";
    const st::TitleView t = st::titleView(r);
    // The 28-character description is cut to its first 20, "Kestrelon KTP-9 Post", before the
    // capacity is appended with two decimals.
    EXPECT_EQ(t.title, "Kestrelon KTP-9 Post - MaxWt 150.00lb");
    EXPECT_EQ(t.titleColour, c::kBlue);
    EXPECT_EQ(t.userName, "Front desk");
    // MAXWEIGHT and SCALETITLE stay set, so this flag alone takes away the capacity, the blue and
    // the user's name.
    r.SCALEIDENTIFICATION = 0;
    EXPECT_EQ(st::titleView(r).title, "Kestrelon KTP-9 Post");
    EXPECT_EQ(st::titleView(r).titleColour, c::kGrey);
    EXPECT_EQ(st::titleView(r).userName, "");
}

TEST(ReadingDisplay, InfoPaneByCode) {
    EXPECT_EQ(st::infoPane(0), st::InfoPane::Unconnected);
    EXPECT_EQ(st::infoPane(4), st::InfoPane::Properties);
    for (uint8_t code : {1, 2, 5, 6, 7}) {
        EXPECT_EQ(st::infoPane(code), st::InfoPane::Diagnostic);
    }
    EXPECT_EQ(st::infoPane(8), st::InfoPane::Unchanged);
}

// The diagnostic and the device line name the whole model, not the 20 characters that the
// model line of the reading has room for.
TEST(ReadingDisplay, TheDiagnosticAndTheDeviceLineNameTheWholeModel) {
    qm::scale::cKestrelonR465Driver r465;
    const std::string model = "Kestrelon R465 - Counter Mail Scale";
    const std::string diagnostic = st::diagnosticText(r465, reading(2));
    // Matching on through the full stop and the blank line makes a name cut to "Kestrelon R465 -
    // Cou" fail.
    EXPECT_NE(diagnostic.find("is expected of a " + model + ".\r\n\r\nTry connecting"),
              std::string::npos)
        << diagnostic;
    EXPECT_EQ(st::propertyLines(r465).text[0], "Device:  " + model);
}

// Once the user has given the capacity it is no guess, whether or not he named the model.
TEST(ReadingDisplay, ACapacityTheUserGaveIsNoGuess) {
    qm::scale::cKestrelonKTPDriver ktp;
    ktp.SetModelCode(70);
    // With only a model code set, the capacity line, at index 2, is still marked as a guess.
    EXPECT_NE(st::propertyLines(ktp).text[2].find("(program's best guess)"), std::string::npos);
    ktp.SetUserMaxWeight(150);
    const st::PropertyLines p = st::propertyLines(ktp);
    EXPECT_EQ(p.text[2], "Load Capacity: Max load is 150.00 lb (as specified by user).");
    EXPECT_EQ(p.colour[2], c::kBlue);
}
