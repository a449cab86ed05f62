// The status footer at the design width, idle and busy, with the MATRIX toggle in its states.

#include "Gallery.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/editor/StatusFooter.h"

namespace
{
using quarvex::ui::widgets::StatusFooter;

// Owns a processor and the footer built over that processor's parameter tree.
struct FooterHost final : juce::Component
{
    explicit FooterHost (int width = 1100)
    {
        addAndMakeVisible (footer);
        // The height is fixed at 24. The width defaults to 1100, the footer's design width.
        setSize (width, 24);
    }

    void resized() override { footer.setBounds (getLocalBounds()); }

    QuarvexAudioProcessor processor;
    // Declared after processor, so the processor and its parameters exist when this initialiser
    // reads processor.parameters, and the footer is destroyed before them.
    StatusFooter footer { processor.parameters };
};

gallery::Item footerItem (std::function<void (StatusFooter&)> prepare, int width = 1100)
{
    // Captures prepare by value and runs it on the host's footer, leaving the host's own size
    // untouched.
    return gallery::component<FooterHost> (std::make_shared<FooterHost> (width), [prepare] (FooterHost& h) { prepare (h.footer); });
}

const bool footers = gallery::addSheet ("status-footer", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1140;

    auto& states = sheet.section ("Read-outs");
    // The empty callback shows the footer exactly as constructed, before any read-out has been
    // set.
    states.add ("idle: before the first tick", footerItem ([] (StatusFooter&) {}));
    states.add ("running: 44.1 kHz, one modulation, light load", footerItem ([] (StatusFooter& f)
    {
        f.setSampleRate (44100.0);
        f.setStatusText ("1 modulation active");
        // The load is a percentage, as the next item's label reads 37.5 as over the 20 % warning
        // level.
        f.setCpuLoad (3.46f);
    }));
    states.add ("busy: 96 kHz, four modulations, CPU at 20 % and over (warning)", footerItem ([] (StatusFooter& f)
    {
        f.setSampleRate (96000.0);
        f.setStatusText ("4 modulations active");
        f.setCpuLoad (37.5f);
    }));
    states.add ("not prepared: 0 kHz, no voice, no modulation", footerItem ([] (StatusFooter& f)
    {
        f.setSampleRate (0.0);
        // A voice count of 0 is set only here; the other items leave the voice read-out as
        // constructed.
        f.setVoiceCount (0);
        f.setStatusText ("No modulations active");
    }));

    auto& matrix = sheet.section ("MATRIX toggle");
    // Lighting the toggle goes through setMatrixOpen, while the hover item below forces the
    // button's state directly.
    matrix.add ("open (lit)", footerItem ([] (StatusFooter& f) { f.setMatrixOpen (true); }));
    matrix.add ("hover", footerItem ([] (StatusFooter& f) { f.getMatrixButton().setState (juce::Button::buttonOver); }));
    // The width of 520 is the second argument. The longest text and the largest sample rate and
    // load crowd the narrow footer.
    matrix.add ("narrow footer: the status line ends in an ellipsis", footerItem ([] (StatusFooter& f)
    {
        f.setStatusText ("A status line far longer than the room the narrow footer leaves for it");
        f.setCpuLoad (100.0f);
        f.setSampleRate (192000.0);
    }, 520));
    return sheet;
});
} // namespace
