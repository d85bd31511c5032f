# The JUCE modules, compiled once in one static library shared by the panel, the tests and the
# tools. Each system adds its own definitions and libraries after including this.
add_library(juce_shared STATIC)
target_link_libraries(juce_shared
  PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
          juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
          juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils
  PUBLIC juce::juce_recommended_config_flags)
# The modules' own definitions and include folders reach every user of the library.
target_compile_definitions(juce_shared PUBLIC
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_USE_OGGVORBIS=0
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_STANDALONE_APPLICATION=1
  JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_LADSPA=0
  INTERFACE $<TARGET_PROPERTY:juce_shared,COMPILE_DEFINITIONS>)
target_include_directories(juce_shared INTERFACE $<TARGET_PROPERTY:juce_shared,INCLUDE_DIRECTORIES>)
target_compile_options(juce_shared PRIVATE -w)
