#pragma once
// The seal a builder puts on a data file it makes: a digest of the file's bytes, kept in the
// two words of the SQLite header that belong to the application (user version and application
// id), so that a reader notices a damaged file however the damage lies. SQLite checks no
// content itself, and a flipped bit in a stored price reads as another, valid, price.
//
// The seal holds for the file as its builder left it, marked by a change counter of 0 (SQLite
// counts every write from 1 on): a copy that an SQLite writer has changed since (a user's own
// copy of a shipped list, edited) is that writer's, kept whole by SQLite's journal, and no
// longer sealed.
//
//   sealImage(bytes, size);                        // the builder, before it writes the file
//   if (sealOf(bytes, size) == Seal::Broken) ...   // a reader: the file is damaged
//
// A reader that reads the image in parts checks it as the parts come, each while it is still
// in the processor's cache:
//   SealCheck check(size);
//   ... more bytes in place ...;  check.advance(bytes, inPlace);
//   if (check.result(bytes) == Seal::Broken) ...   // once all size bytes are in place

#include <cstddef>
#include <cstdint>

namespace qm::tps {

enum class Seal { None, Sound, Broken };

// Seals the whole image of a SQLite file in place (an image shorter than its header is left).
void sealImage(unsigned char* image, std::size_t size);

// Whether the image is sealed and whether its bytes still match the seal.
Seal sealOf(const unsigned char* image, std::size_t size);

// sealOf() of an image of `size` bytes that is read in from its start on.
class SealCheck {
  public:
    explicit SealCheck(std::size_t size);
    // The first `inPlace` bytes of the image are there (never fewer than at the last call).
    void advance(const unsigned char* image, std::size_t inPlace);
    // sealOf(image, size), once all of it is in place.
    Seal result(const unsigned char* image);

  private:
    friend void sealImage(unsigned char* image, std::size_t size);
    // The digest of the whole image, once all of it is in place.
    uint64_t digest(const unsigned char* image);

    std::size_t size_;
    std::size_t at_ = 0;  // bytes digested
    enum class Header { Unread, Sealed, Unsealed } header_ = Header::Unread;
    uint64_t lane_[4];
};

}  // namespace qm::tps
