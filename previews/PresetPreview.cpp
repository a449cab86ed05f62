/*
 * Renders one held note through a processor and paints it as a small picture. renderHeldNote feeds
 * the processor block by block, with a note-on at sample 0 and a note-off at holdSeconds, and
 * averages the two output channels into a mono vector. paintPreview draws two parts from that
 * vector: the level envelope in the left strip, and one cycle in the right area, taken where the
 * held note is loudest. paintPresetPreview chains the steps: it looks up the embedded preset XML,
 * applies it to a fresh processor, renders the note, then paints it. A preset that cannot be
 * found, parsed or applied gives a null image, while a signal shorter than renderSeconds gives a
 * blank transparent one.
 */
#include "PresetPreview.h"

#include "BinaryData.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/StateDocument.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace quarvex::previews
{
namespace
{
// The processor is prepared for this block size and fed blocks of it, so no processBlock call
// exceeds it.
constexpr int blockSize = 512;

// Picture layout: the level over time on the left, one cycle on the right.
constexpr float levelWidth = 136.0f;
constexpr float cycleX = 148.0f;
// At 208 px wide this leaves 60 px for the cycle, and a 12 px gap after the 136 px level strip
// holds the cycle's vertical tick.
constexpr float cycleWidth = (float) pictureWidth - cycleX;
constexpr float halfHeight = (float) pictureHeight / 2.0f;
// With a 64 px picture the centre line is at 32 px, and traces reach at most 29 px either side,
// keeping 3 px clear at the top and bottom.
constexpr float reach = halfHeight - 3.0f;
// Column peaks at or below this many dB under the loudest column are drawn with zero height.
constexpr float levelRangeDb = 48.0f;

// Rounds to the nearest sample, so 0.02 s at 48000 Hz gives 960.
int samplesFor (double seconds) { return (int) std::lround (seconds * sampleRate); }

float rmsOf (const std::vector<float>& s, int from, int count)
{
    // The sum runs in double so that long stretches of float samples keep their precision; the
    // caller must keep [from, from + count) inside the vector.
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += (double) s[(size_t) i] * (double) s[(size_t) i];
    // The jmax guard makes a zero count return 0 instead of dividing by zero.
    return (float) std::sqrt (sum / (double) juce::jmax (1, count));
}

// The period, in samples, of the stretch starting at `from` (normalised square difference
// function: the first peak close to the highest one); the played note's period when the
// stretch has no clear pitch.
int findPeriod (const std::vector<float>& s, int from)
{
    const int window = 2048;
    // At 48000 Hz the lags searched run from 24 samples (2 kHz) to 1600 samples (30 Hz).
    const int minLag = (int) (sampleRate / 2000.0), maxLag = (int) (sampleRate / 30.0);
    // For note 36 (about 65.41 Hz) this is 48000 / 65.41, which rounds to 734 samples.
    const int fallback = (int) std::lround (sampleRate / juce::MidiMessage::getMidiNoteInHertz (playedNote));

    // The window plus the largest lag must fit after `from`, which means 3648 samples here;
    // otherwise the played note's period is used.
    if (from + window + maxLag > (int) s.size())
        return fallback;

    std::vector<float> nsdf ((size_t) maxLag + 1, 0.0f);

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double cross = 0.0, energy = 0.0;
        for (int i = from; i < from + window; ++i)
        {
            const double a = s[(size_t) i], b = s[(size_t) (i + lag)];
            cross += a * b;
            energy += a * a + b * b;
        }
        // Each value lies in [-1, 1], and 1 means the stretch repeats exactly at that lag. A
        // silent stretch gives 0 at every lag, so it falls back below.
        nsdf[(size_t) lag] = energy > 1.0e-12 ? (float) (2.0 * cross / energy) : 0.0f;
    }

    // Skip the lobe around lag 0, then take the first local peak near the highest.
    int start = minLag;
    // If the curve never drops to zero, start reaches maxLag, best stays 0 and the fallback is
    // returned.
    while (start < maxLag && nsdf[(size_t) start] > 0.0f)
        ++start;

    float best = 0.0f;
    for (int lag = start; lag < maxLag; ++lag)
        best = std::max (best, nsdf[(size_t) lag]);

    // A peak below 0.5 means the stretch barely repeats, so it has no usable pitch.
    if (best < 0.5f)
        return fallback;

    // The search starts one past start and stops before maxLag, so both neighbours exist. The 90 %
    // threshold picks the first strong peak over a multiple of the period: with 0.95 at 734 and
    // 0.97 at 1468, the limit is 0.873 and 734 wins.
    for (int lag = start + 1; lag < maxLag; ++lag)
        if (nsdf[(size_t) lag] >= 0.9f * best && nsdf[(size_t) lag] >= nsdf[(size_t) lag - 1] && nsdf[(size_t) lag] >= nsdf[(size_t) lag + 1])
            return lag;

    return fallback;
}

// Where the held note is loudest (20 ms stretches between 30 ms and the release).
int loudestHeldStretch (const std::vector<float>& s)
{
    const int stretch = samplesFor (0.02);
    // Stretches are 960 samples long. They start at 1440 and the last starts at 47040, so every
    // stretch ends by the release at sample 48000.
    const int first = samplesFor (0.03), last = samplesFor (holdSeconds) - stretch;
    int best = first;
    // Starting below any real RMS means the first stretch is always taken, and a tie keeps the
    // earlier one because the comparison is strict.
    float bestRms = -1.0f;

    // Steps of half a stretch (480 samples) let consecutive stretches overlap by half.
    for (int at = first; at <= last; at += stretch / 2)
    {
        const float r = rmsOf (s, at, stretch);
        if (r > bestRms)
        {
            bestRms = r;
            best = at;
        }
    }

    return best;
}

void paintLevel (juce::Graphics& g, const std::vector<float>& s)
{
    // One column per pixel gives 136 columns over 76800 samples (1.6 s), about 565 samples per
    // column.
    const int columns = (int) levelWidth;
    const int total = samplesFor (renderSeconds);
    std::vector<float> peaks ((size_t) columns, 0.0f);

    // Each column's peak over 40 ms around it: longer than a cycle of the played note and of its
    // sub octave, so the outline follows the level rather than the waveform.
    const int halfWindow = samplesFor (0.02);

    for (int c = 0; c < columns; ++c)
    {
        // The column's centre sample is total * (2c + 1) / (2 * columns), computed in 64 bits; for
        // example column 0 centres on 76800 / 272 = 282.
        const int centre = (int) ((long long) total * (2 * c + 1) / (2 * columns));
        // The window is clipped to the signal, so the edge columns take their peak over a shorter
        // span.
        const int a = juce::jmax (0, centre - halfWindow), b = juce::jmin ((int) s.size(), centre + halfWindow);
        for (int i = a; i < b; ++i)
            peaks[(size_t) c] = std::max (peaks[(size_t) c], std::abs (s[(size_t) i]));
    }

    const float loudest = *std::max_element (peaks.begin(), peaks.end());
    // An all-silent signal draws nothing, not even the centre line.
    if (loudest <= 0.0f)
        return;

    // Levels relative to the loudest, gently compressed so that tails stay visible while
    // swells, decays and filter sweeps still show their shape.
    const auto height = [&] (float peak)
    {
        const float db = peak > 0.0f ? 20.0f * std::log10 (peak / loudest) : -levelRangeDb;
        // For example a column 20 dB down (ratio 0.1) is drawn at 0.1^0.6, about 0.25 of reach,
        // which is 7.3 px rather than 2.9 px.
        return db <= -levelRangeDb ? 0.0f : reach * std::pow (peak / loudest, 0.6f);
    };

    // The outlines are stroked separately, and the shape fills the area between them, so the fill
    // and the stroke share the same points.
    juce::Path shape, upper, lower;
    upper.startNewSubPath (0.0f, halfHeight - height (peaks[0]));
    lower.startNewSubPath (0.0f, halfHeight + height (peaks[0]));

    for (int c = 1; c < columns; ++c)
    {
        upper.lineTo ((float) c + 0.5f, halfHeight - height (peaks[(size_t) c]));
        lower.lineTo ((float) c + 0.5f, halfHeight + height (peaks[(size_t) c]));
    }

    // The shape starts on the centre line at the left edge, runs along the top outline, returns
    // along the bottom one and closes.
    shape.startNewSubPath (0.0f, halfHeight);
    for (int c = 0; c < columns; ++c)
        shape.lineTo ((float) c + 0.5f, halfHeight - height (peaks[(size_t) c]));
    for (int c = columns - 1; c >= 0; --c)
        shape.lineTo ((float) c + 0.5f, halfHeight + height (peaks[(size_t) c]));
    shape.closeSubPath();

    g.setColour (ui::palette::line.withAlpha (0.5f));
    // The centre line is drawn before the fill so that the envelope covers it.
    g.fillRect (0.0f, halfHeight - 0.5f, levelWidth, 1.0f);

    g.setColour (ui::palette::accent.withAlpha (0.22f));
    g.fillPath (shape);
    g.setColour (ui::palette::accent);
    g.strokePath (upper, juce::PathStrokeType (1.0f));
    g.strokePath (lower, juce::PathStrokeType (1.0f));

    // The release.
    const float releaseX = levelWidth * (float) (holdSeconds / renderSeconds);
    const float dashes[] { 2.0f, 2.0f };
    g.setColour (ui::palette::textMuted);
    // The dash pattern is 2 px on and 2 px off, running the full height less one pixel at each
    // end.
    g.drawDashedLine ({ releaseX, 1.0f, releaseX, (float) pictureHeight - 1.0f }, dashes, 2, 1.0f);
}

void paintCycle (juce::Graphics& g, const std::vector<float>& s)
{
    const int at = loudestHeldStretch (s);
    // The period is measured at the loudest held stretch, where the pitch is least likely to be
    // lost in a decay or an attack.
    const int period = findPeriod (s, at);

    // Start on a rising zero crossing, so the cycle reads like a scope.
    int start = at;
    // The search covers at most one period after `at` and stops where a full period would not fit.
    // Without a crossing the cycle starts at `at` itself.
    for (int i = at + 1; i < at + period && i + period < (int) s.size(); ++i)
        if (s[(size_t) i - 1] < 0.0f && s[(size_t) i] >= 0.0f)
        {
            start = i;
            break;
        }

    // The loops below read s[start + period], so that index must exist.
    if (start + period >= (int) s.size())
        return;

    // Subtracting the mean over one period centres a cycle that has a DC offset on the axis.
    float mean = 0.0f;
    for (int i = 0; i < period; ++i)
        mean += s[(size_t) (start + i)];
    mean /= (float) period;

    float loudest = 0.0f;
    // Using i <= period includes the first sample of the next cycle, so the trace ends level with
    // where it began.
    for (int i = 0; i <= period; ++i)
        loudest = std::max (loudest, std::abs (s[(size_t) (start + i)] - mean));

    g.setColour (ui::palette::line.withAlpha (0.5f));
    g.fillRect (cycleX, halfHeight - 0.5f, cycleWidth, 1.0f);
    // The vertical tick sits 6 px left of the cycle area and spans y 4 to 60.
    g.fillRect (cycleX - 6.0f, 4.0f, 1.0f, (float) pictureHeight - 8.0f);

    // A flat cycle leaves only the axes, with no trace.
    if (loudest <= 0.0f)
        return;

    juce::Path wave;
    for (int i = 0; i <= period; ++i)
    {
        // period + 1 points span cycleWidth; with a period of 734 each sample advances about 0.082
        // px.
        const float x = cycleX + cycleWidth * (float) i / (float) period;
        // Scaling by the largest deviation makes the cycle always fill reach at its extreme,
        // whatever the note's level.
        const float y = halfHeight - reach * (s[(size_t) (start + i)] - mean) / loudest;

        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    g.setColour (ui::palette::textPrimary);
    g.strokePath (wave, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

std::vector<float> renderHeldNote (QuarvexAudioProcessor& processor)
{
    // The rate and block size are set before prepareToPlay, so the processor prepares with them.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int total = samplesFor (renderSeconds), release = samplesFor (holdSeconds);
    std::vector<float> mono ((size_t) total, 0.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // 76800 samples make exactly 150 blocks of 512. The note-off at sample 48000 falls in the
    // block starting at 47616, at offset 384.
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // setSize lets a final short block shrink the buffer without reallocating.
        block.setSize (2, n, false, false, true);
        midi.clear();

        // The note-on goes only into the first block, on MIDI channel 1.
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, playedNote, (juce::uint8) playedVelocity), 0);

        // The note-off lands in whichever block contains the release sample, at its offset within
        // that block.
        if (release >= start && release < start + n)
            midi.addEvent (juce::MidiMessage::noteOff (1, playedNote), release - start);

        processor.processBlock (block, midi);

        for (int i = 0; i < n; ++i)
            mono[(size_t) (start + i)] = 0.5f * (block.getSample (0, i) + block.getSample (1, i));
    }

    processor.releaseResources();
    return mono;
}

juce::Image paintPreview (const std::vector<float>& signal)
{
    juce::Image image (juce::Image::ARGB, pictureWidth, pictureHeight, true);

    // A signal shorter than renderSeconds returns the cleared transparent image, which is still
    // valid, rather than a null one.
    if ((int) signal.size() < samplesFor (renderSeconds))
        return image;

    juce::Graphics g (image);
    paintLevel (g, signal);
    paintCycle (g, signal);
    return image;
}
juce::Image paintPresetPreview (const juce::String& xmlFileName)
{
    int size = 0;
    // Resource names replace dots with underscores, so "murk_line.xml" is looked up as
    // "murk_line_xml".
    const char* data = BinaryData::getNamedResource (xmlFileName.replace (".", "_").toRawUTF8(), size);
    // A missing or empty resource, or text that fails to parse, leaves document null.
    const auto document = data != nullptr && size > 0 ? state::parseDocument (juce::String::fromUTF8 (data, size)) : nullptr;

    if (document == nullptr)
        return {};

    // Each preset gets its own processor, so no state carries over from the previous preset.
    QuarvexAudioProcessor processor;

    // A preset that the processor refuses also gives a null image, which the caller counts as a
    // failure.
    if (! processor.applyStateXml (*document))
        return {};

    return paintPreview (renderHeldNote (processor));
}
} // namespace quarvex::previews
