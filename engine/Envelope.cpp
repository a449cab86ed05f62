/*
 * Turns the ADSR times into per-sample steps. setSampleRate and setParameters recompute the steps,
 * noteOn and noteOff choose the starting segment, and goToNextState moves on when a segment ends
 * or has no step.
 */
#include "Envelope.h"
#include "SameBits.h"

void Envelope::setSampleRate (double newRate) noexcept
{
    sampleRate = newRate;
    recalculateRates();
}

void Envelope::setParameters (const Parameters& newParameters) noexcept
{
    parameters = newParameters;
    recalculateRates();
}

void Envelope::recalculateRates() noexcept
{
    // A step of -1 marks a zero time or a missing sample rate; an attack of 0.1 s at 44100 Hz
    // gives 1 / 4410 ≈ 0.000227 a sample.
    const auto rate = [this] (float distance, float seconds)
    {
        return seconds > 0.0f && sampleRate > 0.0 ? (float) (distance / (seconds * sampleRate)) : -1.0f;
    };

    attackRate = rate (1.0f, parameters.attack);
    decayRate = rate (1.0f - parameters.sustain, parameters.decay);

    // The release slope is fixed when the release starts (noteOff).
    if ((state == State::attack && attackRate <= 0.0f)
        || (state == State::decay && (decayRate <= 0.0f || value <= parameters.sustain)))
        goToNextState();
}

void Envelope::goToNextState() noexcept
{
    // When decay has no step, the attack goes straight to sustain.
    if (state == State::attack)
        state = decayRate > 0.0f ? State::decay : State::sustain;
    else if (state == State::decay)
        state = State::sustain;
    else if (state == State::release)
        reset();
}

void Envelope::reset() noexcept
{
    value = 0.0f;
    state = State::idle;
}

void Envelope::noteOn() noexcept
{
    // The attack starts from the current value, not from zero.
    if (attackRate > 0.0f)
    {
        state = State::attack;
    }
    else if (decayRate > 0.0f)
    {
        value = 1.0f;
        state = State::decay;
    }
    else
    {
        value = parameters.sustain;
        state = State::sustain;
    }
}

void Envelope::noteOff() noexcept
{
    // A note-off without a sounding note does nothing.
    if (state == State::idle)
        return;

    // A 0.5 s release from 0.8 at 44100 Hz gives a step of 0.8 / 22050 a sample, kept until the
    // release ends.
    if (parameters.release > 0.0f && sampleRate > 0.0 && value > 0.0f)
    {
        releaseRate = (float) (value / (parameters.release * sampleRate));
        state = State::release;
    }
    else
    {
        reset();
    }
}

bool Envelope::hasSameState (const Envelope& other) const noexcept
{
    const auto& p = parameters;
    const auto& o = other.parameters;
    return state == other.state && sameBits (p.attack, o.attack) && sameBits (p.decay, o.decay) && sameBits (p.sustain, o.sustain)
           && sameBits (p.release, o.release) && sameBits (sampleRate, other.sampleRate) && sameBits (value, other.value)
           && sameBits (attackRate, other.attackRate) && sameBits (decayRate, other.decayRate) && sameBits (releaseRate, other.releaseRate);
}
