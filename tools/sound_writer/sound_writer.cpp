// Tone synthesis, the WAV and Ogg Vorbis writers and the sound list reader.
#include "sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools {

namespace {

// Reads a list of tones, computes their samples and stores them as WAV or Ogg Vorbis files.
// parseSoundList checks the fields and their ranges; writeSound then takes one entry, gets
// interleaved 16-bit samples from synthesize, has wavImage or oggImage build the file in memory,
// and writes it out. synthesize doesn't repeat the range checks, so a caller that fills in a Tone
// itself must keep to them.
constexpr double kPi = 3.14159265358979323846;
// A fixed stream serial keeps the written files the same from build to build.
constexpr int kOggSerial = 0x47525653;
// The length of the fade at both ends of a tone, which avoids a click: 220 frames at 44100 Hz.
constexpr double kRampSeconds = 0.005;

// Writes the lowest bytes first and drops those above the count: 0x0102 in 2 bytes gives 02 01.
void putLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header),
               static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first, as the subtraction would wrap for a text shorter than the tail.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::vector<std::int16_t> synthesize(const Tone& tone) {
    // Multiplied in 64 bits: 96000 Hz times 600000 ms, both allowed by the list, is far beyond 32
    // bits.
    const std::int64_t frames = static_cast<std::int64_t>(tone.sampleRate) * tone.durationMs / 1000;
    // A short tone fades over a quarter of its frames at most, so the two fades don't meet: 80
    // frames at 8000 Hz give 20 instead of 40.
    const std::int64_t ramp = std::min<std::int64_t>(
        static_cast<std::int64_t>(tone.sampleRate * kRampSeconds), frames / 4);
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames * tone.channels));
    double phase = 0.0;
    for (std::int64_t i = 0; i < frames; ++i) {
        // Runs from 0 at the first frame to 1 at the last; a single frame would divide by zero.
        double t = frames > 1 ? static_cast<double>(i) / static_cast<double>(frames - 1) : 0.0;
        double frequency = tone.waveform == Waveform::Sweep
                               ? tone.frequency + (tone.endFrequency - tone.frequency) * t
                               : tone.frequency;
        double value = std::sin(phase);
        if (tone.waveform == Waveform::Square)
            value = value >= 0.0 ? 1.0 : -1.0;
        // Adding up the phase keeps the wave continuous while a sweep changes its frequency. At
        // 440 Hz and 44100 frames a second the step is about 0.0627 radians.
        phase += 2.0 * kPi * frequency / tone.sampleRate;
        double envelope = 1.0;
        if (ramp > 0)
            envelope = std::min(
                {1.0, static_cast<double>(i) / ramp, static_cast<double>(frames - 1 - i) / ramp});
        // Scaling by 32767 keeps an amplitude of 1.0 inside 16 bits in both directions.
        auto sample =
            static_cast<std::int16_t>(std::lround(value * envelope * tone.amplitude * 32767.0));
        for (int c = 0; c < tone.channels; ++c)
            samples.push_back(sample);
    }
    return samples;
}

