// Synthesises the demo sound effects and encodes them to MP3 with LAME; with CUE_FOLDER, also the
// two short cues of the microphone muted (a falling pair of tones) and unmuted (a rising pair):
//   make_demo_sounds OUTPUT_FOLDER [CUE_FOLDER]
#include <cmath>
#include <cstdio>
#include <functional>
#include <lame/lame.h>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;

// Builds a mono 96 kbps MP3 at 44100 Hz from the samples and writes it to file, returning false if
// LAME setup, encoding, flushing, opening, writing or closing fails.
bool encode(const std::string& file, const std::vector<short>& pcm)
{
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 96);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) return false;
    // Room for LAME's worst case of a quarter more than the sample count plus 7200 bytes, and 7200
    // more for the flush; 1.2 s gives 52920 samples, so 66150 + 14400 = 80550 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 + 7200);
    // With one channel, the same samples are passed as both left and right input.
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), (int)pcm.size(), mp3.data(), (int)mp3.size());
    if (n < 0) return false;
    // Flushing appends the last frames right after the n bytes already encoded, so the file length
    // is n + tail.
    const int tail = lame_encode_flush(lame, mp3.data() + n, (int)mp3.size() - n);
    lame_close(lame);
    if (tail < 0) return false;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(mp3.data(), 1, (size_t)(n + tail), f) == (size_t)(n + tail);
    return std::fclose(f) == 0 && ok;
}

std::vector<short> synth(double seconds, const std::function<double(double)>& wave)
{
    // The sample count truncates seconds times rate, so 0.6 s gives 26460 samples.
    std::vector<short> pcm((size_t)(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (short)std::lround(32767.0 * 0.8 * std::max(-1.0, std::min(1.0, wave((double)i / rate))));
    return pcm;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [CUE_FOLDER]\n", argv[0]);
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    // The fixed seed makes the drum's noise, and so its file, the same on every run.
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    struct effect
    {
        const char* name;
        std::vector<short> pcm;
    } effects[] = {
        // a bell: two partials dying away
        {"ding", synth(1.2,
                       [](double t) {
                           // The exp(-3t) envelope leaves about 0.027 of the start level at the
                           // end of 1.2 s.
                           return std::exp(-3 * t) *
                                  (0.7 * std::sin(2 * pi * 880 * t) + 0.3 * std::sin(2 * pi * 2210 * t));
                       })},
        // a rising sweep
        {"sweep",
         synth(1.0, [](double t)
               { return 0.8 * std::sin(2 * pi * (200 * t + 600 * t * t)) * std::min(1.0, (1.0 - t) * 10); })},
        // two short beeps
        {"beep",
         synth(0.6, [](double t)
               { return (t < 0.2 || (t > 0.3 && t < 0.5)) ? 0.6 * std::sin(2 * pi * 1000 * t) : 0.0; })},
        // a drum hit: a falling tone with a burst of noise
        {"drum", synth(0.8,
                       [&](double t)
                       {
                           return std::exp(-6 * t) * (std::sin(2 * pi * (120 - 40 * t) * t) +
                                                      0.3 * white(noise) * std::exp(-30 * t));
                       })},
    };
    // The first failed write stops the run, leaving any files already written in place.
    for (auto& e : effects)
        if (!encode(out + e.name + ".mp3", e.pcm))
        {
            std::fprintf(stderr, "cannot write %s%s.mp3\n", out.c_str(), e.name);
            return 1;
        }
    if (argc == 3)
    {
        // Two 90 ms tones with a soft edge; the pair's order tells muted from unmuted.
        auto pair = [](double first, double second)
        {
            return synth(0.2,
                         [=](double t)
                         {
                             // Time within whichever 0.1 s half is playing, so t = 0.15 gives
                             // local = 0.05.
                             const double local = t < 0.1 ? t : t - 0.1;
                             // Ramps the level up over the first 5 ms of each tone and down over
                             // its last 5 ms.
                             const double edge = std::min(1.0, std::min(local, 0.09 - local) * 200);
                             // Past 0.09 s in each half the output is silent, so each tone is
                             // followed by a 10 ms gap.
                             return local > 0.09
                                        ? 0.0
                                        : 0.5 * edge * std::sin(2 * pi * (t < 0.1 ? first : second) * t);
                         });
        };
        const std::string cues = std::string(argv[2]) + "/";
        // Falling from 880 Hz to 587 Hz marks muted, and rising marks unmuted; if muted.mp3 fails,
        // unmuted.mp3 is not attempted.
        if (!encode(cues + "muted.mp3", pair(880, 587)) || !encode(cues + "unmuted.mp3", pair(587, 880)))
        {
            std::fprintf(stderr, "cannot write the cues in %s\n", cues.c_str());
            return 1;
        }
    }
    return 0;
}
