// The standalone program: JUCE's own standalone window around the plug-in, with two changes. JUCE
// keeps the window's settings (audio set-up, the saved state, the window position) in a file of
// their own, ~/.config/Quarvex.settings on Linux; here they go into the program's one settings
// file, ~/.config/Quarvex/Quarvex.settings, through the holder that the editor and the browser
// use too, so no save by one drops a key that another wrote. And the options menu's "Save
// current state..." and "Load a saved state..." use the program's own state files
// (quarvex::ui::StateFileActions), which never leave a half-written file, never hang on a
// file that is not a regular one, and say when something fails.

#include "core/UserSettings.h"
#include "core/UserSettingsPropertySet.h"
#include "ui/editor/StateFileActions.h"

// JUCE's standalone window expects the plug-in client's headers before it, as in JUCE's own app.
#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// JUCE's standalone window with the program's own options menu.
class QuarvexStandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    QuarvexStandaloneWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings)
        : juce::StandaloneFilterWindow (title, background, settings, false),
          stateFiles ([this]() -> juce::AudioProcessor* { return getAudioProcessor(); }, settings)
    {
    }

private:
    // The options button's menu: the same items as JUCE's, with the state files handled here.
    void buttonClicked (juce::Button*) override
    {
        quarvex::ui::StateFileActions::buildOptionsMenu().showMenuAsync (
            juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (menuChosen, this));
    }

    static void menuChosen (int result, QuarvexStandaloneWindow* window)
    {
        if (window == nullptr || result == 0)
            return;

        using Actions = quarvex::ui::StateFileActions;

        switch (result)
        {
            case Actions::saveStateItem: window->stateFiles.askToSave(); break;
            case Actions::loadStateItem: window->stateFiles.askToLoad(); break;
            default:                     window->handleMenuResult (result); break;
        }
    }

    quarvex::ui::StateFileActions stateFiles;
};

class StandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        settings = std::make_unique<quarvex::SharedUserSettings>();
        windowSettings = std::make_unique<quarvex::UserSettingsPropertySet> (settings->get());

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<QuarvexStandaloneWindow> (getApplicationName(), background, windowSettings.get());
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // The window writes its position as it goes; the settings follow it.
        mainWindow = nullptr;
        windowSettings = nullptr;
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<quarvex::SharedUserSettings> settings;
    std::unique_ptr<quarvex::UserSettingsPropertySet> windowSettings;
    std::unique_ptr<QuarvexStandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
