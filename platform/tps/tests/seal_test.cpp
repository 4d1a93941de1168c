// The seal checked as an image is read in, part by part, says what the check of the whole image
// says, however the parts fall: sound for an image as sealed, broken for one with a bit
// flipped anywhere, none for an image without a seal or too short to hold one.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/tps/seal.hpp"

namespace qm::tps {
namespace {

// A sealed image of `size` bytes of a SQLite-like header and varied content.
std::vector<unsigned char> sealedImage(std::size_t size) {
    std::vector<unsigned char> image(size);
    for (std::size_t i = 0; i < size; ++i) {
        image[i] = static_cast<unsigned char>((i * 2654435761u) >> 11);
    }
    sealImage(image.data(), image.size());
    return image;
}

Seal checkedInParts(const std::vector<unsigned char>& image, std::size_t part) {
    SealCheck check(image.size());
    for (std::size_t inPlace = 0; inPlace < image.size();) {
        inPlace = std::min(image.size(), inPlace + part);
        check.advance(image.data(), inPlace);
    }
    return check.result(image.data());
}

TEST(SealCheck, ReadInPartsItSaysWhatTheWholeImageSays) {
    const std::size_t sizes[] = {60, 100, 103, 104, 135, 136, 4096, 100000 + 13};
    const std::size_t parts[] = {1, 7, 32, 100, 4096, 1 << 20};
    for (const std::size_t size : sizes) {
        std::vector<unsigned char> image = sealedImage(size);
        const Seal whole = sealOf(image.data(), image.size());
        EXPECT_EQ(whole, size < 100 ? Seal::None : Seal::Sound) << size;
        std::vector<std::size_t> flips = {size - 1, size / 2};
        if (size > 104) {
            flips.push_back(101);  // just past the header
        }
        for (const std::size_t part : parts) {
            EXPECT_EQ(checkedInParts(image, part), whole) << size << " in parts of " << part;
            for (const std::size_t at : flips) {
                if ((at >= 24 && at < 28) || (at >= 92 && at < 96)) {
                    continue;  // words that mark a copy changed since: no seal, not broken
                }
                image[at] ^= 0x10;
                EXPECT_EQ(checkedInParts(image, part), sealOf(image.data(), image.size()))
                    << size << " flipped at " << at << " in parts of " << part;
                if (size >= 100) {
                    EXPECT_EQ(checkedInParts(image, part), Seal::Broken) << size << " " << at;
                }
                image[at] ^= 0x10;
            }
        }
    }
}

TEST(SealCheck, AnImageWithoutASealIsNeverBroken) {
    std::vector<unsigned char> image(5000, 7);
    EXPECT_EQ(checkedInParts(image, 64), Seal::None);
    image = sealedImage(5000);
    image[24] = 1;  // a writer's change counter: the writer's copy, no longer sealed
    EXPECT_EQ(checkedInParts(image, 64), Seal::None);
    EXPECT_EQ(sealOf(image.data(), image.size()), Seal::None);
}

}  // namespace
}  // namespace qm::tps
