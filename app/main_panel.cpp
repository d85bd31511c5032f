/*
 * Builds the window's content by placing the left page in a fixed 1390 by 574 area.
 */
#include "app/main_panel.h"

main_panel::main_panel(sound_controls& sound, preset_library& library, enum_panel& board)
    : left(sound, library, board)
{
    addAndMakeVisible(left);
    left.setBounds(0, 0, 1390, 574);
}
