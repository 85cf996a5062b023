#include "support/reference_picture.h"

namespace morvantis::fuzz {

namespace {

// One run-length reader: the current record and how much of it has been taken.
class Reader {
  public:
    Reader(std::span<const std::uint8_t> bank, std::size_t start) : bank_(bank), record_(start) {}

    // The next byte, or nullopt when it (or the head of a record on the way) lies outside the bank.
    std::optional<std::uint8_t> next() {
        for (;;) {
            const auto head = at(record_);
            const auto second = at(record_ + 1);
            if (!head || !second) return std::nullopt;
            if (*head != 0) {
                if (taken_ < *head) {
                    ++taken_;
                    return second;
                }
                record_ += 2;
            } else {
                if (taken_ < *second) return at(record_ + 2 + taken_++);
                record_ += 2u + *second;
            }
            taken_ = 0;
        }
    }

  private:
    std::optional<std::uint8_t> at(std::size_t i) const {
        if (i >= bank_.size()) return std::nullopt;
        return bank_[i];
    }

    std::span<const std::uint8_t> bank_;
    std::size_t record_;
    std::size_t taken_ = 0;
};

std::array<std::uint8_t, 4> cell_row(std::uint8_t mask, std::uint8_t colour) {
    const int colour0 = ((colour >> 4) & 8) | (colour & 7);
    const int colour1 = (colour >> 3) & 15;
    std::array<int, 8> pixels{};
    for (int i = 0; i < 8; ++i) pixels[std::size_t(i)] = ((mask >> (7 - i)) & 1) ? colour1 : colour0;
    std::array<std::uint8_t, 4> out{};
    for (std::size_t k = 0; k < 4; ++k) out[k] = std::uint8_t(16 * pixels[2 * k] + pixels[2 * k + 1]);
    return out;
}

}  // namespace

std::optional<ReferencePicture> reference_decode(std::span<const std::uint8_t> bank, std::size_t offset) {
    if (offset + 3 > bank.size()) return std::nullopt;
    ReferencePicture p;
    p.columns = bank[offset + 1] + 1;
    p.rows = (bank[offset + 2] + 1) * 8;
    if (p.columns > 40 || p.rows > 200 || std::size_t(p.columns * p.rows * 4) > decode_buffer_size)
        return std::nullopt;

    // The colour stream follows the mask stream's records and two bytes; records that would yield more
    // than W x H bytes leave no place for it.
    long remaining = long(p.columns) * p.rows;
    std::size_t position = offset + 3;
    while (remaining != 0) {
        if (position + 1 >= bank.size()) return std::nullopt;
        const int head = bank[position];
        const int length = head != 0 ? head : bank[position + 1];
        if (length > remaining) return std::nullopt;
        remaining -= length;
        position += head != 0 ? 2 : std::size_t(length) + 2;
    }

    Reader masks(bank, offset + 3);
    Reader colours(bank, position + 2);
    const std::size_t total = std::size_t(p.columns) * std::size_t(p.rows);
    p.strips.resize(total * 4);
    for (int s = 0; s < p.columns; ++s)
        for (int j = 0; j < p.rows; ++j) {
            const auto m = masks.next();
            const auto b = colours.next();
            if (!m || !b) return std::nullopt;
            const auto bytes = cell_row(*m, *b);
            for (std::size_t i = 0; i < 4; ++i)
                p.strips[std::size_t(s) * std::size_t(p.rows) * 4 + std::size_t(j) * 4 + i] = bytes[i];
        }
    return p;
}

std::uint8_t reference_dithered_colour(const DitherTable& table, std::uint8_t source, int x, int y) {
    const bool first = ((x & 1) == 0) == ((y & 1) == 0);
    return std::uint8_t(table[source & 15][first ? 0 : 1] >> 4);
}

}  // namespace morvantis::fuzz
