#pragma once

#include "GuiTestUtil.h"
#include "Ui/Shell/PluginEditor.h"

#include <memory>

namespace vyrGui
{
// A processor of a product with its editor open, as a host or the Standalone app makes them; the
// editor is handed back to the processor before both go.
struct OpenEditor
{
    std::unique_ptr<VyrAudioProcessor> proc;
    std::unique_ptr<VyrAudioProcessorEditor> editor;

    explicit OpenEditor (int product, bool standalone = false)
    {
        proc = makeProcessor (product, standalone);
        editor.reset (dynamic_cast<VyrAudioProcessorEditor*> (proc->createEditorIfNeeded()));
    }
    ~OpenEditor()
    {
        if (editor != nullptr)
            proc->editorBeingDeleted (editor.get());
        editor.reset();
    }
};
}
