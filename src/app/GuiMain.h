// The windowed program: the application object, the real services, the main window and the
// command line ("quobel", "quobel FILE", "quobel /c FILE").
#pragma once

namespace quobel {

// Sets up what Qt WebEngine needs before the application object exists.
void PrepareGuiEnvironment();

int RunGui(int argc, char** argv);

}  // namespace quobel
