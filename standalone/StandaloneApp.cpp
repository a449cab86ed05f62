// The standalone program: JUCE's own standalone window around the plug-in, with one change. JUCE
// keeps the window's settings (audio set-up, the saved state, the window position) in a file of
// their own, ~/.config/Quarvex.settings on Linux; here they go into the program's one settings
// file, ~/.config/Quarvex/Quarvex.settings, through the holder that the editor and the browser
// use too, so no save by one drops a key that another wrote.

#include "core/UserSettings.h"
#include "core/UserSettingsPropertySet.h"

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
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, windowSettings.get(), false);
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
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
