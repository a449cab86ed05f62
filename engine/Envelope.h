#pragma once

// An ADSR envelope with the semantics of juce::ADSR (linear segments, attack from
// the current level, zero times skip their segment), except that a release keeps
// the slope it started with: setting parameters while releasing never shortens,
// lengthens or cuts the release.
class Envelope
{
public:
    struct Parameters
    {
        float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.1f;
    };

    void setSampleRate (double newRate) noexcept;
    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    void noteOn() noexcept;
    void noteOff() noexcept;
    void reset() noexcept;

    float getNextSample() noexcept;
    bool isActive() const noexcept { return state != State::idle; }
    float getCurrentValue() const noexcept { return value; }
    // True when `other` would give exactly the samples this one gives, note for note.
    bool hasSameState (const Envelope& other) const noexcept;

private:
    enum class State { idle, attack, decay, sustain, release };

    void recalculateRates() noexcept;
    void goToNextState() noexcept;

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float value = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};

// Inline: the engine and every oscillator call it once a sample.
inline float Envelope::getNextSample() noexcept
{
    // A held note spends most of its time sustaining: that case first, without the switch.
    if (state == State::sustain)
    {
        value = parameters.sustain;
        return value;
    }

    switch (state)
    {
        case State::idle:
            return 0.0f;

        case State::attack:
            value += attackRate;
            if (value >= 1.0f)
            {
                value = 1.0f;
                goToNextState();
            }
            break;

        case State::decay:
            value -= decayRate;
            if (value <= parameters.sustain)
            {
                value = parameters.sustain;
                goToNextState();
            }
            break;

        case State::sustain:
            value = parameters.sustain;
            break;

        case State::release:
            value -= releaseRate;
            if (value <= 0.0f)
                goToNextState();
            break;
    }

    return value;
}
