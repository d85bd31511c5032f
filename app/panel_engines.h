#pragma once
#include "control/engine_control.h"
#include "control/profile_store.h"
#include "device/sound_controls.h"
#include "presets/preset_library.h"
#include "soundboard/enum_panel.h"

// The panel's engines, made before its window and ended after it: the window shows them, the
// control beside it drives them from outside.
struct panel_engines
{
    explicit panel_engines(const devbridge_api& api = devbridge_api::process_binding())
        : link(api), sound(link), library(link), board(enum_panel::hotkeys_setting()),
          control(sound, library, board, profiles)
    {
    }

    device_link link;
    sound_controls sound;
    preset_library library;
    enum_panel board;
    profile_store profiles;
    engine_control control;
};
