/*
 * Checks the model tables, the driver base's settings and buffer handling, and the cutting of
 * messages, all through concrete driver classes. The ScaleModels tests work on drivers that never
 * open a port. Tests that open one first set up a Bench with a simulated scale, which must outlive
 * the driver's use of it. Most tests walk a table of cases, and several reuse the same driver from
 * case to case, so the order of rows and statements can matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/line_drivers.hpp"
#include "weighstation/drivers/no_scale.hpp"
#include "weighstation/drivers/r358_drivers.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"
#include "weighstation/drivers/usb_driver.hpp"

namespace scale = qm::scale;
using scale::testing::poll;

namespace {

// The base's message cutting, reached from a test.
class Cutter : public scale::cKestrelonKTPDriver {
  public:
    using cScaleDriver::extractMessage;
};

}  // namespace

// Covers each format code once or more, with 0 and 6 as the neighbours just outside the known
// range. 5 lb and 2.5 oz give 5 + 2.5/16 = 5.15625, and a text that is no number gives 0. The
// tolerance allows for rounding in the divisions.
TEST(ScaleModels, ReadingToPounds) {
    const struct {
        uint8_t format;
        const char* weight;
        const char* ounces;
        double pounds;
    } cases[] = {
        {2, "1", "8", 1.5},        {3, "24", "", 1.5},
        {4, "453.59237", "", 1.0}, {5, "1", "", 2.2046226218487757},
        {1, "12.34", "", 12.34},   {1, "-0.30", "", -0.3},
        {2, "5", "2.5", 5.15625},  {0, "12", "", 0},
        {6, "12", "", 0},          {1, "LB", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(scale::ReadingToPounds(c.format, c.weight, c.ounces), c.pounds, 1e-12)
            << int(c.format) << " " << c.weight;
    }
}

TEST(ScaleModels, VendorsAndModelTexts) {
    scale::cKestrelonKTPDriver ktp;
    // The vendor name and the choice text are simply joined; the space between them is the one
    // that starts the choice text.
    EXPECT_EQ(ktp.ModelDescription(70, 0), "Kestrelon R461 Postal Shipping Scale");
    EXPECT_EQ(ktp.ModelDescription(516, 0), "Varnholt VQ-D - Roller-Top Parcel Scale");
    EXPECT_EQ(ktp.ModelDescription(600, 0), "Kestrelon R400-Series");  // the object's own name
    // Code 0 asks for the driver's own model, which is the default 68 here, and the second
    // argument adds the description.
    EXPECT_EQ(ktp.ModelDescription(0, 1), "Kestrelon R400-Series - Postal Weight Classifier");
    scale::cNoScale none;
    EXPECT_EQ(none.ModelDescription(0, 1), "No Scale");
    EXPECT_EQ(scale::cScaleDriver::VendorName(2050), "Ombrevale");
    EXPECT_EQ(scale::cScaleDriver::VendorCode(129), "GD");
    EXPECT_EQ(scale::cScaleDriver::VendorCode(64 | 2048), "KN");  // the lowest vendor bit
    EXPECT_TRUE(scale::cScaleDriver::VendorName(3).blank());
    EXPECT_EQ(ktp.ModelTag(), "KN R400-Series");
    // The blanks around the name are dropped and the letters become capitals.
    ktp.SetUserSuppliedModel("  r461x  ");
    EXPECT_EQ(ktp.ModelTag(), "KN R461X");
    scale::BYTE user = 0;
    // With 1 as the second argument the vendor name is left out; with 0, as further down, it comes
    // first. The flag reports that the name is the user's.
    EXPECT_EQ(ktp.ModelName(user, 1), "R461X");
    EXPECT_EQ(user, 1);
    ktp.SetUserSuppliedModel("abc");  // three characters are not a model name
    // The earlier name stays in force, so a name that is too short is ignored and does not clear
    // the old one.
    EXPECT_EQ(ktp.ModelName(user, 0), "Kestrelon R461X");
    ktp.SetUserSuppliedModel("R400-SERIES");
    // The full text would have 9 + 1 + 11 = 21 characters, so the last S is lost.
    EXPECT_EQ(ktp.ModelName(user, 0), "Kestrelon R400-SERIE");  // twenty characters
}

// Codes outside a class's list fall back to its default: 5 becomes 68, 999 becomes 129 and 600
// becomes 513. The R465 and R358 classes have empty lists, so they keep their single model
// whatever code is set. The unconfirmed column follows the rule in the class row: KTP is confirmed
// only at 70, Grisdale and Varnholt at anything but their default.
TEST(ScaleModels, ModelCodesPerDriverClass) {
    scale::cKestrelonKTPDriver ktp;
    scale::cGrisdaleDriver grisdale;
    scale::cVarnholtVQDriver varnholt;
    scale::cKestrelonR465Driver r465;
    scale::cOmbrevaleR358Driver r358;
    const struct {
        scale::cScaleDriver* driver;
        scale::ULONG code;
        scale::ULONG assumed;
        const char* name;
        double defaultMax;
        scale::BYTE unconfirmed;
    } cases[] = {
        {&ktp, 70, 70, "R461", 70, 0},
        {&ktp, 69, 69, "R500-Series", 70, 1},
        {&ktp, 5, 68, "R400-Series", 70, 1},
        {&grisdale, 131, 131, "Brevant", 150, 0},
        {&grisdale, 999, 129, "Unspecified", 150, 1},
        {&varnholt, 517, 517, "VQ-C", 30, 0},
        {&varnholt, 516, 516, "VQ-D", 250, 0},
        {&varnholt, 600, 513, "VQ-Series", 150, 1},
        {&r465, 70, 66, "R465", 70, 0},
        {&r358, 65, 2049, "R358OV", 10, 0},
    };
    for (const auto& c : cases) {
        c.driver->SetModelCode(c.code);
        EXPECT_EQ(c.driver->GetAssumedCode(), c.assumed) << c.code;
        EXPECT_EQ(c.driver->M_SCALEMODELASSUMEDNAME, c.name) << c.code;
        EXPECT_EQ(c.driver->M_DEFAULTMAXWEIGHT, c.defaultMax) << c.code;
        EXPECT_EQ(c.driver->IsModelUnconfirmed(), c.unconfirmed) << c.code;
    }
    // The loop leaves both drivers on an unconfirmed default model, 68 and 513. Only the KTP row
    // has maxWeightUnconfirmed set, so an unconfirmed model does not by itself make the maximum
    // unconfirmed.
    EXPECT_EQ(ktp.IsMaxWeightUnconfirmed(), 1);
    EXPECT_EQ(varnholt.IsMaxWeightUnconfirmed(), 0);
}

// The overweight limit is the maximum in force plus five percent: 150 gives 157.5, 200 gives 210
// and 70 gives 73.5.
TEST(ScaleModels, UserMaximum) {
    scale::cVarnholtVQDriver varnholt;
    varnholt.AssignScaleNo(1);
    EXPECT_DOUBLE_EQ(varnholt.M_OVERWEIGHTLIMIT, 157.5);
    varnholt.SetUserMaxWeight(100);  // below the model's 150 lb
    // Starts at 9 so that a call which failed to write the flag would show up.
    scale::BYTE user = 9;
    EXPECT_EQ(varnholt.GetMaxWeight(user), 150);
    EXPECT_EQ(user, 0);
    EXPECT_DOUBLE_EQ(varnholt.M_OVERWEIGHTLIMIT, 157.5);
    // Above the model's 150, so this time the user's value replaces it and the limit moves along.
    varnholt.SetUserMaxWeight(200);
    EXPECT_EQ(varnholt.GetMaxWeight(user), 200);
    EXPECT_EQ(user, 1);
    EXPECT_DOUBLE_EQ(varnholt.M_OVERWEIGHTLIMIT, 210);
    // The default model drops the user maximum but keeps the limit.
    varnholt.SetModelCode(600);
    EXPECT_EQ(varnholt.M_USERSUPPLIEDMAXWEIGHT, 0);
    EXPECT_DOUBLE_EQ(varnholt.M_OVERWEIGHTLIMIT, 210);

    scale::cKestrelonR465Driver r465;
    r465.AssignScaleNo(1);
    // The R465 row does not take a user maximum, so even a value above the model's 70 changes
    // nothing.
    r465.SetUserMaxWeight(200);
    EXPECT_EQ(r465.GetMaxWeight(user), 70);
    EXPECT_EQ(user, 0);
    EXPECT_DOUBLE_EQ(r465.M_OVERWEIGHTLIMIT, 73.5);
}

TEST(ScaleModels, BaudRatesLineOptionsAndProperties) {
    scale::cKestrelonKTPDriver ktp;
    scale::cKestrelonR465Driver r465;
    scale::cGrisdaleDriver grisdale;
    scale::cVarnholtVQDriver varnholt;
    scale::cKestrelonR358Driver r358;
    scale::cOmbrevaleR358UsbDriver usb;
    scale::cNoScale none;
    const auto bauds = [](scale::cScaleDriver& d) {
        std::string out = std::to_string(d.FirstBaud());
        // The bound ends the loop even if a driver never returned the closing 0. A class without
        // baud rates yields 0 from the first call and again from the next, hence "0 0" in the
        // table.
        for (int i = 0; i < 8; ++i) {
            const auto b = d.NextBaud();
            out += " " + std::to_string(b);
            if (b == 0) {
                break;
            }
        }
        return out;
    };
    const auto options = [](scale::cScaleDriver& d) {
        std::string text;
        scale::BYTE parity = 0;
        scale::BYTE size = 0;
        std::string out;
        for (bool more = d.FirstLineOption(text, parity, size) != 0; more;
             more = d.NextLineOption(text, parity, size) != 0) {
            // Parity is written before the byte size, so "27" means even parity with 7 bits.
            out += "[" + text + " " + std::to_string(parity) + std::to_string(size) + "]";
        }
        return out;
    };
    const std::string three =
        "[ Even Parity -- 7 bits 27][ Odd Parity -- 7 bits 17][ No Parity -- 8 bits 08]";
    // The last two columns are the property bits in postal and in precision mode. High-resolution
    // classes swap 32 for 64 when precision mode is on and keep their fixed bits, 1 and 16, with 2
    // added for the R465, which can calibrate. The other scales stay at 32 in both modes, and the
    // empty slot has no bits at all.
    const struct {
        scale::cScaleDriver* driver;
        const char* bauds;
        std::string options;
        scale::BYTE stopBits;
        scale::LONG postal;
        scale::LONG precision;
    } cases[] = {
        {&ktp, "2400 4800 9600 19200 0", three, 0, 1 | 16 | 32, 1 | 16 | 64},
        {&r465, "9600 0", "[ No Parity -- 8 bits 08]", 0, 1 | 2 | 16 | 32, 1 | 2 | 16 | 64},
        {&grisdale, "9600 0", "[ Odd Parity -- 7 bits 17]", 2, 32, 32},
        {&varnholt, "2400 4800 9600 19200 0", three, 0, 1 | 16 | 32, 1 | 16 | 64},
        {&r358, "2400 0", "[ No Parity -- 8 bits 08]", 0, 32, 32},
        {&usb, "0 0", "", 0, 32, 32},
        {&none, "0 0", "", 0, 0, 0},
    };
    scale::FixedServiceLink link;
    // Must be in place before the loop, because PropertyBits takes the precision mode from this
    // link.
    scale::testing::ScopedServiceLink use(link);
    for (const auto& c : cases) {
        EXPECT_EQ(bauds(*c.driver), c.bauds) << c.driver->M_SCALEMODELCLASSCODE;
        EXPECT_EQ(options(*c.driver), c.options) << c.driver->M_SCALEMODELCLASSCODE;
        EXPECT_EQ(c.driver->StopBits(), c.stopBits);
        link.precisionMode = false;
        EXPECT_EQ(c.driver->PropertyBits(), c.postal) << c.driver->M_SCALEMODELCLASSCODE;
        link.precisionMode = true;
        EXPECT_EQ(c.driver->PropertyBits(), c.precision) << c.driver->M_SCALEMODELCLASSCODE;
    }
    EXPECT_EQ(ktp.CurrentBaud(), 9600u);  // the default while no port is open
}

// Each kind of refusal has its own result: 2 for settings that do not fit, 3 for a port that is
// missing and 1 for a malformed group.
TEST(ScaleDriverBase, OpeningChecksTheSlotSettings) {
    scale::testing::Bench bench(qm::scalesim::Protocol::Ktp9);
    scale::cKestrelonKTPDriver d;
    d.AssignScaleNo(1);
    const struct {
        scale::GSS gss;
        scale::BYTE result;
    } cases[] = {
        {scale::testing::slotSettings(2, 1, 9600, 0, 8), 2},  // another slot's settings
        {scale::testing::slotSettings(1, 0, 9600, 0, 8), 2},  // no such port number
        {scale::testing::slotSettings(1, 3, 9600, 0, 8), 3},  // COM3 is not there
        {scale::testing::slotSettings(1, 1, 300, 0, 8), 2},   // a baud rate no port takes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.OpenDriver(&c.gss, sizeof c.gss), c.result);
        // Matters most for the baud rate row: cSerialPort::Open refuses 300 only after the device
        // is open, so the driver has to make sure it ends up closed.
        EXPECT_EQ(d.M_COMMIO.IsOpen(), 0);
        EXPECT_EQ(d.CurrentPort(), 0);
        EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 1);
    }
    scale::GSS bad = scale::testing::slotSettings(1, 1, 9600, 0, 8);
    // The structure passed is whole; only the size it states is wrong, and that alone must be
    // enough to refuse it.
    bad.GROUPSIZE = 73;
    EXPECT_EQ(d.OpenDriver(&bad, sizeof bad), 1);
    // The empty slot opens without a port.
    scale::cNoScale none;
    // No settings are needed here, so null with size 0 is accepted where the other drivers expect
    // a GSS.
    EXPECT_EQ(none.OpenDriver(nullptr, 0), 0);
    none.SetUserName("Mine");
    EXPECT_TRUE(none.GetUserName().blank());
}

TEST(ScaleDriverBase, NoReadingWhileCalibratingOrOutsideAPoll) {
    scale::testing::Bench bench(qm::scalesim::Protocol::Ktp9);
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(scale::testing::openOnCom1(d), 0);
    bool delivered = false;
    // This first poll must deliver, otherwise the refusals below could come from a faulty set-up
    // instead of the two flags.
    poll(d, &delivered);
    EXPECT_TRUE(delivered);
    // Taken after the good poll, so the comparison at the end covers both refused polls together.
    const int commands = bench.sim.commands();
    d.M_CALIBRATIONINPROGRESS = 1;
    const SCALEREADING r = poll(d, &delivered);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(r.READINGCODE, 0);
    d.M_CALIBRATIONINPROGRESS = 0;
    bench.link.pollInProgress = false;
    poll(d, &delivered);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(bench.sim.commands(), commands);  // nothing was sent to the scale
}

// The position counts from 1 and names the first character that stays: 3 leaves "cdef" and 2
// leaves "bcdef". Positions 0 and 1 empty the buffer, and so does one past the end, such as 5 for
// the four characters left in the second step.
TEST(ScaleDriverBase, TheInputBuffer) {
    Cutter d;
    d.AppendInput("abcdef", 6);
    d.DiscardInputThrough(3);
    EXPECT_EQ(d.Input(), "cdef");
    d.DiscardInputThrough(5);  // through the last character
    EXPECT_EQ(d.Input(), "");
    const struct {
        int position;
        const char* left;
    } discards[] = {{1, ""}, {0, ""}, {2, "bcdef"}, {7, ""}, {8, ""}};
    for (const auto& c : discards) {
        d.ClearInput();
        d.AppendInput("abcdef", 6);
        d.DiscardInputThrough(c.position);
        EXPECT_EQ(d.Input(), c.left) << c.position;
    }
    d.ClearInput();
    // 2990 and 10 characters fill the buffer to exactly 3000, which still fits. The next one would
    // exceed it, so the old text is dropped and only the new one is kept.
    d.AppendInput(std::string(2990, 'x'), 2990);
    d.AppendInput("0123456789", 10);
    EXPECT_EQ(d.M_INPBUFFCHARCOUNT, 3000);
    d.AppendInput("Z", 1);  // past 3000: the old text goes first
    EXPECT_EQ(d.Input(), "Z");
    // The count limits what is taken, so only two of the three characters arrive.
    d.AppendInput("abc", 2);
    EXPECT_EQ(d.Input(), "Zab");
}

// The literals are split after each hex escape because the escape would otherwise swallow the
// digits that follow. A message runs from the start character through the end character and text
// before it is lost. 0x82 and 0x8D match 0x02 and 0x0D once the top bit is ignored, yet the
// message keeps them unchanged. The last case is cut to 60 characters, the start plus 59 digits,
// and its remainder is dropped too.
TEST(ScaleDriverBase, MessagesAreCutFromTheBuffer) {
    const struct {
        std::string buffer;
        std::string message;
        std::string left;
    } cases[] = {
        {"noise", "", ""},  // no start: all goes
        {"xx\x02"
         "12",
         "",
         "\x02"
         "12"},  // a message still arriving stays
        {"\x02"
         "12",
         "",
         "\x02"
         "12"},  // also at the very front
        {"x\x02"
         "1.5\rrest",
         "\x02"
         "1.5\r",
         "rest"},  // cut through its end
        {"\x82"
         "9\x8D"
         "z",
         "\x82"
         "9\x8D",
         "z"},  // parity bits do not count
        {"\x02" + std::string(70, '5') + "\r", "\x02" + std::string(59, '5'), ""},
    };
    for (const auto& c : cases) {
        // A new object for each case, since text left in the buffer would run into the next one.
        Cutter d;
        d.AppendInput(c.buffer, static_cast<scale::LONG>(c.buffer.size()));
        EXPECT_EQ(d.extractMessage('\x02', '\r', 60), c.message) << c.buffer;
        EXPECT_EQ(d.Input(), c.left) << c.buffer;
    }
}

TEST(ScaleDriverBase, ResettingTheUserSettings) {
    scale::testing::Bench bench(qm::scalesim::Protocol::Ktp9);
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(scale::testing::openOnCom1(d), 0);
    // Shows that opening did set a name, so the blank after the reset means something.
    EXPECT_EQ(d.GetUserName(), "Shipping");
    d.SetUserSuppliedModel("R461X");
    d.SetUserMaxWeight(100);
    d.ResetUserSettings();
    EXPECT_TRUE(d.GetUserName().blank());
    EXPECT_TRUE(d.M_USERSUPPLIEDSCALEMODEL.blank());
    EXPECT_EQ(d.M_USERSUPPLIEDMAXWEIGHT, 0);
    EXPECT_EQ(d.M_COMMIO.IsOpen(), 0);
    // Closing the port sets its parity field to 0, so the 99 has to be written after the close. It
    // lies outside the parities 0 to 2 that a port accepts.
    EXPECT_EQ(d.CurrentParity(), 99);
    EXPECT_EQ(d.M_COMMIO.MI_PARITY, 99);
}
