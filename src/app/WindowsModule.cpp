// The entry of the windows module, quobel-windows.so beside the program: quobel loads it only
// for a command that opens windows, so that console commands start without Qt's widgets.
#include "app/GuiMain.h"

extern "C" __attribute__((visibility("default"))) int QuobelRunWindows(int argc, char** argv) {
    return quobel::RunGui(argc, argv);
}
