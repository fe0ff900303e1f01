// The sound writer: generated tones written as 16-bit PCM WAV images or as Ogg Vorbis streams
// (libvorbisenc), and the list of the sample store's sounds.
//
// List format, one sound a line:
//   # a comment                       blank lines are skipped
//   sounds/sfx_click.wav sine 880 880 120 22050 1 0.5
// fields: path under store/ (".wav" or ".ogg"), waveform (sine, square or sweep), start and
// end frequency in Hz (a sweep glides between them), length in milliseconds, sample rate,
// channels (1 or 2) and amplitude (0 to 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class Waveform { Sine, Square, Sweep };

struct Tone {
    Waveform waveform = Waveform::Sine;
    double frequency = 440.0;
    double endFrequency = 440.0;
    int durationMs = 200;
    int sampleRate = 22050;
    int channels = 1;
    double amplitude = 0.5;
};

struct SoundEntry {
    std::string path;
    Tone tone;
};

// Interleaved 16-bit samples, with short ramps at both ends so the tone does not click.
std::vector<std::int16_t> synthesize(const Tone& tone);
// How a WAV image states its 16-bit samples: the plain PCM header, or WAVE_FORMAT_EXTENSIBLE
// with the PCM sub-format (what libsndfile and many editors write) or, wrongly for these
// samples, the IEEE float one.
enum class WavHeader { Plain, ExtensiblePcm, ExtensibleFloat };
// A RIFF "WAVE" image of 16-bit PCM.
std::string wavImage(const std::vector<std::int16_t>& samples, int sampleRate, int channels,
                     WavHeader header = WavHeader::Plain);
// An Ogg Vorbis stream; false with a message when the encoder refuses the format.
bool oggImage(const std::vector<std::int16_t>& samples, int sampleRate, int channels,
              std::string& bytes, std::string& error);

// False with a message naming the line when the list is malformed.
bool parseSoundList(const std::string& text, std::vector<SoundEntry>& entries, std::string& error);
// Writes the entry's file under storeFolder, making its folders; the format follows the path's
// extension.
bool writeSound(const SoundEntry& entry, const std::string& storeFolder, std::string& error);

} // namespace tools
