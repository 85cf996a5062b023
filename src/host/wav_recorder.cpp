/*
 * Streams rendered samples to a file and completes its header last. open writes a header for zero
 * bytes to hold the place, advance_to renders up to one tick period behind the time given, and
 * close renders the rest and writes the header again with the real size. All samples pass through
 * write_until, which counts their bytes in data_bytes_; once too_long_ is set it writes nothing
 * more and close abandons the file.
 */
#include "host/wav_recorder.h"

#include <array>
#include <limits>

#include "common/quote_input.h"
#include "machine/pc_constants.h"

namespace morvantis::host {

namespace {

constexpr std::uint16_t channels = 1;
constexpr std::uint16_t bits_per_sample = 16;
constexpr std::size_t header_size = 44;
// The RIFF chunk's size field, 36 + the data's size, must fit 32 bits.
constexpr std::uint64_t max_data_bytes = std::numeric_limits<std::uint32_t>::max() - 36;
// How far rendering stays behind virtual time; far more than any renderer looks ahead.
constexpr std::uint64_t render_lag_cycles = machine::tick_period_cycles;

// Low byte first on any host: 48,000 (0xBB80) in 4 bytes becomes 80 BB 00 00.
void put_le(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

// RIFF header of a PCM file whose data chunk holds `data_bytes`.
std::array<std::uint8_t, header_size> wav_header(std::uint32_t data_bytes) {
    std::array<std::uint8_t, header_size> h{};
    const std::uint32_t rate = audio_sample_rate_hz;
    const std::uint16_t block_align = channels * bits_per_sample / 8;
    // The array of 5 is four letters and the terminator, which is not copied.
    auto text = [&h](std::size_t at, const char(&s)[5]) {
        for (int i = 0; i < 4; ++i) h[at + std::size_t(i)] = std::uint8_t(s[i]);
    };
    text(0, "RIFF");
    put_le(&h[4], 36 + data_bytes, 4);
    text(8, "WAVE");
    text(12, "fmt ");
    put_le(&h[16], 16, 4);
    put_le(&h[20], 1, 2);  // PCM
    put_le(&h[22], channels, 2);
    put_le(&h[24], rate, 4);
    // Bytes per second: 48,000 x 2 = 96,000.
    put_le(&h[28], rate * block_align, 4);
    put_le(&h[32], block_align, 2);
    put_le(&h[34], bits_per_sample, 2);
    text(36, "data");
    put_le(&h[40], data_bytes, 4);
    return h;
}

}  // namespace

bool WavRecorder::open(const std::string& path, std::string& error) {
    if (!file_.open(path, error)) return false;
    const auto header = wav_header(0);
    file_.write(header.data(), header.size());
    return true;
}

void WavRecorder::advance_to(std::uint64_t cycles) {
    // The check keeps the unsigned subtraction from wrapping during the first tick period.
    if (cycles > render_lag_cycles) write_until(cycles - render_lag_cycles);
}

void WavRecorder::write_until(std::uint64_t cycles) {
    if (!file_.is_open() || too_long_) return;
    samples_.clear();
    renderer_.render_until(cycles, samples_);
    // data_bytes_ never passes max_data_bytes, so this difference cannot wrap, and close can
    // narrow the count to 32 bits.
    if (samples_.size() * 2 > max_data_bytes - data_bytes_) {
        too_long_ = true;
        return;
    }
    std::vector<std::uint8_t> bytes(samples_.size() * 2);
    // The cast keeps a negative sample's two's complement bits: -2 becomes 0xFFFE, stored as FE
    // FF.
    for (std::size_t i = 0; i < samples_.size(); ++i) put_le(&bytes[2 * i], std::uint16_t(samples_[i]), 2);
    file_.write(bytes.data(), bytes.size());
    data_bytes_ += bytes.size();
}

bool WavRecorder::close(std::uint64_t end_cycles, std::string& error) {
    if (file_.is_open()) {
        // No lag here: the sound is rendered right up to the end.
        write_until(end_cycles);
        if (too_long_) {
            file_.abandon();
            error = "cannot write " + quote_input(file_.path(), quoted_path_chars) +
                    ": the sound is longer than the 4 GB of samples a WAV file can state";
            return false;
        }
        const auto header = wav_header(std::uint32_t(data_bytes_));
        if (file_.seek_to_start()) file_.write(header.data(), header.size());
    }
    return file_.close(error);
}

}  // namespace morvantis::host
