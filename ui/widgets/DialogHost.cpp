/*
 * Finds a component's dialogs: its own when the component is a host, else its nearest host
 * ancestor's, else null.
 */
#include "ui/widgets/DialogHost.h"

namespace quarvex::ui
{
DialogHost::~DialogHost() = default;

AlertDialogs* DialogHost::dialogsFor (juce::Component& component)
{
    auto* host = dynamic_cast<DialogHost*> (&component);

    if (host == nullptr)
        host = component.findParentComponentOfClass<DialogHost>();

    return host != nullptr ? &host->getAlertDialogs() : nullptr;
}
} // namespace quarvex::ui
