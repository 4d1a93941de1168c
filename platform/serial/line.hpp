#pragma once
// Serial lines: the line settings and read time-outs of a terminal device, with the meaning
// the scale drivers give them (a read waits for the first byte up to a total time, then takes
// what follows until the line has been quiet for the interval time).

#include <cstddef>
#include <cstdint>
#include <optional>

struct termios;

namespace qm::serial {

struct LineSettings {
    uint32_t baudRate = 9600;
    uint8_t byteSize = 8;  // 5 to 8
    uint8_t parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stopBits = 0;  // 0 one, 1 one and a half (taken as two), 2 two
    bool ctsFlow = false;
    bool xonXoffOut = false;
    bool xonXoffIn = false;
};

// All in milliseconds. readInterval 0xFFFFFFFF with both read totals 0 returns at once with
// what has arrived; all read values 0 wait without limit for the bytes asked for.
struct CommTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

bool isTerminal(int fd);
// False (last error set) when fd is not a terminal or a setting cannot be applied.
bool getLineSettings(int fd, LineSettings& out);
bool setLineSettings(int fd, const LineSettings& settings);
// The conversions between the settings and a terminal's attributes.
LineSettings lineSettingsOf(const termios& t);
bool applyLineSettings(const LineSettings& settings, termios& t);
// Puts the terminal into raw mode for reading with readWithTimeouts.
bool makeRaw(int fd);

// One read by the time-out rules above; the count delivered.
std::optional<size_t> readWithTimeouts(int fd, void* buf, size_t n, const CommTimeouts& t);

}  // namespace qm::serial