std::string wavImage(const std::vector<std::int16_t>& samples, int sampleRate, int channels,
                     WavHeader header) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const bool extensible = header != WavHeader::Plain;
    // The long form adds a 2-byte size and the 22 bytes it announces to the basic 16.
    const std::uint32_t formatBytes = extensible ? 40 : 16;
    std::string out = "RIFF";
    // Counts what follows this field: 4 bytes of "WAVE", two chunk headers of 8, the format and
    // the data. A plain file with 1000 data bytes has 1036 here and is 1044 long.
    putLE(out, 20 + formatBytes + dataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, formatBytes, 4);
    putLE(out, extensible ? 0xFFFE : 1, 2); // WAVE_FORMAT_EXTENSIBLE or PCM
    putLE(out, static_cast<std::uint32_t>(channels), 2);
    putLE(out, static_cast<std::uint32_t>(sampleRate), 4);
    putLE(out, static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
    putLE(out, static_cast<std::uint32_t>(channels * 2), 2);
    putLE(out, 16, 2);
    if (extensible) {
        putLE(out, 22, 2);                    // the extension's size
        putLE(out, 16, 2);                    // valid bits
        putLE(out, channels == 2 ? 3 : 4, 4); // speakers: front left and right, or centre
        putLE(out, header == WavHeader::ExtensibleFloat ? 3 : 1, 2); // the sub-format GUID
        // The length is given because the literal contains zero bytes, at which a plain conversion
        // would stop. With the 2-byte code before it this makes the GUID's 16 bytes.
        out += std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
    }
    out += "data";
    putLE(out, dataBytes, 4);
    for (std::int16_t s : samples)
        putLE(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

bool oggImage(const std::vector<std::int16_t>& samples, int sampleRate, int channels,
              std::string& bytes, std::string& error) {
    vorbis_info info;
    vorbis_info_init(&info);
    // On a refusal info is the one object set up so far, so it alone is cleared.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, sampleRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        error = "the encoder refuses " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "sound_writer");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kOggSerial);

    bytes.clear();
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Forces the three headers out, so that audio begins on a new page.
    while (ogg_stream_flush(&stream, &page))
        appendPage(bytes, page);

    // Moves finished blocks through analysis and bitrate management into packets, and full pages
    // into bytes. It runs after each call of vorbis_analysis_wrote, so little piles up in the
    // encoder.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(bytes, page);
            }
        }
    };
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const std::size_t step = 1024;
    for (std::size_t start = 0; start < frames; start += step) {
        std::size_t count = std::min(step, frames - start);
        float** planes = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        // Splits the interleaved samples into one plane per channel, scaled so that -32768 becomes
        // -1.0. In stereo, frame 1026 of channel 1 is sample 2053.
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                planes[c][i] = samples[(start + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // A count of 0 tells the encoder that the input has ended; the drain after it brings out the
    // last packets, and the flush the last, partly filled page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage(bytes, page);

    // Cleared in reverse order of set-up, with info last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool parseSoundList(const std::string& text, std::vector<SoundEntry>& entries, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The carriage return counts as blank, so lists with Windows line ends work. A "#" starts
        // a comment only as the first character of a line's content.
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        SoundEntry entry;
        std::string wave, extra;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        // Eight fields and no more: a ninth word is refused, and so a path can't contain spaces.
        if (!(fields >> entry.path >> wave >> entry.tone.frequency >> entry.tone.endFrequency >>
              entry.tone.durationMs >> entry.tone.sampleRate >> entry.tone.channels >>
              entry.tone.amplitude) ||
            (fields >> extra))
            return bad("expected: path waveform from_hz to_hz ms rate channels amplitude");
        if (wave == "sine")
            entry.tone.waveform = Waveform::Sine;
        else if (wave == "square")
            entry.tone.waveform = Waveform::Square;
        else if (wave == "sweep")
            entry.tone.waveform = Waveform::Sweep;
        else
            return bad("unknown waveform '" + wave + "'");
        if (!endsWith(entry.path, ".wav") && !endsWith(entry.path, ".ogg"))
            return bad("the path must end in .wav or .ogg");
        // Refuses two dots anywhere, even in "a..b.wav". The path isn't empty here, as its ending
        // has been checked, so front() is valid.
        if (entry.path.find("..") != std::string::npos || entry.path.front() == '/')
            return bad("the path must stay inside the store");
        const Tone& t = entry.tone;
        // endFrequency must be positive for sine and square too, although synthesize uses it for
        // sweeps alone.
        if (t.channels < 1 || t.channels > 2 || t.sampleRate < 8000 || t.sampleRate > 96000 ||
            t.durationMs < 1 || t.durationMs > 600000 || t.amplitude < 0.0 || t.amplitude > 1.0 ||
            t.frequency <= 0.0 || t.endFrequency <= 0.0)
            return bad("a value is out of range");
        entries.push_back(entry);
    }
    return true;
}

bool writeSound(const SoundEntry& entry, const std::string& storeFolder, std::string& error) {
    std::vector<std::int16_t> samples = synthesize(entry.tone);
    std::string bytes;
    if (endsWith(entry.path, ".ogg")) {
        if (!oggImage(samples, entry.tone.sampleRate, entry.tone.channels, bytes, error))
            return false;
    } else {
        bytes = wavImage(samples, entry.tone.sampleRate, entry.tone.channels);
    }
    std::filesystem::path target = std::filesystem::path(storeFolder) / entry.path;
    std::error_code code;
    // The code isn't looked at: if the folder is missing, opening the file fails and the check
    // below reports it.
    std::filesystem::create_directories(target.parent_path(), code);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check because buffered bytes may reach the disk only now, and a failure
    // then sets the stream's state.
    out.close();
    if (!out) {
        error = "can't write " + target.string();
        return false;
    }
    return true;
}

} // namespace tools
